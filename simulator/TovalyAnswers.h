#pragma once
// What the simulated ensemble provider answers. Every STI-C message that arrives from the
// service provider goes through Answer: configuration blocks (CONFDEF ... END) and FIG
// file blocks (FIGFILE DEF ... END) are collected and stored, deleted, selected and
// deselected; the stores are reported (CONINFO, FIGINFO, CONNAME, FIGNAME, CONFDEF INF,
// FIGFILE INF); a service-provider profile is handed out from the settings file
// ([Provider Profile] RES0, RES1, ...); COUNTER requests get the local time; a
// reconfiguration (RCONFIG REQ) runs with a countdown and makes the requested
// configuration current at its time, together with the FIG files it uses.
//
// A message is recognised by its first two words, the message type and the action
// ("CONFDEF DEF"); its fields are read from the words that follow. The answers come back
// as STI-C messages for the outgoing list. Which answers are given is governed by the
// nine Automatic boxes (TovalyAutomatic); a few are given always, and the stores change
// whatever the boxes say. A block is refused at its DEF (and again at its END) when its
// store is full or the name is stored already. Names are at most 16 characters, the
// width the answers pad them to; a longer name is answered as unknown and never stored.
//
// The reconfiguration uses two timers of the dialog: 107 counts down every second and
// 106 runs the switch. The class holds no Qt and no window: the dialog gives it a timer
// host and a view of the two stores (its trees and fields), and a clock for the local
// time.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniFile.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::simulator {

inline constexpr unsigned kTovalyReconfigurationTimer = 106;
inline constexpr unsigned kTovalyCountdownTimer = 107;
inline constexpr uint32_t kTovalyCountdownPeriodMs = 1000;
// The longest configuration or FIG-file name ("%-16s" in the answers).
inline constexpr size_t kTovalyMaxName = 16;
inline constexpr int kTovalyDefaultMciStore = 4;
inline constexpr int kTovalyDefaultFigFileStore = 8;
// How much of [Provider Profile] RESn is read.
inline constexpr size_t kTovalyProfileBuffer = 128;
inline constexpr const char* kTovalyNoReconfiguration = "no reconfiguration";

inline constexpr const char* kTovalyHandlerSection = "Command Handler";
inline constexpr const char* kTovalyProfileSection = "Provider Profile";

// The Automatic boxes: true answers the requests of the box.
struct TovalyAutomatic {
  bool counter = true;   // COUNTER
  bool resourc = true;   // RESOURC
  bool figname = true;   // FIGNAME
  bool conname = true;   // CONNAME
  bool figfile = true;   // FIGFILE
  bool confdef = true;   // CONFDEF and its records
  bool figinf = true;    // FIGINFO
  bool coninf = true;    // CONINFO
  bool rconfig = true;   // RCONFIG
};

enum class TovalyStore { Mci, FigFile };

// The timers of the dialog's window.
class TovalyTimers {
 public:
  virtual ~TovalyTimers() = default;
  // Starts the timer; a running one starts again with the new period.
  virtual void SetTimer(unsigned id, uint32_t elapseMs) = 0;
  virtual void KillTimer(unsigned id) = 0;
};

// What the dialog shows of the stores: a tree per store with one root item per name and
// one child item per message, bold items, the store counts and the countdown.
class TovalyView {
 public:
  virtual ~TovalyView() = default;
  virtual void AddStoreItem(TovalyStore store, const std::string& name, const std::vector<std::string>& messages) = 0;
  virtual void RemoveStoreItem(TovalyStore store, const std::string& name) = 0;
  virtual void ClearStore(TovalyStore store) = 0;
  // Exactly the items of these names are bold.
  virtual void ShowBold(TovalyStore store, const std::set<std::string>& names) = 0;
  virtual void ShowStoreCount(TovalyStore store, int count) = 0;
  // "no reconfiguration" or the countdown ("%d s").
  virtual void ShowReconfiguration(const std::string& text) = 0;
};

class CTovalyAnswers {
 public:
  using Block = std::vector<std::string>;
  using Store = std::map<std::string, Block>;

