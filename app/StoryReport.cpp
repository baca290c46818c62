// The writers' proofreading report: each story's events as they play, in words.
#include "StoryReport.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ContentStats.h"
#include "data/Cells.h"
#include "data/LoadChoiceData.h"
#include "data/LoadEventData.h"
#include "data/LoadPlayerData.h"
#include "data/LoadRecordData.h"
#include "data/TableCheck.h"
#include "data/ValueCodes.h"
#include "platform/Resources.h"

namespace {

using Event = LoadEventData::EventData;
using Choice = LoadChoiceData::ChoiceData;

// Looks for the table under three extensions and returns its text, or nullopt when none is found.
// The reason in `why` is dropped here, so the empty result goes straight on to the caller.
std::optional<std::string> Read(const std::filesystem::path& dataDir, const std::string& name) {
  std::string why;
  auto file = plat::FindInFolder(dataDir, name, {".csv", ".txt", ".json"}, why);
  return file ? plat::ReadFile(*file) : std::nullopt;
}

std::string Num(int v) { return std::to_string(v); }
// Zero gets no sign: 3 gives "+3", -2 gives "-2" and 0 gives "0".
std::string Signed(int v) { return v > 0 ? "+" + Num(v) : Num(v); }
std::string Span(int lo, int hi) { return lo == hi ? Num(lo) : Num(lo) + "~" + Num(hi); }
// "+3", "-2", "+2~3", "-3~-1", "-1~+2".
std::string Amount(int lo, int hi) {
  if (lo == hi) return Signed(lo);
  // With no negative end, one leading plus serves the whole range, so 0 to 2 prints "+0~2". Below
  // that, each end carries its own sign.
  if (lo >= 0) return "+" + Num(lo) + "~" + Num(hi);
  return Signed(lo) + "~" + Signed(hi);
}

// One change in the players' words: "食物 +2~3", "用时 3小时", "受伤 +1".
std::string Change(int code, int lo, int hi) {
  // A code outside the known ranges is still printed, as one that changes nothing, so a mistyped
  // code shows up in the report.
  const ValueCodeRange* r = FindValueCode(code);
  if (!r) return "代码 " + Num(code) + "（不改变任何东西）";
  const std::string w = ValueCodeWord(code);
  // True when the range can't roll 0: both ends are non-zero with the same sign. 1~3 is certain,
  // while 0~2 and -1~2 are only possible because 0 lies inside them.
  const bool always = lo != 0 && hi != 0 && (lo > 0) == (hi > 0);
  const bool never = lo == 0 && hi == 0;
  switch (r->kind) {
    // A range that starts below 0 can't be read as time spent, so it switches wording: -1 to 2
    // prints "时间 -1~+2小时", but 2 to 3 prints "用时 2~3小时".
    case ValueKind::Hours: return lo >= 0 ? "用时 " + Span(lo, hi) + "小时" : "时间 " + Amount(lo, hi) + "小时";
    case ValueKind::Percent: return w + " " + Amount(lo, hi) + "%";
    case ValueKind::Death: return never ? "解除死亡" : always ? "死亡" : "可能死亡";
    case ValueKind::Wound: return never ? "伤口愈合" : always ? "留下伤口" : "可能留下伤口";
    case ValueKind::Need: return w + "至少到 " + Span(lo, hi);
    case ValueKind::Buff:
      if (lo == 1 && hi == 1) return "得到" + w;
      // Only the value 1 grants the buff. A range that misses 1, such as 0~0 or 2~3, always loses
      // it; one that merely contains 1, such as 0~2, may go either way.
      if (lo > 1 || hi < 1) return "失去" + w;
      return "可能得到" + w + "（" + Span(lo, hi) + "：1 得到，其余失去）";
    default: return w + " " + Amount(lo, hi);
  }
}

std::string JoinWith(const std::vector<std::string>& parts, const std::string& sep) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : sep) + p;
  return s;
}

// How a row is reached decides which rules apply to its amounts.
enum class Way {
  Button,      // a choice button leads to it
  CardEntry,   // the entry row of a board card
  FirstEntry,  // the entry row of the day's first event (or a scheduled one)
};

