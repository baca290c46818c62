// Signals: an object tells whoever listens what happened, instead of calling into each of them.
//
//   plat::Connection c = scene->signals().Of<DayEnded>().Connect([this](const DayEnded& e) { ... });
//   scene->signals().Of<DayEnded>().Emit(DayEnded{day});
//
// A listener keeps the Connection as a member: when the listener goes, so does its slot. Listeners
// run in the order their `order` gives (lowest first), then in the order they connected, so a
// sequence that matters (who draws from the random source first) is written down, not left to
// the order in which objects started.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace plat {

namespace detail {
struct SlotsBase {
  virtual ~SlotsBase() = default;
  virtual void Remove(uint64_t id) = 0;
};
}  // namespace detail

// One listener's hold on a signal; destroying it or calling Disconnect stops the calls.
class Connection {
 public:
  Connection() = default;
  Connection(std::weak_ptr<detail::SlotsBase> slots, uint64_t id) : slots_(std::move(slots)), id_(id) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept : slots_(std::move(o.slots_)), id_(o.id_) { o.slots_.reset(); }
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      Disconnect();
      slots_ = std::move(o.slots_);
      id_ = o.id_;
      o.slots_.reset();
    }
    return *this;
  }
  ~Connection() { Disconnect(); }

  void Disconnect() {
    if (auto s = slots_.lock()) s->Remove(id_);
    slots_.reset();
  }
  bool connected() const { return !slots_.expired(); }

 private:
  std::weak_ptr<detail::SlotsBase> slots_;
  uint64_t id_ = 0;
};

template <class... Args> class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  [[nodiscard]] Connection Connect(Slot slot, int order = 0) {
    uint64_t id = ++slots_->next;
    slots_->byOrder.emplace(std::make_pair(order, id), std::move(slot));
    return Connection(slots_, id);
  }

  // Calls every listener and answers how many heard it; one that disconnects (or is destroyed) while
  // the signal goes round is not called after.
  size_t Emit(Args... args) const {
    std::vector<std::pair<int, uint64_t>> keys;
    keys.reserve(slots_->byOrder.size());
    for (const auto& [key, slot] : slots_->byOrder) keys.push_back(key);
    size_t heard = 0;
    for (const auto& key : keys) {
      auto it = slots_->byOrder.find(key);
      if (it == slots_->byOrder.end()) continue;
      Slot slot = it->second;  // a copy: the listener may disconnect itself while it runs
      slot(args...);
      ++heard;
    }
    return heard;
  }

  size_t listenerCount() const { return slots_->byOrder.size(); }

 private:
  struct Slots : detail::SlotsBase {
    std::map<std::pair<int, uint64_t>, Slot> byOrder;
    uint64_t next = 0;
    void Remove(uint64_t id) override {
      for (auto it = byOrder.begin(); it != byOrder.end(); ++it)
        if (it->first.second == id) {
          byOrder.erase(it);
          return;
        }
    }
  };
  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

// The scene's signals, one per event type: `Of<DayEnded>()` is the same signal for every object of the scene.
class Signals {
 public:
  template <class Event> Signal<const Event&>& Of() {
    auto& entry = byType_[std::type_index(typeid(Event))];
    if (!entry) entry = std::make_shared<Signal<const Event&>>();
    return *static_cast<Signal<const Event&>*>(entry.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> byType_;
};

}  // namespace plat