  // settings: Tovaly.ini. The view may be null; the clock is the process's when null.
  CTovalyAnswers(platform::IniFile settings, TovalyTimers& timers, TovalyView* view = nullptr,
                 platform::Clock* clock = nullptr);

  void SetAutomatic(const TovalyAutomatic& automatic) { automatic_ = automatic; }
  const TovalyAutomatic& Automatic() const { return automatic_; }

  // Reads MCIStore and FIGFileStore from the settings and shows them.
  void ReadStoreCounts();

  // One received message (as the transport gave it, with its ';'); the answers in order.
  std::vector<std::string> Answer(std::string_view message);
  // Timers 106 (the switch) and 107 (the countdown); other ids do nothing.
  void OnTimer(unsigned id);

  // The buttons "Clear MCI's", "Clear FIGFiles" and "Unset Current".
  void ClearMcis();
  void ClearFigFiles();
  void UnsetCurrent();

  const Store& Mcis() const { return mcis_; }
  const Store& FigFiles() const { return figFiles_; }
  const std::set<std::string>& ActiveFigFiles() const { return active_; }
  const std::string& CurrentName() const { return current_; }
  const std::string& NextName() const { return next_; }
  const std::string& Definition() const { return definition_; }
  int Countdown() const { return countdown_; }
  int MciStoreCount() const { return mciStoreCount_; }
  int FigFileStoreCount() const { return figFileStoreCount_; }
  // Whether a block is being collected, and of which store.
  bool Collecting() const { return !collection_.empty(); }
  TovalyStore CollectingStore() const { return collectingStore_; }
  const std::string& CollectingName() const { return collectingName_; }
  const Block& Collection() const { return collection_; }

 private:
  struct Request;
  using Answers = std::vector<std::string>;

  void CounterInf(Answers& out);
  void BlockDef(const Request& r, TovalyStore store, bool withCount, Answers& out);
  void BlockRecord(const Request& r, TovalyStore store, Answers& out);
  void BlockEnd(const Request& r, TovalyStore store, Answers& out);
  void FigFileSel(const Request& r, Answers& out);
  void FigFileDes(const Request& r, Answers& out);
  void BlockDel(const Request& r, TovalyStore store, Answers& out);
  void FigFileInf(const Request& r, Answers& out);
  void ConfdefInf(const Request& r, Answers& out);
  void ResourcInf(Answers& out);
  void StoreInfo(TovalyStore store, Answers& out);
  void StoreNames(TovalyStore store, Answers& out);
  void RconfigReq(const Request& r, Answers& out);
  void RconfigCan(const Request& r, Answers& out);
  void RconfigInf(Answers& out);

  void Reconfigure();
  void StopReconfiguration();
  // The refusal of a block at its DEF or END, if any ("... ERR name NOSPACE;" or USED).
  std::string Refusal(TovalyStore store, const std::string& name) const;
  Store& StoreOf(TovalyStore store) { return store == TovalyStore::Mci ? mcis_ : figFiles_; }
  const Store& StoreOf(TovalyStore store) const { return store == TovalyStore::Mci ? mcis_ : figFiles_; }
  bool AutomaticOf(TovalyStore store) const {
    return store == TovalyStore::Mci ? automatic_.confdef : automatic_.figfile;
  }
  void EndCollection();
  platform::Clock& TheClock() const;

  platform::IniFile settings_;
  TovalyTimers& timers_;
  TovalyView* view_;
  platform::Clock* clock_;
  TovalyAutomatic automatic_;

  Store mcis_;
  Store figFiles_;
  std::set<std::string> active_;
  Block collection_;
  TovalyStore collectingStore_ = TovalyStore::Mci;
  std::string collectingName_;
  std::string current_;
  std::string next_;
  std::string definition_;
  int countdown_ = 0;
  int mciStoreCount_ = kTovalyDefaultMciStore;
  int figFileStoreCount_ = kTovalyDefaultFigFileStore;
};

}  // namespace vyd::simulator
