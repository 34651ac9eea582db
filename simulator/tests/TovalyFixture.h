#pragma once
// What the simulator's tests share: a timer host on a stepped clock, a view that records
// what the dialog would show, and the message blocks of a few configurations and FIG
// files.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "simulator/TovalyAnswers.h"

namespace vyd::simulator::testing {

// 2024-05-06 12:00:00 UTC; the tests of local time run with TZ=UTC.
inline constexpr int64_t kNoonMs = 1714996800000;

// Window timers on a clock that moves only when the test says so.
class SteppedTimers : public TovalyTimers {
 public:
  explicit SteppedTimers(platform::ManualClock& clock) : clock_(clock) {}
  void SetTimer(unsigned id, uint32_t elapseMs) override { running_[id] = {elapseMs, clock_.UnixTimeMs() + elapseMs}; }
  void KillTimer(unsigned id) override { running_.erase(id); }
  bool Running(unsigned id) const { return running_.count(id) != 0; }
  uint32_t Period(unsigned id) const { return Running(id) ? running_.at(id).period : 0; }
  std::vector<unsigned> Ids() const {
    std::vector<unsigned> ids;
    for (const auto& [id, t] : running_) ids.push_back(id);
    return ids;
  }
  // Moves the clock on by ms, firing every timer that falls due on the way, in the order
  // of their times (equal times by id).
  template <class Fire>
  void Advance(uint32_t ms, Fire fire) {
    const int64_t end = clock_.UnixTimeMs() + ms;
    for (;;) {
      unsigned next = 0;
      int64_t due = end + 1;
      for (const auto& [id, t] : running_)
        if (t.due < due) {
          due = t.due;
          next = id;
        }
      if (due > end) break;
      clock_.Advance(static_cast<uint32_t>(due - clock_.UnixTimeMs()));
      running_[next].due += running_[next].period;
      fire(next);
    }
    clock_.Advance(static_cast<uint32_t>(end - clock_.UnixTimeMs()));
  }

 private:
  struct Timer {
    uint32_t period = 0;
    int64_t due = 0;
  };
  platform::ManualClock& clock_;
  std::map<unsigned, Timer> running_;
};

// The two trees, the store counts and the countdown field, as the dialog shows them.
class RecordingView : public TovalyView {
 public:
  struct Item {
    std::string name;
    size_t children = 0;
    bool bold = false;
  };
  void AddStoreItem(TovalyStore store, const std::string& name, const std::vector<std::string>& messages) override {
    auto& items = Items(store);
    auto at = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.name > name; });
    items.insert(at, Item{name, messages.size(), false});
  }
  void RemoveStoreItem(TovalyStore store, const std::string& name) override {
    auto& items = Items(store);
    items.erase(std::remove_if(items.begin(), items.end(), [&](const Item& i) { return i.name == name; }), items.end());
  }
  void ClearStore(TovalyStore store) override { Items(store).clear(); }
  void ShowBold(TovalyStore store, const std::set<std::string>& names) override {
    for (Item& i : Items(store)) i.bold = names.count(i.name) != 0;
  }
  void ShowStoreCount(TovalyStore store, int count) override { counts[store == TovalyStore::Mci ? 0 : 1] = count; }
  void ShowReconfiguration(const std::string& text) override { shown = text; }

  std::vector<Item>& Items(TovalyStore store) { return store == TovalyStore::Mci ? mci : figFiles; }
  // "A*|F1*,F10": the items of both trees, bold ones marked.
  std::string Trees() const {
    auto list = [](const std::vector<Item>& items) {
      std::string s;
      for (const Item& i : items) s += (s.empty() ? "" : ",") + i.name + (i.bold ? "*" : "");
      return s;
    };
    return list(mci) + "|" + list(figFiles);
  }

  std::vector<Item> mci;
  std::vector<Item> figFiles;
  int counts[2] = {-1, -1};
  std::string shown;
};

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A configuration of four messages that uses the FIG file F1, one of three that uses F10.
inline std::vector<std::string> ConfA() {
  return {"CONFDEF DEF A 1 0 0 0 1;", "SUBCHAN DEF 1 L 2 3;", "USEFIGF DEF F1;", "CONFDEF END;"};
}
inline std::vector<std::string> ConfB() { return {"CONFDEF DEF B 0 0 0 0 1;", "USEFIGF DEF F10;", "CONFDEF END;"}; }
// A FIG file of three messages.
inline std::vector<std::string> Fig(const std::string& name) {
  return {"FIGFILE DEF " + name + " 1;", "FIGFILE REC 0A0B;", "FIGFILE END;"};
}
// A name as the answers pad it.
inline std::string P16(std::string name) {
  name.resize(std::max<size_t>(name.size(), 16), ' ');
  return name;
}

}  // namespace vyd::simulator::testing
