// The answers of the simulated ensemble provider: one table of received message against
// the answers with every Automatic box checked and with none, and the state of the
// stores, the reconfiguration and the trees afterwards (the same either way: the stores
// change whatever the boxes say). Time comes from a stepped clock; TZ=UTC.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "simulator/TovalyAnswers.h"
#include "simulator/tests/TovalyFixture.h"

namespace vyd::simulator {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Both stores have a count of 2, so the table reaches the limit with a few blocks. RES2 is
// missing, which is why the RESOURC INF row expects an empty answer between RES1 and RES3. A
// changed value here changes the CONINFO, FIGINFO, NOSPACE and RESOURC answers expected in the
// rows that bring no settings.
constexpr const char* kSettings =
    "[Command Handler]\r\nMCIStore=2\r\nFIGFileStore=2\r\n"
    "[Provider Profile]\r\nRES0=RESOURC DEF 2;\r\nRES1=RESOURC REC 1 A;\r\nRES3=RESOURC END;\r\n";

// Sets the boxes through a list of member addresses, so a box added to TovalyAutomatic has to be
// added here too; otherwise it keeps its default in both runs of the table.
TovalyAutomatic AllBoxes(bool on) {
  TovalyAutomatic a;
  for (bool* b : {&a.counter, &a.resourc, &a.figname, &a.conname, &a.figfile, &a.confdef, &a.figinf, &a.coninf,
                  &a.rconfig})
    *b = on;
  return a;
}

// One simulated ensemble provider with its settings file, clock, timers and view.
class Provider {
 public:
  // The clock starts at noon, so a request for 12:00:30 lies 30 s ahead. The boxes are all on
  // unless the caller says otherwise.
  explicit Provider(const std::string& settings, const TovalyAutomatic& automatic = AllBoxes(true))
      : clock_(0, kNoonMs), timers_(clock_) {
    // The number gives each provider its own file, so one provider's Rewrite does not change the
    // settings another one reads.
    static int n = 0;
    path_ = platform::StationFolder() / ("Tovaly" + std::to_string(++n) + ".ini");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // ReadStoreCounts below reads it.
    std::ofstream(path_, std::ios::binary) << settings;
    answers_ = std::make_unique<CTovalyAnswers>(platform::IniFile(path_), timers_, &view_, &clock_);
    answers_->SetAutomatic(automatic);
    answers_->ReadStoreCounts();
  }
  // A message, or "@ms" to let that much time pass.
  std::vector<std::string> Feed(const std::string& step) {
    // An empty step is no pause: it goes on to Answer as an empty message, which one row tests.
    if (!step.empty() && step[0] == '@') {
      // "@29000" lets 29000 ms pass, and a timer that falls due calls OnTimer. A pause yields no
      // answers, so the caller gets an empty list.
      timers_.Advance(static_cast<uint32_t>(std::stoul(step.substr(1))), [this](unsigned id) { answers_->OnTimer(id); });
      return {};
    }
    return answers_->Answer(step);
  }
  // Opening the stream empties the file first, so keys left out of the new text are gone. The
  // FIGINFO INF and CONINFO INF requests make the answers read the new counts.
  void Rewrite(const std::string& settings) { std::ofstream(path_, std::ios::binary) << settings; }

  // The state as a line: only what is not empty.
  std::string Dump() const {
    const CTovalyAnswers& a = *answers_;
    std::ostringstream s;
    // Writes each block as its name and its number of messages, the DEF and the END included:
    // FIGFILE DEF, REC and END under F2 give F2:3. The order is the store's own, so B stored
    // before A still reads A:4,B:3.
    auto store = [](const CTovalyAnswers::Store& st) {
      std::string out;
      for (const auto& [name, block] : st) out += (out.empty() ? "" : ",") + name + ":" + std::to_string(block.size());
      return out;
    };
    // An empty value leaves out its key, so a provider with nothing to tell dumps an empty string.
    // The blank goes in only once something has been written, which keeps the line free of a
    // leading one.
    auto part = [&s](const char* key, const std::string& value) {
      if (!value.empty()) s << (s.tellp() > 0 ? " " : "") << key << "=" << value;
    };
    part("mci", store(a.Mcis()));
    part("fig", store(a.FigFiles()));
    std::string active;
    for (const std::string& n : a.ActiveFigFiles()) active += (active.empty() ? "" : ",") + n;
    part("active", active);
    part("current", a.CurrentName());
    part("next", a.NextName());
    part("countdown", a.Countdown() ? std::to_string(a.Countdown()) : "");
    // The count covers the messages taken so far: F2:1 right after FIGFILE DEF, F2:2 after one
    // REC.
    part("collecting", a.Collecting() ? a.CollectingName() + ":" + std::to_string(a.Collection().size()) : "");
    std::string timers;
    // A pending reconfiguration shows as 106,107; a timer left running after a cancel or a switch
    // would show up here and fail the row.
    for (unsigned id : timers_.Ids()) timers += (timers.empty() ? "" : ",") + std::to_string(id);
    part("timers", timers);
    const std::string trees = view_.Trees();
    // The trees come as configurations, a bar and FIG files, with a star on the current or active
    // ones, as in A*|F1*. Two empty trees leave just the bar, which counts as nothing; with one
    // tree filled the bar stays, as in |F1.
    part("view", trees == "|" ? "" : trees);
    part("shown", view_.shown);
    return s.str();
  }