// Holds the loaded tables and what `Collect` finds in them. The printing methods walk rows
// recursively: `EventEntry` starts at an event's entry row, `Body` prints a panel, and `Button`
// prints one choice and calls `Body` again for the panel behind it.
class Report {
 public:
  Report(std::ostream& out, const std::filesystem::path& dataDir, int mode, int successDay)
      : out_(out), dataDir_(dataDir), mode_(mode), successDay_(successDay) {
    events_.LoadDb(Read(dataDir, "event"));
    choices_.LoadDb(Read(dataDir, "choice"));
    records_.LoadDb(Read(dataDir, "record"));
    players_.LoadDb(Read(dataDir, "player"));
  }

  // `Collect` has to run first: `included_` and `openers_` are empty until then, and every event
  // section is printed from them.
  void Write() {
    Collect();
    out_ << "# 故事 " << mode_ << "\n\n"
         << "由 `holdout check --story --mode " << mode_ << "` 写成：改了 `assets/Data/` 的表之后运行 "
         << "`make story-docs`，不要手改这份文件。每个事件按玩家遇到的样子写出：标题、描述、每个按钮（条件、"
         << "去向）和每个结果给了什么、拿走了什么。\n\n";
    std::vector<int> first, board, follow;
    for (int id : included_) {
      // Type 2 goes to the day's first events and type 1 to the board; any other type is a
      // follow-up. `included_` is in ascending id order, and the follow-ups keep that order
      // because they aren't sorted again.
      const Event& e = events_.dbDictionary.at(id);
      (e.type == 2 ? first : e.type == 1 ? board : follow).push_back(id);
    }
    // Orders by the first day of the range, then by id, so the output stays the same from run to
    // run. An event from day 3 with id 12 comes before one from day 5 with id 4.
    auto byDay = [&](int a, int b) {
      int fa = 0, la = 0, fb = 0, lb = 0;
      ParseDayRange(events_.dbDictionary.at(a).happenDaySlot, fa, la);
      ParseDayRange(events_.dbDictionary.at(b).happenDaySlot, fb, lb);
      return fa != fb ? fa < fb : a < b;
    };
    std::sort(first.begin(), first.end(), byDay);
    std::sort(board.begin(), board.end(), byDay);
    out_ << "事件：每天的第一个事件 " << first.size() << "，事件板 " << board.size() << "，后续事件 " << follow.size()
         << "；日志 " << JournalCount() << " 条。\n";
    Section("每天的第一个事件", "每天开始时自己打开，先显示再生效，幸存者的加成不算在内。", first);
    Section("事件板", "卡片上的事件，玩家点开时生效，幸存者的加成算在内。", board);
    Section("后续事件", "由选项安排在某一天，作为那天的第一个事件打开。", follow);
    Journal();
  }

 private:
  // One way an event gets opened: the choice row that does it, the event whose panels lead to that
  // row, and the wording to print. Stored in `openers_` under the id of the opened event.
  struct Opener {
    int row;
    int event;
    std::string how;
  };

