// A hash map that visits its entries in insertion order, also after removals.
//
// Every map the game iterates uses it: the tables' id maps, the candidate maps of
// the weighted draws, change lists and the scheduled-event map. Entries live in a
// linked list (insertion order, stable iterators, O(1) erase) indexed by a hash
// map (O(1) average lookup).
//
//   OrderedMap<int, int> weights;
//   weights[7] = 0;                  // adds 7 at the end
//   weights.insert_or_assign(9, 5);  // adds 9 after 7
//   weights.erase(7);                // 9 keeps its place
//   for (auto& [id, w] : weights) ...
//
// Assigning to an existing key keeps its place; only new keys go to the end.
#pragma once
#include <cstddef>
#include <iterator>
#include <list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace plat {

namespace detail {
// Text keys are looked up by any text (a literal, a view) without building a string for it.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class K> using MapHash = std::conditional_t<std::is_same_v<K, std::string>, TextHash, std::hash<K>>;
template <class K> using MapEqual =
    std::conditional_t<std::is_same_v<K, std::string>, std::equal_to<>, std::equal_to<K>>;
}  // namespace detail

template <class K, class V> class OrderedMap {
  using List = std::list<std::pair<const K, V>>;

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using iterator = typename List::iterator;
  using const_iterator = typename List::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> init) {
    for (const auto& kv : init) try_emplace(kv.first, kv.second);
  }
  // The index points into the entry list, so a copy rebuilds it over its own list.
  OrderedMap(const OrderedMap& other) : entries_(other.entries_) { Reindex(); }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) *this = OrderedMap(other);  // list assignment would assign const keys
    return *this;
  }
  // Moving a std::list keeps its iterators valid, so the index moves along.
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  iterator find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : it->second;
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : const_iterator(it->second);
  }
  // A text key by a literal or a view, without a string made for it.
  iterator find(std::string_view key) requires std::is_same_v<K, std::string> {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : it->second;
  }
  const_iterator find(std::string_view key) const requires std::is_same_v<K, std::string> {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.end() : const_iterator(it->second);
  }
  iterator find(const char* key) requires std::is_same_v<K, std::string> { return find(std::string_view(key)); }
  const_iterator find(const char* key) const requires std::is_same_v<K, std::string> {
    return find(std::string_view(key));
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  size_t count(const K& key) const { return index_.count(key); }

  // Throws std::out_of_range for a missing key, like std::map::at.
  V& at(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range("OrderedMap::at: missing key");
    return it->second->second;
  }
  const V& at(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) throw std::out_of_range("OrderedMap::at: missing key");
    return it->second->second;
  }

  // Adds a default value at the end when the key is new.
  V& operator[](const K& key) { return try_emplace(key).first->second; }

  // Adds (key, V(args...)) at the end unless the key is present; never overwrites.
  template <class... Args> std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
    auto found = index_.find(key);
    if (found != index_.end()) return {found->second, false};
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    auto it = std::prev(entries_.end());
    index_.emplace(key, it);
    return {it, true};
  }

  // Sets the value of a present key in place, or adds the key at the end.
  template <class M> std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
    auto found = index_.find(key);
    if (found != index_.end()) {
      found->second->second = std::forward<M>(value);
      return {found->second, false};
    }
    return try_emplace(key, std::forward<M>(value));
  }

  // Removes the key if present; returns how many entries were removed (0 or 1).
  size_t erase(const K& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return 0;
    entries_.erase(found->second);
    index_.erase(found);
    return 1;
  }
  // Removes the entry at `pos`; returns the entry that followed it.
  iterator erase(const_iterator pos) {
    index_.erase(pos->first);
    return entries_.erase(pos);
  }

  // Same entries in the same order.
  bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

 private:
  void Reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) index_.emplace(it->first, it);
  }

  List entries_;
  std::unordered_map<K, iterator, detail::MapHash<K>, detail::MapEqual<K>> index_;
};

}  // namespace plat

template <class K, class V> using OrderedMap = plat::OrderedMap<K, V>;
