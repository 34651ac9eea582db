#pragma once
// The scheduler engine of the main program: a list of scheduler items (CSchedulerData),
// each naming a configuration to put on air at a time of day, daily, weekly or once. The
// engine decides which item is on air now (the current item), which comes next (the next
// item) and when the reconfiguration for the next item has to begin; without a link to
// the ensemble provider it lets the current item follow the clock.
//
// The configuration document owns the one engine. Its five-second check asks CheckTime;
// the reconfiguration thread changes item states and selects the following item; the
// scheduler window, the Ferrow channel and the TTL inputs edit the list. Every operation
// holds the document's lock while it reads or changes the list and the next and current
// items; a thread that is not the user-interface thread holds the lock as long as it uses
// an item it got from the engine. SetNextItem releases the lock before it sends
// WM_COMMAND 33182 to the main window and waits for the document to take over the copy of
// the next item; a caller on another thread must therefore not hold the lock around the
// operations that select a next item (Start, SelectNextItem, CheckTime, SetNextItem).
//
// The scheduler file (.SCL) holds one item line per item, each ended by CR LF; it is
// replaced through a temporary file. Its seven settings are in the section "Scheduler"
// of the program settings. Times are local times (TZ holds) from the engine's clock.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/config/SchedulerData.h"
#include "platform/winmsg/Window.h"

namespace vyd::platform {
class Clock;
class Event;
}  // namespace vyd::platform


namespace vyd::mainprogram {

class IMavrokApp;

// Commands the engine sends or posts to the main window.
inline constexpr int kCommandUpdateAll = 33166;
inline constexpr int kCommandClearNextConfig = 33169;
inline constexpr int kCommandNewNextConfigData = 33182;

class CScheduler {
 public:
  using ItemList = std::list<CSchedulerData>;
  // An element of the list (it stays where it is while others come and go); nullptr names
  // none.
  using Position = CSchedulerData*;

  // The problems CheckConsistency reports.
  enum ConsistencyKind : uint8_t { kConsistent = 0, kSameStart = 1, kTooClose = 2, kTooManyFigFiles = 3 };

  // The protocol file, the document's cancel event (signalled by Stop), the application
  // object (main window and recent-file list), the settings, the clock and the document's
  // lock; whatever is not given: none, the program settings, the process's clock, a lock
  // of the engine's own.
  explicit CScheduler(IProtocolLog* log = nullptr, platform::Event* cancelEvent = nullptr, IMavrokApp* app = nullptr,
                      IProgramProfile* profile = nullptr, platform::Clock* clock = nullptr,
                      std::recursive_mutex* lock = nullptr);
  CScheduler(const CScheduler&) = delete;
  CScheduler& operator=(const CScheduler&) = delete;

  void SetApp(IMavrokApp* app) { m_App = app; }

  // The seven keys of "Scheduler".
  void LoadSettings();
  void SaveSettings();

  int GetMaxMciTime() const { return m_MaxMciTime; }
  int GetMinMciTime() const { return m_MinMciTime; }
  int GetKorvaTime() const { return m_KorvaTime; }
  int GetAsapTime() const { return m_AsapTime; }
  void SetMaxMciTime(int seconds) { m_MaxMciTime = seconds; }
  void SetMinMciTime(int seconds) { m_MinMciTime = seconds; }
  void SetKorvaTime(int seconds) { m_KorvaTime = seconds; }
  void SetAsapTime(int seconds) { m_AsapTime = seconds; }
  const std::string& GetSclFile() const { return m_SclFile; }
  void SetSclFile(const std::string& file) { m_SclFile = file; }
  bool GetAutoLoad() const { return m_AutoLoad; }
  void SetAutoLoad(bool on) { m_AutoLoad = on; }
  bool GetStartAfterLoading() const { return m_StartAfterLoading; }
  void SetStartAfterLoading(bool on) { m_StartAfterLoading = on; }
  const std::string& GetFileName() const { return m_FileName; }

  std::time_t GetBaseTime() const;
  void SetBaseTime(std::time_t t);
  bool IsRunning() const { return m_Started; }
  Position GetNextItem() const;
  Position GetCurrentItem() const;
  void SetCurrentItem(Position item);
  CSchedulerData& GetExecutionItem() { return m_Execution; }
  int GetItemCount() const;
  // The copy of the next item (a blank item when there is none).
  CSchedulerData GetNextItemCopy() const;
  void SetCommandHandlerConnected(bool connected) { m_CommandHandler = connected; }
  bool IsCommandHandlerConnected() const { return m_CommandHandler; }