  CTovalyAnswers& Answers() { return *answers_; }
  RecordingView& View() { return view_; }
  SteppedTimers& Timers() { return timers_; }

 private:
  // The order of the members matters: timers_ is built from clock_, and answers_ comes last
  // because it is given the timers, the view and the clock. It is therefore destroyed first, while
  // those still exist.
  fs::path path_;
  platform::ManualClock clock_;
  SteppedTimers timers_;
  RecordingView view_;
  std::unique_ptr<CTovalyAnswers> answers_;
};

using Steps = std::vector<std::string>;

// One row of the table. Rows are brace lists in this member order, and a row that stops at the
// state gets kSettings; a new member therefore belongs at the end, with a default.
struct Case {
  const char* what;
  Steps before;                // messages (and "@ms" pauses) that come first
  std::string message;
  Steps on;                    // the answers with every box checked
  Steps off;                   // ... with none
  std::string state;           // the state afterwards
  const char* settings = kSettings;
};

// These lists build on one another and are initialized in the order they are written, so each must
// stay below the ones it uses. ConfA gives four messages and Fig three, which is where A:4 and
// F1:3 in the states come from.
const Steps kStored = ConfA() + Fig("F1");
const std::string kStoredState = "mci=A:4 fig=F1:3 view=A|F1";
const Steps kPendingA = kStored + Steps{"RCONFIG REQ A 12:00:30 00:000;"};
// The switch comes a second before the requested time: 29 s after a request 30 s ahead.
const Steps kCurrentA = kPendingA + Steps{"@29000"};
// A reconfiguration of A pending with so many seconds left.
std::string PendingState(int left, bool shown) {
  // The view's text appears only after the first tick, so rows checked straight after the request
  // pass false. After a pause of 28999 ms there have been 28 ticks, which leaves 30 - 28 = 2. The
  // line names A and F1 alone, so a row that stores more writes its own state.
  return "mci=A:4 fig=F1:3 next=A countdown=" + std::to_string(left) + " timers=106,107 view=A|F1" +
         (shown ? " shown=" + std::to_string(left) + " s" : "");
}
// After the switch the next name, the countdown and both timers are gone, and F1 has become active
// together with A without a FIGFILE SEL.
const std::string kCurrentState = "mci=A:4 fig=F1:3 active=F1 current=A view=A*|F1* shown=no reconfiguration";

// The store limit is tested at its edge: with a count of 2, a DEF is taken while two blocks are
// stored and refused with NOSPACE at three. A name of 16 characters is taken and one of 17 is
// UNKNOWN. USED and NOSPACE answers carry the name through P16, while UNKNOWN answers repeat the
// request's own words, as in FIGFILE ERR X 1 UNKNOWN.
std::vector<Case> Cases() {
  // The off list has answers only where the request is RCONFIG INF, or asks for CURRENT or NEXT
  // when there is none. The cancel limit is tested on both sides: after 19 s of 30 there are 11
  // left and RCONFIG CAN is acknowledged, after 20 s there are 10 left and it is LATE. A refused
  // DEF opens no block, so a record after it gets PRERROR; a second DEF inside a block is ignored
  // and the first goes on collecting.
  return {
      // COUNTER, and what the first two words decide
      {"COUNTER INF", {}, "COUNTER INF;", {"COUNTER DEF 00:000 12:00:00:000 19:249;"}, {}, ""},
      {"COUNTER INF after blanks", {"@754000"}, "  COUNTER INF;", {"COUNTER DEF 00:000 12:12:34:000 19:249;"}, {}, ""},
      {"COUNTER INFO is no COUNTER INF", {}, "COUNTER INFO;", {}, {}, ""},
      {"COUNTER INF inside a record is a record", {"CONFDEF DEF C 0 0 0 0 0;"}, "SERVICE DEF 1 COUNTER INF;", {}, {},
       "collecting=C:2"},
      {"COUNTER INF inside a record outside a block", {}, "SERVICE DEF COUNTER INF;", {"PRERROR PRT SERVICE DEF;"},
       {}, ""},
      {"COUNTER INF as a name", kStored, "CONFDEF INF COUNTER INF;", {"CONFDEF ERR COUNTER INF UNKNOWN;"}, {},
       kStoredState},
      {"a message of another type", {}, "SPCONFIG DEF 1;", {}, {}, ""},
      // the supervision requests are no words of the dispatch: logged only, not answered
      {"STERROR INF", kStored, "STERROR INF;", {}, {}, kStoredState},
      {"ALARMST INF", kStored, "ALARMST INF;", {}, {}, kStoredState},
      {"an empty message", {}, "", {}, {}, ""},

      // FIG-file blocks
      {"FIGFILE DEF starts a block", {}, "FIGFILE DEF F2 1;", {}, {}, "collecting=F2:1"},
      {"FIGFILE DEF without its count", {}, "FIGFILE DEF F2;", {}, {}, ""},
      {"FIGFILE DEF without a name", {}, "FIGFILE DEF;", {}, {}, ""},
      {"FIGFILE DEF of a stored name", kStored, "FIGFILE DEF F1 1;", {"FIGFILE ERR " + P16("F1") + " USED;"}, {},
       kStoredState},
      {"FIGFILE DEF with one place left", Fig("F1"), "FIGFILE DEF F2 1;", {}, {}, "fig=F1:3 collecting=F2:1 view=|F1"},
      {"FIGFILE DEF with as many stored as the count: still taken", Fig("F1") + Fig("F10"), "FIGFILE DEF F2 1;",
       {}, {}, "fig=F1:3,F10:3 collecting=F2:1 view=|F1,F10"},
      {"FIGFILE DEF with more stored than the count", Fig("F1") + Fig("F10") + Fig("F11"), "FIGFILE DEF F2 1;",
       {"FIGFILE ERR " + P16("F2") + " NOSPACE;"}, {}, "fig=F1:3,F10:3,F11:3 view=|F1,F10,F11"},
      {"FIGFILE DEF with a name of 16", {}, "FIGFILE DEF ABCDEFGHIJKLMNOP 1;", {}, {},
       "collecting=ABCDEFGHIJKLMNOP:1"},
      {"FIGFILE DEF with a name of 17", {}, "FIGFILE DEF ABCDEFGHIJKLMNOPQ 1;",
       {"FIGFILE ERR ABCDEFGHIJKLMNOPQ 1 UNKNOWN;"}, {}, ""},
      {"a second FIGFILE DEF inside a block", {"FIGFILE DEF F2 1;"}, "FIGFILE DEF F3 1;", {}, {}, "collecting=F2:1"},
      {"CONFDEF DEF inside a FIG-file block", {"FIGFILE DEF F2 1;"}, "CONFDEF DEF C 0 0 0 0 0;", {}, {},
       "collecting=F2:1"},
      {"FIGFILE REC inside a block", {"FIGFILE DEF F2 1;"}, "FIGFILE REC 0102;", {}, {}, "collecting=F2:2"},
      {"FIGFILE REC outside a block", {}, "FIGFILE REC 0102;", {"PRERROR PRT FIGFILE REC;"}, {}, ""},
      {"FIGFILE REC after a refused DEF", kStored + Steps{"FIGFILE DEF F1 1;"}, "FIGFILE REC 0102;",
       {"PRERROR PRT FIGFILE REC;"}, {}, kStoredState},
      {"FIGFILE REC inside a configuration block", {"CONFDEF DEF C 0 0 0 0 0;"}, "FIGFILE REC 0102;",
       {"PRERROR PRT FIGFILE REC;"}, {}, "collecting=C:1"},
      {"FIGFILE END stores the block", {"FIGFILE DEF F2 1;", "FIGFILE REC 0102;"}, "FIGFILE END;", {}, {},
       "fig=F2:3 view=|F2"},
      {"FIGFILE END outside a block", {}, "FIGFILE END;", {"PRERROR PRT FIGFILE END;"}, {}, ""},
      {"FIGFILE END after a refused DEF",
       Fig("F1") + Fig("F10") + Fig("F11") + Steps{"FIGFILE DEF F2 1;", "FIGFILE REC 01;"}, "FIGFILE END;",
       {"PRERROR PRT FIGFILE END;"}, {}, "fig=F1:3,F10:3,F11:3 view=|F1,F10,F11"},
      {"FIGFILE END inside a configuration block", {"CONFDEF DEF C 0 0 0 0 0;"}, "FIGFILE END;",
       {"PRERROR PRT FIGFILE END;"}, {}, "collecting=C:1"},
      {"FIGFILE SEL of a stored name", kStored, "FIGFILE SEL F1;", {}, {}, "mci=A:4 fig=F1:3 active=F1 view=A|F1*"},
      {"FIGFILE SEL of a name not stored", kStored, "FIGFILE SEL X;", {"FIGFILE ERR X UNKNOWN;"}, {}, kStoredState},
      {"FIGFILE SEL without a name", kStored, "FIGFILE SEL;", {}, {}, kStoredState},
      {"FIGFILE DES of an active name", kStored + Steps{"FIGFILE SEL F1;"}, "FIGFILE DES F1;", {}, {}, kStoredState},
      {"FIGFILE DES of a name not active", kStored, "FIGFILE DES F1;", {}, {}, kStoredState},
      {"FIGFILE DES of a name not stored", {}, "FIGFILE DES X;", {"FIGFILE ERR X UNKNOWN;"}, {}, ""},
      {"FIGFILE DEL of an active name", kStored + Steps{"FIGFILE SEL F1;"}, "FIGFILE DEL F1;", {}, {},
       "mci=A:4 view=A|"},
      {"FIGFILE DEL of a name not stored", kStored, "FIGFILE DEL X;", {"FIGFILE ERR X UNKNOWN;"}, {}, kStoredState},
      {"FIGFILE INF", kStored, "FIGFILE INF F1;", Fig("F1"), {}, kStoredState},
      {"FIGFILE INF of a name not stored", {}, "FIGFILE INF X 1;", {"FIGFILE ERR X 1 UNKNOWN;"}, {}, ""},

      // configuration blocks
      {"CONFDEF DEF starts a block", {}, "CONFDEF DEF C 0 0 0 0 0;", {}, {}, "collecting=C:1"},
      {"CONFDEF DEF without a name", {}, "CONFDEF DEF;", {}, {}, ""},
      {"CONFDEF DEF of a stored name", kStored, "CONFDEF DEF A 1 0 0 0 1;", {"CONFDEF ERR " + P16("A") + " USED;"},
       {}, kStoredState},
      {"CONFDEF DEF with as many stored as the count: still taken", ConfA() + ConfB(), "CONFDEF DEF C 0 0 0 0 0;",
       {}, {}, "mci=A:4,B:3 collecting=C:1 view=A,B|"},
      {"CONFDEF DEF with more stored than the count", ConfA() + ConfB() + Steps{"CONFDEF DEF C 0 0 0 0 0;", "CONFDEF END;"},
       "CONFDEF DEF D 0 0 0 0 0;", {"CONFDEF ERR " + P16("D") + " NOSPACE;"}, {}, "mci=A:4,B:3,C:2 view=A,B,C|"},
      {"CONFDEF DEF with a name of 17", {}, "CONFDEF DEF ABCDEFGHIJKLMNOPQ 0 0 0 0 0;",
       {"CONFDEF ERR ABCDEFGHIJKLMNOPQ 0 0 0 0 0 UNKNOWN;"}, {}, ""},
      {"a second CONFDEF DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "CONFDEF DEF D 0 0 0 0 0;", {}, {},
       "collecting=C:1"},
      {"SUBCHAN DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "SUBCHAN DEF 1 L 2 3;", {}, {}, "collecting=C:2"},
      {"USESTRM DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "USESTRM DEF 4 SUB 1;", {}, {}, "collecting=C:2"},
      {"CMPNENT DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "CMPNENT DEF 1 S 2;", {}, {}, "collecting=C:2"},
      {"SERVICE DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "SERVICE DEF 1;", {}, {}, "collecting=C:2"},
      {"USEFIGF DEF inside a block", {"CONFDEF DEF C 0 0 0 0 0;"}, "USEFIGF DEF F1;", {}, {}, "collecting=C:2"},
      {"SUBCHAN DEF outside a block", {}, "SUBCHAN DEF 1 L 2 3;", {"PRERROR PRT SUBCHAN DEF;"}, {}, ""},
      {"USESTRM DEF outside a block", {}, "USESTRM DEF 4 SUB 1;", {"PRERROR PRT USESTRM DEF;"}, {}, ""},
      {"CMPNENT DEF outside a block", {}, "CMPNENT DEF 1 S 2;", {"PRERROR PRT CMPNENT DEF;"}, {}, ""},
      {"SERVICE DEF outside a block", {}, "SERVICE DEF 1;", {"PRERROR PRT SERVICE DEF;"}, {}, ""},
      {"USEFIGF DEF outside a block", {}, "USEFIGF DEF F1;", {"PRERROR PRT USEFIGF DEF;"}, {}, ""},
      {"a record after a refused DEF", kStored + Steps{"CONFDEF DEF A 1 0 0 0 1;"}, "SUBCHAN DEF 1 L 2 3;",
       {"PRERROR PRT SUBCHAN DEF;"}, {}, kStoredState},
      {"a record inside a FIG-file block", {"FIGFILE DEF F2 1;"}, "SUBCHAN DEF 1 L 2 3;",
       {"PRERROR PRT SUBCHAN DEF;"}, {}, "collecting=F2:1"},
      {"CONFDEF END stores the block", {"CONFDEF DEF C 0 0 0 0 0;", "SERVICE DEF 1;"}, "CONFDEF END;", {}, {},
       "mci=C:3 view=C|"},
      {"CONFDEF END outside a block", {}, "CONFDEF END;", {"PRERROR PRT CONFDEF END;"}, {}, ""},
      {"CONFDEF END inside a FIG-file block", {"FIGFILE DEF F2 1;"}, "CONFDEF END;", {"PRERROR PRT CONFDEF END;"}, {},
       "collecting=F2:1"},
      {"CONFDEF DEL", kStored, "CONFDEF DEL A;", {}, {}, "fig=F1:3 view=|F1"},
      {"CONFDEF DEL of the current configuration", kCurrentA, "CONFDEF DEL A;", {}, {},
       "fig=F1:3 active=F1 current=A view=|F1* shown=no reconfiguration"},
      {"CONFDEF DEL of a name not stored", kStored, "CONFDEF DEL X;", {"CONFDEF ERR X UNKNOWN;"}, {}, kStoredState},
      {"CONFDEF INF", kStored, "CONFDEF INF A;", ConfA(), {}, kStoredState},
      {"CONFDEF INF CURRENT without a current one", {}, "CONFDEF INF CURRENT;",
       {"CONFDEF DEF CURRENT 0 0 0 0 0;", "CONFDEF END;"}, {"CONFDEF DEF CURRENT 0 0 0 0 0;", "CONFDEF END;"}, ""},
      {"CONFDEF INF CURRENT", kCurrentA, "CONFDEF INF CURRENT;", ConfA(), {}, kCurrentState},
      {"CONFDEF INF NEXT without a next one", {}, "CONFDEF INF NEXT;", {"CONFDEF ERR NEXT UNKNOWN;"},
       {"CONFDEF ERR NEXT UNKNOWN;"}, ""},
      {"CONFDEF INF NEXT", kPendingA, "CONFDEF INF NEXT;", ConfA(), {}, PendingState(30, false)},
      {"CONFDEF INF of a name not stored", {}, "CONFDEF INF X;", {"CONFDEF ERR X UNKNOWN;"}, {}, ""},

      // the profile and the store reports
      {"RESOURC INF: RES0 and RES1 to RES3, a missing one empty", {}, "RESOURC INF;",
       {"RESOURC DEF 2;", "RESOURC REC 1 A;", "", "RESOURC END;"}, {}, ""},
      {"RESOURC INF without a profile", {}, "RESOURC INF;", {"RESOURC DEF 0;", "RESOURC END;"}, {}, "",
       "[Command Handler]\r\nMCIStore=2\r\n"},
      {"RESOURC INF with RES0 no DEF", {}, "RESOURC INF;", {"RESOURC DEF 0;", "RESOURC END;"}, {}, "",
       "[Provider Profile]\r\nRES0=RESOURC REC 1 A;\r\nRES1=RESOURC END;\r\n"},
      {"CONINFO INF", kStored, "CONINFO INF;", {"CONINFO DEF 02 01;"}, {}, kStoredState},
      {"CONINFO INF with the default store count", {}, "CONINFO INF;", {"CONINFO DEF 04 00;"}, {}, "", ""},
      {"FIGINFO INF", kStored, "FIGINFO INF;", {"FIGINFO DEF 02 01;"}, {}, kStoredState},
      {"FIGINFO INF with the default store count", {}, "FIGINFO INF;", {"FIGINFO DEF 08 00;"}, {}, "", ""},
      {"CONNAME INF in name order", ConfB() + ConfA(), "CONNAME INF;",
       {"CONNAME DEF 02;", "CONNAME REC " + P16("A") + ";", "CONNAME REC " + P16("B") + ";", "CONNAME END;"}, {},
       "mci=A:4,B:3 view=A,B|"},
      {"CONNAME INF of an empty store", {}, "CONNAME INF;", {"CONNAME DEF 00;", "CONNAME END;"}, {}, ""},
      {"FIGNAME INF", Fig("F10") + Fig("F1"), "FIGNAME INF;",
       {"FIGNAME DEF 02;", "FIGNAME REC " + P16("F1") + ";", "FIGNAME REC " + P16("F10") + ";", "FIGNAME END;"}, {},
       "fig=F1:3,F10:3 view=|F1,F10"},

      // the reconfiguration
      {"RCONFIG REQ 30 s ahead", kStored, "RCONFIG REQ A 12:00:30 00:000;", {"RCONFIG DEF A 12:00:30 00:000;"}, {},
       PendingState(30, false)},
      {"RCONFIG REQ of a name not stored", kStored, "RCONFIG REQ X 12:00:30 00:000;", {"RCONFIG ERR NAME;"}, {},
       kStoredState},
      {"RCONFIG REQ while one is pending", kPendingA + ConfB(), "RCONFIG REQ B 12:01:00 00:000;",
       {"RCONFIG ERR PEND;"}, {}, "mci=A:4,B:3 fig=F1:3 next=A countdown=30 timers=106,107 view=A,B|F1"},
      {"RCONFIG REQ for a time past today", kStored, "RCONFIG REQ A 11:59:59 00:000;", {"RCONFIG ERR LATE;"}, {},
       kStoredState},
      {"RCONFIG REQ for now", kStored, "RCONFIG REQ A 12:00:00 00:000;", {"RCONFIG ERR LATE;"}, {}, kStoredState},
      {"RCONFIG REQ for no time of the day", kStored, "RCONFIG REQ A 24:00:00 00:000;", {}, {}, kStoredState},
      {"RCONFIG REQ without a time", kStored, "RCONFIG REQ A;", {}, {}, kStoredState},
      {"the countdown is shown every second", kPendingA + Steps{"@3000"}, "RCONFIG INF;",
       {"RCONFIG DEF A 12:00:30 00:000;"}, {"RCONFIG DEF A 12:00:30 00:000;"},
       PendingState(27, true)},
      {"nothing has changed a moment before the switch", kPendingA + Steps{"@28999"}, "CONFDEF INF CURRENT;",
       {"CONFDEF DEF CURRENT 0 0 0 0 0;", "CONFDEF END;"}, {"CONFDEF DEF CURRENT 0 0 0 0 0;", "CONFDEF END;"},
       PendingState(2, true)},
      {"the configuration is current 29 s after a request 30 s ahead", kCurrentA, "RCONFIG INF;",
       {"RCONFIG ERR NONE;"}, {"RCONFIG ERR NONE;"}, kCurrentState},
      {"the FIG files of the current configuration by their whole names",
       Fig("F1") + Fig("F10") + ConfB() + Steps{"RCONFIG REQ B 12:00:05 00:000;", "@5000"}, "FIGFILE SEL F1;", {}, {},
       "mci=B:3 fig=F1:3,F10:3 active=F1,F10 current=B view=B*|F1*,F10* shown=no reconfiguration"},
      {"RCONFIG CAN without a reconfiguration", {}, "RCONFIG CAN;", {"RCONFIG ERR NONE;"}, {}, ""},
      {"RCONFIG CAN", kPendingA, "RCONFIG CAN;", {"RCONFIG ACK;"}, {}, kStoredState + " shown=no reconfiguration"},
      {"RCONFIG CAN with 11 s left", kPendingA + Steps{"@19000"}, "RCONFIG CAN A;", {"RCONFIG ACK;"}, {},
       kStoredState + " shown=no reconfiguration"},
      {"RCONFIG CAN with 10 s left", kPendingA + Steps{"@20000"}, "RCONFIG CAN A;", {"RCONFIG ERR LATE;"}, {},
       PendingState(10, true)},
      {"the switch after a late RCONFIG CAN", kPendingA + Steps{"@20000", "RCONFIG CAN;", "@10000"},
       "CONFDEF INF CURRENT;", ConfA(), {}, kCurrentState},
      {"RCONFIG INF while pending", kPendingA, "RCONFIG INF;", {"RCONFIG DEF A 12:00:30 00:000;"},
       {"RCONFIG DEF A 12:00:30 00:000;"}, PendingState(30, false)},
      {"RCONFIG INF without a reconfiguration", {}, "RCONFIG INF;", {"RCONFIG ERR NONE;"}, {"RCONFIG ERR NONE;"}, ""},
  };
}

TEST(TovalyAnswers, EveryMessageWithTheBoxesOnAndOff) {
  for (const Case& c : Cases()) {
    for (bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (on ? ", boxes on" : ", boxes off"));
      // A fresh provider for each run, since the message may change the stores. The boxes start on
      // in both runs, so the preparing steps pass under the same conditions; their answers are not
      // looked at.
      Provider p(c.settings, AllBoxes(true));
      for (const std::string& step : c.before) p.Feed(step);
      p.Answers().SetAutomatic(AllBoxes(on));
      // The message has to be fed before the state is taken. EXPECT lets the remaining rows run
      // after a failure, and the trace above names the row and the boxes.
      EXPECT_EQ(p.Feed(c.message), on ? c.on : c.off);
      EXPECT_EQ(p.Dump(), c.state);
    }
  }
}

// Each box governs its own answers and no others.
TEST(TovalyAnswers, EachBoxGovernsItsOwnAnswers) {
  // Pairs a box with a message that it governs. Each message has to draw an answer from a provider
  // with empty stores, even if only an error: FIGFILE SEL X gives UNKNOWN, RCONFIG CAN gives NONE.
  // It must also leave nothing behind, as all of them are fed to one provider in turn.
  struct Box {
    bool TovalyAutomatic::*box;
    const char* message;
  } boxes[] = {
      {&TovalyAutomatic::counter, "COUNTER INF;"},   {&TovalyAutomatic::resourc, "RESOURC INF;"},
      {&TovalyAutomatic::figname, "FIGNAME INF;"},   {&TovalyAutomatic::conname, "CONNAME INF;"},
      {&TovalyAutomatic::figfile, "FIGFILE SEL X;"}, {&TovalyAutomatic::confdef, "CONFDEF INF X;"},
      {&TovalyAutomatic::figinf, "FIGINFO INF;"},    {&TovalyAutomatic::coninf, "CONINFO INF;"},
      {&TovalyAutomatic::rconfig, "RCONFIG CAN;"},
  };
  for (const Box& off : boxes) {
    SCOPED_TRACE(off.message);
    Provider p(kSettings);
    TovalyAutomatic a = AllBoxes(true);
    a.*off.box = false;
    p.Answers().SetAutomatic(a);
    // With nine boxes this makes 81 checks. Silence is expected only where both loops stand on the
    // same box; a box that governed a second message would silence that one too and fail.
    for (const Box& b : boxes) EXPECT_EQ(p.Feed(b.message).empty(), b.box == off.box) << b.message;
  }
}

// The store counts are read at start and shown; CONINFO and FIGINFO read them again, and
// a block is refused at its END when its store has filled meanwhile.
TEST(TovalyAnswers, StoreCountsReadAgainAndABlockRefusedAtItsEnd) {
  Provider p(kSettings);
  // Index 0 is the configuration store and 1 the FIG-file store. No message has been fed yet, so
  // the counts come from the read in the constructor.
  EXPECT_EQ(p.View().counts[0], 2);
  EXPECT_EQ(p.View().counts[1], 2);
  // F1 is stored and F2 is left open without its END, so the count can change while F2 is being
  // collected.
  for (const std::string& m : Fig("F1") + Steps{"FIGFILE DEF F2 1;", "FIGFILE REC 01;"}) p.Feed(m);
  // one FIG file stored: a count of 1 still takes a second one, a count of 0 none
  p.Rewrite("[Command Handler]\r\nMCIStore=3\r\nFIGFileStore=0\r\n");
  EXPECT_EQ(p.Feed("FIGINFO INF;"), Steps{"FIGINFO DEF 00 01;"});
  EXPECT_EQ(p.View().counts[1], 0);
  // At its DEF the block passed, with one stored against a count of 2. At its END one stored
  // exceeds the count of 0, so it is refused.
  EXPECT_EQ(p.Feed("FIGFILE END;"), Steps{"FIGFILE ERR " + P16("F2") + " NOSPACE;"});
  EXPECT_FALSE(p.Answers().Collecting());
  EXPECT_EQ(p.Feed("CONINFO INF;"), Steps{"CONINFO DEF 03 00;"});
  EXPECT_EQ(p.View().counts[0], 3);
  // F1 stays although the store now holds more than its count: a lower count does not remove
  // blocks.
  EXPECT_EQ(p.Dump(), "fig=F1:3 view=|F1");
}

// The buttons "Clear MCI's", "Clear FIGFiles" and "Unset Current".
TEST(TovalyAnswers, Buttons) {
  {
    Provider p(kSettings);
    // A is current at 12:00:29; B is asked for 31 s later
    for (const std::string& m : kCurrentA + ConfB() + Steps{"RCONFIG REQ B 12:01:00 00:000;", "@5000"}) p.Feed(m);
    // B is asked for at 12:00:29 for 12:01:00; after 5 s there are 26 left. ASSERT, because the
    // checks below mean nothing unless A is current and B pending at once.
    ASSERT_EQ(p.Dump(), "mci=A:4,B:3 fig=F1:3 active=F1 current=A next=B countdown=26 timers=106,107 "
                        "view=A*,B|F1* shown=26 s");
    p.Answers().ClearMcis();
    // The configurations take the current name, the next name and both timers with them, while F1
    // stays stored and active.
    EXPECT_EQ(p.Dump(), "fig=F1:3 active=F1 view=|F1* shown=no reconfiguration");
    EXPECT_EQ(p.Feed("RCONFIG INF;"), Steps{"RCONFIG ERR NONE;"});
    // The clock goes from 12:00:34 to 12:01:34, past the time B was asked for, so a switch still
    // pending would show in the current name.
    p.Feed("@60000");
    EXPECT_EQ(p.Answers().CurrentName(), "");
  }
  {
    Provider p(kSettings);
    for (const std::string& m : kCurrentA + Steps{"FIGFILE DEF F2 1;", "FIGFILE REC 01;"}) p.Feed(m);
    p.Answers().ClearFigFiles();
    // A stays stored and current even though the active FIG file is gone.
    EXPECT_EQ(p.Dump(), "mci=A:4 current=A view=A*| shown=no reconfiguration");
    // the FIG file being collected went with the store
    EXPECT_EQ(p.Feed("FIGFILE END;"), Steps{"PRERROR PRT FIGFILE END;"});
    EXPECT_TRUE(p.Answers().FigFiles().empty());
  }
  {
    // a configuration being collected stays
    Provider p(kSettings);
    for (const std::string& m : Steps{"CONFDEF DEF C 0 0 0 0 0;"}) p.Feed(m);
    p.Answers().ClearFigFiles();
    EXPECT_EQ(p.Feed("CONFDEF END;"), Steps{});
    EXPECT_EQ(p.Dump(), "mci=C:2 view=C|");
  }
  {
    Provider p(kSettings);
    for (const std::string& m : kCurrentA) p.Feed(m);
    p.Answers().UnsetCurrent();
    // A stays stored, but F1 is no longer active, unlike after ClearMcis.
    EXPECT_EQ(p.Dump(), "mci=A:4 fig=F1:3 view=A|F1 shown=no reconfiguration");
    // Without a current configuration the request gets an empty block named CURRENT, with zeros,
    // instead of an error.
    EXPECT_EQ(p.Feed("CONFDEF INF CURRENT;"), (Steps{"CONFDEF DEF CURRENT 0 0 0 0 0;", "CONFDEF END;"}));
  }
}

// The timers of a reconfiguration: the countdown every second, the switch at the
// requested time.
TEST(TovalyAnswers, ReconfigurationTimers) {
  Provider p(kSettings);
  for (const std::string& m : kPendingA) p.Feed(m);
  EXPECT_EQ(p.Timers().Period(kTovalyCountdownTimer), 1000u);
  // 30 s ahead less one second gives 29000, the same pause that kCurrentA waits before A is
  // current.
  EXPECT_EQ(p.Timers().Period(kTovalyReconfigurationTimer), 29000u);
  p.Feed("RCONFIG CAN;");
  // Both must stop, or OnTimer would still be called for a request that has been cancelled.
  EXPECT_FALSE(p.Timers().Running(kTovalyCountdownTimer));
  EXPECT_FALSE(p.Timers().Running(kTovalyReconfigurationTimer));
}

}  // namespace
}  // namespace vyd::simulator