  // The events of this story and who opens each: the story's own board and first events,
  // then every event that a choice reached from them schedules.
  void Collect() {
    std::vector<int> todo;
    for (const auto& [id, e] : events_.dbDictionary)
      if ((e.type == 1 || e.type == 2) && ModeListHas(e.mode, mode_)) todo.push_back(id);
    std::set<int> in(todo.begin(), todo.end());
    for (size_t k = 0; k < todo.size(); ++k) {
      const int eventId = todo[k];
      // Fresh for each event, so a row shared by two events is recorded as an opener under both.
      // Within one event it stops the walk when buttons lead back to an earlier row.
      std::set<int> seen;
      std::vector<int> rows{events_.dbDictionary.at(eventId).openEvent};
      while (!rows.empty()) {
        int row = rows.back();
        rows.pop_back();
        auto it = choices_.dbDictionary.find(row);
        if (it == choices_.dbDictionary.end() || !seen.insert(row).second) continue;
        const Choice& c = it->second;
        // The entry row isn't counted as an opener, in line with `Doings`, which lists openings
        // only for rows a button leads to.
        if (row != events_.dbDictionary.at(eventId).openEvent) {
          int target, delay = 0;
          // The cell is an event id with an optional delay in days: "2005~3" means event 2005
          // after 3 days, and "2005" alone leaves the delay at 0.
          auto parts = Split(c.openEvent, '~');
          if (ParseInt(parts[0], target) && target != 0 &&
              events_.dbDictionary.find(target) != events_.dbDictionary.end()) {
            if (parts.size() > 1) ParseInt(parts[1], delay);
            const Event& t = events_.dbDictionary.at(target);
            // Board events are never scheduled, and a type 2 event with no delay is only allowed
            // into the daily draw. Everything else gets a day: type 2 with delay 2, or another
            // type even with delay 0.
            const bool scheduled = !(t.type == 1 || (t.type == 2 && delay == 0));
            std::string how = t.type == 1  ? "放上事件板"
                              : !scheduled ? "允许它成为每天的第一个事件"
                                           : "安排在 " + Num(delay) + " 天后";
            // Recorded even if the target doesn't belong to this story; such an entry is never
            // printed, because the sections go through `included_` only.
            openers_[target].push_back({row, eventId, how});
            // Only scheduled targets join the story here, whatever their mode list says. A board
            // or daily event must already be in by its own mode. `in` keeps an event from being
            // queued twice.
            if (scheduled && in.insert(target).second) todo.push_back(target);
          }
        }
        // Buttons in reverse, so the walk visits them in button order.
        auto te = Split(c.turnEvent, '|'), ste = Split(c.specialTurnEvent, '|');
        // `rows` is a stack, so what is pushed last is visited first. With normal targets 10 and
        // 11 and special target 20, the pushes are 20, 11, 10 and the visits 10, 11, 20.
        for (auto* list : {&ste, &te})
          for (auto p = list->rbegin(); p != list->rend(); ++p) {
            int v;
            if (ParseInt(*p, v) && v != 0) rows.push_back(v);
          }
      }
    }
    included_.assign(in.begin(), in.end());
  }

  std::string EventName(int id) const {
    auto it = events_.dbDictionary.find(id);
    return it == events_.dbDictionary.end() ? "（没有事件 " + Num(id) + "）" : "「" + it->second.name + "」";
  }
  std::string PlayerName(int id) const {
    auto it = players_.dbDictionary.find(id);
    return it == players_.dbDictionary.end() ? "幸存者 " + Num(id) : it->second.name;
  }

  // What a row gives and takes, and the rules that change its amounts on the way.
  std::string Effects(const Choice& c, Way way) const {
    auto codes = Split(c.dataChangeType, '|');
    auto ranges = Split(c.dataChangeValue, '|');
    // An empty list or a leading "0" means the row changes nothing; callers test for the empty
    // string to leave the part out.
    if (codes.empty() || codes[0] == "0") return "";
    std::vector<std::string> parts;
    bool material = false;
    for (size_t k = 0; k < codes.size(); ++k) {
      int code, lo = 0, hi = 0;
      // Codes and ranges pair up by position. A code that can't be read is skipped together with
      // its range, so the later pairs stay aligned; a code with no range gets 0 to 0.
      if (!ParseInt(codes[k], code)) continue;
      if (k < ranges.size()) ParseIntPair(ranges[k], lo, hi);
      material |= code == 6;
      parts.push_back(Change(code, lo, hi));
    }
    std::string s = JoinWith(parts, "，");
    // The amounts stay as the table has them; survivor bonuses and wound penalties are added as
    // notes in words. They are left out for `Way::FirstEntry`, where they don't apply.
    if (way != Way::FirstEntry && c.type == 1) s += "（" + PlayerName(1) + "除时间外每项多 1）";
    if (way != Way::FirstEntry && c.type == 2)
      s += "（" + (material ? PlayerName(2) + "材料 ×1.5；" : std::string()) + "受了伤，除时间外按伤势减少）";
    if (c.displayOnly) s += way == Way::CardEntry ? "（标着只显示，但点开卡片照样生效）" : "（只显示，不生效）";
    return s;
  }