  // List. AddItem appends a copy and gives its position.
  Position AddItem(const CSchedulerData& item);
  // Only when the element is neither the current nor the next item.
  void RemoveItem(Position position);
  // Removes the element that is this object; when it is the next or the current item,
  // that reference becomes none. TRUE when it was in the list.
  bool RemoveItemObject(const CSchedulerData* item);
  Position GetFirstItemPosition();
  // The item at the position; the position moves to the following one (nullptr after the
  // last).
  CSchedulerData& GetNextItemAt(Position& position);
  CSchedulerData& GetItemAt(Position position) { return *position; }
  Position FindItemPosition(int index);
  Position GetLastItemPosition();
  // The first item of that kind (0 daily, 1 weekly, 2 once) with that time of day, and for
  // a weekly item that weekday, for a once item that day and month.
  Position FindItemByTime(int kind, int hour, int minute, int second, int dayOrWeekday, int month);
  void Clear();

  // Reads the file into a new list, which replaces the old one (no next and no current
  // item afterwards). FALSE while the scheduler runs and when the file cannot be read,
  // with the list as it was.
  bool Load(const std::string& path);
  // FALSE when the file cannot be written, with the file and the file name as they were.
  bool Save(const std::string& path);
  // The text Save writes.
  std::string FormatFile();
  void SetProfileOfAllItems(const std::string& profile);
  bool CollectProfileNames(std::vector<std::string>& names) const;
  bool CollectConfigNamesOfProfile(const std::string& profile, std::vector<std::string>& names) const;

  // Scheduling.
  void Start(bool selectNext, const std::string& currentName);
  void Stop();
  bool CheckTime(uint8_t reconfigurationState);
  bool FindCurrentItem(std::time_t now, Position& current, bool includeCancelled);
  bool SearchNextItem(Position previous, Position& result, const std::time_t* base);
  bool SearchNextItemIn(Position previous, Position& result, ItemList& list, const std::time_t* base);
  bool SelectNextItem(bool afterReconfiguration, int stateOfOldNext);
  Position AdvanceToNextItem();
  bool FindItemAfterNext(Position& result);
  void SetNextItem(Position item);
  void AdvanceBaseTime(Position item);
  void SetItemStates(Position item, int state);
  bool CheckConsistency(int capacity, Position& first, Position& second, uint8_t& kind, int& value);

  // The scheduler list's lines: every item's block in list order; and the preview of the
  // coming starts, at most blocks of them.
  std::vector<ListLine> DrawList(const ColumnWidths& widths, const TextWidth& width);
  std::vector<ListLine> DrawPreview(int blocks, const ColumnWidths& widths, const TextWidth& width);

  // Posts UPDATE_ALL (33166) to the main window when there is one.
  void RequestUpdateAll();

 private:
  using Guard = std::lock_guard<std::recursive_mutex>;

  struct Candidate {
    Position item = nullptr;
    int64_t difference = 2147483646;
    int kind = 0;
    void Offer(Position p, int64_t d, int k) {
      if (d < difference || (d == difference && k > kind)) {
        item = p;
        difference = d;
        kind = k;
      }
    }
  };

  std::time_t Now() const;
  ItemList::iterator Find(const CSchedulerData* item);
  void Log(const std::string& text);
  platform::WindowHandle MainWindow() const;

  int m_MaxMciTime = 120;
  int m_MinMciTime = 60;
  int m_KorvaTime = 30;
  int m_AsapTime = 10;
  std::atomic<bool> m_CommandHandler{false};
  Position m_Next = nullptr;
  Position m_Current = nullptr;
  CSchedulerData m_Execution;
  ItemList m_Items;
  platform::Event* m_Cancel;
  std::atomic<bool> m_Started{false};
  std::time_t m_Base;
  std::string m_FileName = "scheduler.scl";
  std::string m_SclFile;
  bool m_AutoLoad = false;
  bool m_StartAfterLoading = false;
  IProtocolLog* m_Log;
  CSchedulerData m_NextCopy;

  IMavrokApp* m_App;
  IProgramProfile* m_Profile;
  platform::Clock* m_Clock;
  std::recursive_mutex m_OwnLock;
  std::recursive_mutex& m_Lock;
};

}  // namespace vyd::mainprogram