  // The row's other doings when a button leads to it.
  std::vector<std::string> Doings(const Choice& c, int eventId, Way way) const {
    std::vector<std::string> d;
    // A panel that closes shows no title.
    if (c.dependEvent != eventId && way == Way::Button && PanelType(c) != 0)
      d.push_back("标题" + EventName(c.dependEvent));
    if (c.overEvent) d.push_back(c.overEvent == eventId ? "完成" : "完成卡片" + EventName(c.overEvent));
    // Openings, endings, transitions and sounds are listed only for rows reached by a button.
    // Completion and the journal line are listed for entry rows too.
    if (way == Way::Button) {
      auto parts = Split(c.openEvent, '~');
      int target, delay = 0;
      if (ParseInt(parts[0], target) && target != 0) {
        if (parts.size() > 1) ParseInt(parts[1], delay);
        auto it = events_.dbDictionary.find(target);
        std::string how = "开启" + EventName(target);
        if (it != events_.dbDictionary.end()) {
          const Event& t = it->second;
          if (t.type == 1)
            how = "把" + EventName(target) + "放上事件板";
          else if (t.type == 2 && delay == 0)
            how = "允许" + EventName(target) + "成为每天的第一个事件";
          else
            how = "安排" + EventName(target) + "在 " + Num(delay) + " 天后";
          // Only these two kinds of opening depend on the event's mode list. A scheduled event
          // gets no such note, since `Collect` takes it into the story regardless of mode.
          if ((t.type == 1 || (t.type == 2 && delay == 0)) && !ModeListHas(t.mode, mode_))
            how += "（它不在这个故事里，开启无效）";
        }
        d.push_back(how);
      }
      if (c.endEvent) d.push_back("终结" + EventName(c.endEvent));
      if (c.transition == 1) d.push_back("过场");
      // A cell of fewer than two characters, such as "0", counts as no sound. "door~2" prints as
      // "音效 door（2 秒后）".
      if (Utf16Length(c.soundEffect) >= 2) {
        auto s = Split(c.soundEffect, '~');
        d.push_back("音效 " + s[0] + (s.size() > 1 ? "（" + s[1] + " 秒后）" : ""));
      }
    }
    if (Utf16Length(c.record) >= 2) d.push_back("日志「" + c.record + "」");
    return d;
  }

  static int PanelType(const Choice& c) {
    int t = 0;
    ParseInt(Split(c.turnInterface, '|')[0], t);
    return t;
  }
  static std::string Description(const Choice& c) {
    // The cell holds the panel type, then the text: "1|Hello" gives "Hello". Only the second part
    // is used, so a further "|" in the text would cut it short there.
    auto p = Split(c.turnInterface, '|');
    return p.size() > 1 ? p[1] : "";
  }
  // A row that only closes the panels.
  bool Closes(const Choice& c, int eventId) const {
    // Panel type 0 alone isn't enough: a row that closes the panel but also gives food or
    // completes a card must be printed in full by `Outcome`.
    return PanelType(c) == 0 && Effects(c, Way::Button).empty() && Doings(c, eventId, Way::Button).empty();
  }

  // "选项 2021 · 用时 3小时，水 +1~3 · 完成", or "关闭".
  std::string Outcome(int row, int eventId) const {
    auto it = choices_.dbDictionary.find(row);
    if (it == choices_.dbDictionary.end()) return "（没有选项 " + Num(row) + "）";
    const Choice& c = it->second;
    if (Closes(c, eventId)) return "关闭";
    std::vector<std::string> parts{"选项 " + Num(row)};
    if (auto e = Effects(c, Way::Button); !e.empty()) parts.push_back(e);
    for (auto& d : Doings(c, eventId, Way::Button)) parts.push_back(d);
    if (PanelType(c) == 0) parts.push_back("关闭面板");
    return JoinWith(parts, " · ");
  }

  // The panel a row shows, then its buttons, each followed by where it leads.
  void Body(const Choice& c, const std::string& indent, std::set<int>& seen, int eventId, Way way) {
    const std::string desc = Description(c);
    if (!desc.empty()) out_ << indent << "> " << desc << "\n";
    const int type = PanelType(c);
    // Only panel types 1 and 2 have buttons to print, so the recursion ends here for the others.
    if (type != 1 && type != 2) return;
    auto labels = Split(c.choices, '|');
    auto te = Split(c.turnEvent, '|'), conds = Split(c.specialCondition, '|'), ste = Split(c.specialTurnEvent, '|');
    for (size_t k = 0; k < labels.size(); ++k) {
      int target = 0;
      if (k < te.size()) ParseInt(te[k], target);
      Button(indent, "**" + labels[k] + "**", target, seen, eventId);
      int cond = 0, alt = 0;
      // A button with condition 1 or 2 gets a second line for its special target. With conditions
      // "0|1" and special targets "0|2050", the first button has one line and the second has
      // another leading to 2050.
      if (k < conds.size() && ParseInt(conds[k], cond) && (cond == 1 || cond == 2) && k < ste.size() &&
          ParseInt(ste[k], alt)) {
        // The same button, where its condition sends it.
        std::string when = cond == 1 ? "（有枪时）" : "（有通行证时）";
        // Applies only to the panel of the entry row itself; deeper panels are printed with
        // `Way::Button` and get the plain wording.
        if (cond == 2 && way == Way::FirstEntry) when = "（有通行证时，但每天的第一个事件不看通行证，所以不会）";
        Button(indent, "**" + labels[k] + "**" + when, alt, seen, eventId);
      }
    }
  }

  void Button(const std::string& indent, const std::string& label, int target, std::set<int>& seen, int eventId) {
    out_ << indent << "- " << label << " → " << Outcome(target, eventId);
    auto it = choices_.dbDictionary.find(target);
    // Rows that are missing or only close the panel return before `seen` is touched, so a repeated
    // "关闭" is never marked as shown above.
    if (it == choices_.dbDictionary.end() || Closes(it->second, eventId)) {
      out_ << "\n";
      return;
    }
    // The outcome is printed each time a row is reached, but its panel only the first time within
    // an event. This also ends the recursion when buttons form a loop.
    if (!seen.insert(target).second) {
      out_ << "（见上文）\n";
      return;
    }
    out_ << "\n";
    Body(it->second, indent + "  ", seen, eventId, Way::Button);
  }

  void Section(const std::string& title, const std::string& note, const std::vector<int>& ids) {
    out_ << "\n## " << title << "\n\n" << note << "\n";
    for (int id : ids) EventEntry(id);
  }

  void EventEntry(int id) {
    const Event& e = events_.dbDictionary.at(id);
    out_ << "\n### " << e.name << "（" << id << "）\n\n";
    std::vector<std::string> facts;
    facts.push_back(e.type == 1 ? "事件板" : e.type == 2 ? "每天的第一个事件" : "后续事件");
    if (e.type == 1 || e.type == 2) {
      facts.push_back("第 " + e.happenDaySlot + " 天");
      facts.push_back(e.weight == -1 ? "总是最先" : "权重 " + Num(e.weight));
    }
    if (e.type == 2) facts.push_back(e.repeatable ? "可重复" : "只发生一次");
    if (e.type == 2 && e.properties == 1) facts.push_back("围栏建成后权重减半");
    if (e.type == 2 && e.properties == 2) facts.push_back("有伤口时不出现");
    if (e.type == 1 && Utf16Length(e.mutexEvent) >= 2) {
      std::vector<std::string> names;
      for (auto& p : Split(e.mutexEvent, '|')) {
        int v;
        if (ParseInt(p, v)) names.push_back(EventName(v));
      }
      facts.push_back("不与" + JoinWith(names, "、") + "同时出现");
    }
    // The two types read the flag differently: a board event needs opening only when it is exactly
    // 1, a daily event when it is anything but 0. Follow-ups aren't tested, as they are included
    // only because a choice schedules them.
    const bool needsOpening = (e.type == 1 && e.hasCondition == 1) || (e.type == 2 && e.hasCondition != 0);
    if (needsOpening) facts.push_back("要由选项开启");
    out_ << JoinWith(facts, " · ") << "\n";
    auto op = openers_.find(id);
    if (op != openers_.end()) {
      out_ << "\n";
      for (const Opener& o : op->second)
        out_ << "- 由" << EventName(o.event) << "的选项 " << o.row << " " << o.how << "\n";
    } else if (needsOpening) {
      out_ << "\n**没有选项开启它：它不会出现。**\n";
    }
    auto it = choices_.dbDictionary.find(e.openEvent);
    if (it == choices_.dbDictionary.end()) {
      out_ << "\n**没有入口选项 " << e.openEvent << "。**\n";
      return;
    }
    // Every type but 1 is treated as a day's first event, which covers scheduled follow-ups as
    // well.
    const Way way = e.type == 1 ? Way::CardEntry : Way::FirstEntry;
    out_ << "\n";
    std::vector<std::string> entry{"入口 选项 " + Num(e.openEvent)};
    if (auto fx = Effects(it->second, way); !fx.empty()) entry.push_back(fx);
    for (auto& d : Doings(it->second, id, way)) entry.push_back(d);
    out_ << JoinWith(entry, " · ") << "\n\n";
    // Starts with the entry row, so a button leading back to it is marked as shown above instead
    // of printing the whole event again.
    std::set<int> seen{e.openEvent};
    Body(it->second, "", seen, id, way);
  }

  size_t JournalCount() const {
    size_t n = 0;
    // `ModeListHas` counts as 0 or 1 here, so the sum is the number of journal rows in this story.
    for (const auto& [id, r] : records_.dbDictionary) n += ModeListHas(r.mode, mode_);
    return n;
  }

  // The journal lines of this story, in table order, with the ones no draw reaches marked.
  void Journal() {
    out_ << "\n## 日志\n\n每天结束时为新的一天抽一条（第 2 天到第 " << successDay_ - 1 << " 天）。\n\n";
    std::map<int, std::string> unreached;  // file line -> why
    // The check reports by file line while the table is keyed by id, so `lineOf` below links the
    // two. If a line has several messages, the last one is kept.
    for (const auto& m : CheckJournalReach(dataDir_, JournalDrawsFor(successDay_))) unreached[m.line] = m.text;
    // Each row's line in the file, as an editor counts, from its first cell.
    std::map<int, int> lineOf;
    if (auto text = Read(dataDir_, "record")) {
      auto lines = Split(*text, '\n');
      for (size_t i = 3; i + 1 < lines.size(); ++i) {
        int id;
        // `try_emplace` keeps the first line when an id appears twice.
        if (ParseInt(Split(lines[i], ',')[0], id)) lineOf.try_emplace(id, static_cast<int>(i) + 1);
      }
    }
    for (const auto& [id, r] : records_.dbDictionary) {
      if (!ModeListHas(r.mode, mode_)) continue;
      const int at = lineOf.count(id) ? lineOf.at(id) : 0;
      out_ << "- " << id << " · 第 " << r.happenDaySlot << " 天 · 权重 " << r.weight << " · "
           << (r.repeatable ? "可重复" : "只出现一次") << "：" << r.record;
      if (auto u = unreached.find(at); u != unreached.end()) out_ << " **（不会出现：" << u->second << "）**";
      out_ << "\n";
    }
  }

  // Only a reference, so the stream must outlive the report.
  std::ostream& out_;
  std::filesystem::path dataDir_;
  int mode_;
  int successDay_;
  LoadEventData events_;
  LoadChoiceData choices_;
  LoadRecordData records_;
  LoadPlayerData players_;
  std::vector<int> included_;
  // Keyed by the opened event, which may be one outside `included_`.
  std::map<int, std::vector<Opener>> openers_;
};

}  // namespace

// The tables are read afresh on each call and dropped at its end, so the report reflects the files
// as they are at that moment.
void WriteStoryReport(std::ostream& out, const std::filesystem::path& dataDir, int mode, int successDay) {
  Report(out, dataDir, mode, successDay).Write();
}
