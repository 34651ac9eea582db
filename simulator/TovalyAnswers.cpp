/*
 * Turns a received message into a list of answers: Answer splits the text into a Request, finds
 * the row for its first two words and lets that row's method append to the list. A block stays in
 * collection_ from its DEF to its END and only then moves into its store, so just one block can be
 * open at a time, whichever store it is for. A requested reconfiguration is held in next_,
 * definition_ and countdown_, which are set and cleared together; OnTimer counts it down and
 * Reconfigure makes it current.
 */
#include "simulator/TovalyAnswers.h"

#include <cstdio>
#include <utility>

#include "common/Format.h"
#include "platform/Clock.h"

namespace vyd::simulator {

namespace {

// The six characters that isspace accepts in the C locale. Comparing them directly does not depend
// on the locale and works for negative char values, which isspace must not be given.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view SkipBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

// The next word of a message's fields (what "%s" reads), and the rest after it.
bool NextWord(std::string_view& rest, std::string_view* word) {
  rest = SkipBlanks(rest);
  if (rest.empty()) return false;
  size_t i = 0;
  while (i < rest.size() && !IsBlank(rest[i])) ++i;
  *word = rest.substr(0, i);
  rest.remove_prefix(i);
  return true;
}

// A name is its word without the closing ';'.
std::string NameOf(std::string_view word) { return std::string(word.substr(0, word.find(';'))); }

const char* TypeOf(TovalyStore store) { return store == TovalyStore::Mci ? "CONFDEF" : "FIGFILE"; }

}  // namespace

// One received message, taken apart at its first two words.
struct CTovalyAnswers::Request {
  // The members are views into the caller's message, so a Request must not outlive that text.
  // "FIGFILE SEL X;" gives type "FIGFILE", actionPos 8, action "SEL" and rest " X;". The action
  // also ends at a ';', so that "COUNTER INF;" still finds its row.
  explicit Request(std::string_view message) : text(message) {
    trimmed = SkipBlanks(message);
    size_t i = 0;
    while (i < trimmed.size() && !IsBlank(trimmed[i])) ++i;
    type = trimmed.substr(0, i);
    while (i < trimmed.size() && IsBlank(trimmed[i])) ++i;
    actionPos = i;
    while (i < trimmed.size() && !IsBlank(trimmed[i]) && trimmed[i] != ';') ++i;
    action = trimmed.substr(actionPos, i - actionPos);
    rest = trimmed.substr(i);
  }
  // "FIGFILE SEL"
  std::string Words() const { return std::string(type) + " " + std::string(action); }
  // The message with its action word replaced.
  std::string WithAction(std::string_view newAction) const {
    std::string s(trimmed.substr(0, actionPos));
    s.append(newAction);
    s.append(trimmed.substr(actionPos + action.size()));
    return s;
  }
  // "FIGFILE ERR X UNKNOWN;" for "FIGFILE SEL X;"
  std::string Unknown() const {
    std::string s = WithAction("ERR");
    s.resize(std::min(s.size(), s.find(';')));
    return s + " UNKNOWN;";
  }
  std::string PrError() const { return "PRERROR PRT " + Words() + ";"; }
  // The name after the action word; false when there is none.
  bool Name(std::string* name, std::string_view* after = nullptr) const {
    // Reads from a copy, so rest stays as it was and Name can be called again. A lone ";" counts
    // as a word but gives an empty name, hence the test at the end.
    std::string_view r = rest, word;
    if (!NextWord(r, &word)) return false;
    *name = NameOf(word);
    if (after) *after = r;
    return !name->empty();
  }

  std::string_view text;
  std::string_view trimmed;
  std::string_view type;
  std::string_view action;
  size_t actionPos = 0;
  std::string_view rest;
};

CTovalyAnswers::CTovalyAnswers(platform::IniFile settings, TovalyTimers& timers, TovalyView* view,
                               platform::Clock* clock)
    : settings_(std::move(settings)), timers_(timers), view_(view), clock_(clock) {}

platform::Clock& CTovalyAnswers::TheClock() const { return clock_ ? *clock_ : platform::DefaultClock(); }

void CTovalyAnswers::ReadStoreCounts() {
  figFileStoreCount_ = settings_.GetInt(kTovalyHandlerSection, "FIGFileStore", kTovalyDefaultFigFileStore);
  mciStoreCount_ = settings_.GetInt(kTovalyHandlerSection, "MCIStore", kTovalyDefaultMciStore);
  if (view_) {
    view_->ShowStoreCount(TovalyStore::Mci, mciStoreCount_);
    view_->ShowStoreCount(TovalyStore::FigFile, figFileStoreCount_);
  }
}

std::vector<std::string> CTovalyAnswers::Answer(std::string_view message) {
  using Row = void (*)(CTovalyAnswers&, const Request&, Answers&);
  // Lambdas without captures convert to plain function pointers, and being written inside a member
  // function they may call the private methods. The five record types that belong between CONFDEF
  // DEF and CONFDEF END share BlockRecord.
  static const std::pair<const char*, Row> kRows[] = {
      {"COUNTER INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.CounterInf(out); }},
      {"FIGFILE DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockDef(r, TovalyStore::FigFile, true, out); }},
      {"FIGFILE REC", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::FigFile, out); }},
      {"FIGFILE END", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockEnd(r, TovalyStore::FigFile, out); }},
      {"FIGFILE SEL", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.FigFileSel(r, out); }},
      {"FIGFILE DES", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.FigFileDes(r, out); }},
      {"FIGFILE DEL", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockDel(r, TovalyStore::FigFile, out); }},
      {"FIGFILE INF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.FigFileInf(r, out); }},
      {"CONFDEF DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockDef(r, TovalyStore::Mci, false, out); }},
      {"SUBCHAN DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::Mci, out); }},
      {"USESTRM DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::Mci, out); }},
      {"CMPNENT DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::Mci, out); }},
      {"SERVICE DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::Mci, out); }},
      {"USEFIGF DEF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockRecord(r, TovalyStore::Mci, out); }},
      {"CONFDEF END", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockEnd(r, TovalyStore::Mci, out); }},
      {"CONFDEF DEL", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.BlockDel(r, TovalyStore::Mci, out); }},
      {"CONFDEF INF", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.ConfdefInf(r, out); }},
      {"RESOURC INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.ResourcInf(out); }},
      {"CONINFO INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.StoreInfo(TovalyStore::Mci, out); }},
      {"FIGINFO INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.StoreInfo(TovalyStore::FigFile, out); }},
      {"CONNAME INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.StoreNames(TovalyStore::Mci, out); }},
      {"FIGNAME INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.StoreNames(TovalyStore::FigFile, out); }},
      {"RCONFIG REQ", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.RconfigReq(r, out); }},
      {"RCONFIG CAN", [](CTovalyAnswers& a, const Request& r, Answers& out) { a.RconfigCan(r, out); }},
      {"RCONFIG INF", [](CTovalyAnswers& a, const Request&, Answers& out) { a.RconfigInf(out); }},
  };
  const Request request(message);
  const std::string words = request.Words();
  Answers out;
  // Words joins type and action with one blank, so extra blanks between them do not matter, but
  // case does. A message without a row gets an empty list.
  for (const auto& [key, row] : kRows) {
    if (words == key) {
      row(*this, request, out);
      break;
    }
  }
  return out;
}

void CTovalyAnswers::CounterInf(Answers& out) {
  if (!automatic_.counter) return;
  const platform::SystemTime t = TheClock().LocalTime();
  out.push_back(Format("COUNTER DEF 00:000 %02d:%02d:%02d:000 19:249;", t.hour, t.minute, t.second));
}

std::string CTovalyAnswers::Refusal(TovalyStore store, const std::string& name) const {
  const Store& s = StoreOf(store);
  // The count comes from the settings and may be negative. The signed comparison then refuses
  // every block, since 0 > -1; compared with the unsigned size, -1 would turn into a huge limit.
  const int limit = store == TovalyStore::Mci ? mciStoreCount_ : figFileStoreCount_;
  // the count is exceeded only when more blocks than it are stored already: with a count
  // of 4 a fifth block is still taken, the sixth refused
  if (static_cast<long long>(s.size()) > limit) return Format("%s ERR %-16s NOSPACE;", TypeOf(store), name.c_str());
  if (s.count(name)) return Format("%s ERR %-16s USED;", TypeOf(store), name.c_str());
  return {};
}

void CTovalyAnswers::EndCollection() {
  // An empty collection_ is what Collecting() reads as no open block. collectingStore_ keeps its
  // last value and means something only while a block is open.
  collection_.clear();
  collectingName_.clear();
}

void CTovalyAnswers::BlockDef(const Request& r, TovalyStore store, bool withCount, Answers& out) {
  if (Collecting()) return;  // a second DEF inside a block
  std::string name;
  std::string_view after;
  if (!r.Name(&name, &after)) return;
  // The count has to be readable, but it is not compared with the number of records that follow.
  if (withCount) {
    int count = 0;
    if (std::sscanf(std::string(after).c_str(), "%d", &count) != 1) return;
  }
  const bool automatic = AutomaticOf(store);
  if (name.size() > kTovalyMaxName) {
    if (automatic) out.push_back(r.Unknown());
    return;
  }
  const std::string refusal = Refusal(store, name);
  if (!refusal.empty()) {
    if (automatic) out.push_back(refusal);
    return;
  }
  // The DEF message itself becomes the first entry. This makes Collecting() true and lets FIGFILE
  // INF or CONFDEF INF send the block back just as it was received.
  collection_.assign(1, std::string(r.text));
  collectingStore_ = store;
  collectingName_ = name;
}

void CTovalyAnswers::BlockRecord(const Request& r, TovalyStore store, Answers& out) {
  // A record is taken only inside an open block of its own store; SUBCHAN DEF outside one is
  // answered "PRERROR PRT SUBCHAN DEF;".
  if (Collecting() && collectingStore_ == store) {
    collection_.emplace_back(r.text);
  } else if (AutomaticOf(store)) {
    out.push_back(r.PrError());
  }
}

void CTovalyAnswers::BlockEnd(const Request& r, TovalyStore store, Answers& out) {
  const bool automatic = AutomaticOf(store);
  if (!Collecting() || collectingStore_ != store) {
    if (automatic) out.push_back(r.PrError());
    return;
  }
  // Asked again because CONINFO INF, FIGINFO INF or ReadStoreCounts may have brought in a lower
  // store count since the DEF.
  const std::string refusal = Refusal(store, collectingName_);
  if (!refusal.empty()) {
    if (automatic) out.push_back(refusal);
    EndCollection();
    return;
  }
  collection_.emplace_back(r.text);
  // The reference into the map stays valid while the view reads it. EndCollection comes last
  // because collectingName_ is still needed as the key and for the view, and it brings the
  // moved-from collection_ back to a known empty state.
  const Block& stored = StoreOf(store)[collectingName_] = std::move(collection_);
  if (view_) view_->AddStoreItem(store, collectingName_, stored);
  EndCollection();
}

void CTovalyAnswers::FigFileSel(const Request& r, Answers& out) {
  std::string name;
  if (!r.Name(&name)) return;
  if (!figFiles_.count(name)) {
    if (automatic_.figfile) out.push_back(r.Unknown());
    return;
  }
  // active_ holds only names that are in figFiles_: selecting needs a stored file, and deleting or
  // clearing files takes their names out of active_ too.
  active_.insert(name);
  if (view_) view_->ShowBold(TovalyStore::FigFile, active_);
}

void CTovalyAnswers::FigFileDes(const Request& r, Answers& out) {
  std::string name;
  if (!r.Name(&name)) return;
  if (!figFiles_.count(name)) {
    if (automatic_.figfile) out.push_back(r.Unknown());
    return;
  }
  if (active_.erase(name) && view_) view_->ShowBold(TovalyStore::FigFile, active_);
}

void CTovalyAnswers::BlockDel(const Request& r, TovalyStore store, Answers& out) {
  std::string name;
  if (!r.Name(&name)) return;
  Store& s = StoreOf(store);
  if (!s.count(name)) {
    if (AutomaticOf(store)) out.push_back(r.Unknown());
    return;
  }
  // the current and next configuration names stay as they are
  if (store == TovalyStore::FigFile) active_.erase(name);
  if (view_) view_->RemoveStoreItem(store, name);
  s.erase(name);
}

void CTovalyAnswers::FigFileInf(const Request& r, Answers& out) {
  std::string name;
  if (!r.Name(&name)) return;
  if (!automatic_.figfile) return;
  const auto it = figFiles_.find(name);
  if (it == figFiles_.end()) {
    out.push_back(r.Unknown());
    return;
  }
  out.insert(out.end(), it->second.begin(), it->second.end());
}

void CTovalyAnswers::ConfdefInf(const Request& r, Answers& out) {
  std::string name;
  if (!r.Name(&name)) return;
  // Adds nothing when the name has no stored block, as when the current configuration was deleted
  // after it became current.
  auto block = [&](const std::string& n) {
    const auto it = mcis_.find(n);
    if (it != mcis_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  };
  // A stored configuration that is itself named CURRENT or NEXT wins over the keyword. With
  // nothing current or pending, the two keywords are answered whatever the confdef box says.
  if (mcis_.count(name)) {
    if (automatic_.confdef) block(name);
  } else if (name == "CURRENT") {
    if (current_.empty()) {
      out.push_back("CONFDEF DEF CURRENT 0 0 0 0 0;");
      out.push_back("CONFDEF END;");
    } else if (automatic_.confdef) {
      block(current_);
    }
  } else if (name == "NEXT") {
    if (next_.empty())
      out.push_back("CONFDEF ERR NEXT UNKNOWN;");
    else if (automatic_.confdef)
      block(next_);
  } else if (automatic_.confdef) {
    out.push_back(r.Unknown());
  }
}

void CTovalyAnswers::ResourcInf(Answers& out) {
  if (!automatic_.resourc) return;
  const std::string res0 = settings_.GetString(kTovalyProfileSection, "RES0", "", kTovalyProfileBuffer);
  int n = 0;
  // RES0 is both the first answer and the source of the count. If it does not read as RESOURC DEF
  // with a number, an empty profile goes out instead.
  if (std::sscanf(res0.c_str(), "RESOURC DEF %d", &n) != 1) {
    out.push_back("RESOURC DEF 0;");
    out.push_back("RESOURC END;");
    return;
  }
  out.push_back(res0);
  // Runs one entry past the count: "RESOURC DEF 2" sends RES1, RES2 and RES3. The 64-bit
  // arithmetic keeps n + 1 from overflowing at the largest int.
  for (long long i = 1; i <= static_cast<long long>(n) + 1; ++i)
    out.push_back(settings_.GetString(kTovalyProfileSection, Format("RES%lld", i), "", kTovalyProfileBuffer));
}

void CTovalyAnswers::StoreInfo(TovalyStore store, Answers& out) {
  if (store == TovalyStore::Mci) {
    if (!automatic_.coninf) return;
    // Asked for again on each request that gets an answer, and later refusals use the new value. A
    // count of 4 with 2 blocks stored gives "CONINFO DEF 04 02;".
    mciStoreCount_ = settings_.GetInt(kTovalyHandlerSection, "MCIStore", kTovalyDefaultMciStore);
    if (view_) view_->ShowStoreCount(store, mciStoreCount_);
    out.push_back(Format("CONINFO DEF %02d %02d;", mciStoreCount_, static_cast<int>(mcis_.size())));
  } else {
    if (!automatic_.figinf) return;
    figFileStoreCount_ = settings_.GetInt(kTovalyHandlerSection, "FIGFileStore", kTovalyDefaultFigFileStore);
    if (view_) view_->ShowStoreCount(store, figFileStoreCount_);
    out.push_back(Format("FIGINFO DEF %02d %02d;", figFileStoreCount_, static_cast<int>(figFiles_.size())));
  }
}

void CTovalyAnswers::StoreNames(TovalyStore store, Answers& out) {
  const bool mci = store == TovalyStore::Mci;
  if (!(mci ? automatic_.conname : automatic_.figname)) return;
  const char* type = mci ? "CONNAME" : "FIGNAME";
  const Store& s = StoreOf(store);
  out.push_back(Format("%s DEF %02d;", type, static_cast<int>(s.size())));
  // The map hands the names out in sorted order, not in order of arrival; an empty store still
  // sends DEF 00 and END.
  for (const auto& [name, block] : s) out.push_back(Format("%s REC %-16s;", type, name.c_str()));
  out.push_back(Format("%s END;", type));
}

void CTovalyAnswers::RconfigReq(const Request& r, Answers& out) {
  std::string name;
  std::string_view after;
  if (!r.Name(&name, &after)) return;
  int hours = 0, minutes = 0, seconds = 0;
  if (std::sscanf(std::string(after).c_str(), " %d:%d:%d", &hours, &minutes, &seconds) != 3) return;
  platform::Clock& clock = TheClock();
  const int64_t nowMs = clock.UnixTimeMs();
  platform::SystemTime at = platform::ToSystemTime(nowMs, true);
  at.hour = hours;
  at.minute = minutes;
  at.second = seconds;
  at.milliseconds = 0;
  // a time that is no time of the day cannot be read
  const int64_t target = platform::FromLocalTime(at);
  if (target < 0) return;

  // The checks run in a fixed order: an unknown name, then a switch already pending, then a time
  // already past. The first that applies gives the single answer.
  const bool automatic = automatic_.rconfig;
  if (!mcis_.count(name)) {
    if (automatic) out.push_back("RCONFIG ERR NAME;");
    return;
  }
  if (!next_.empty()) {
    if (automatic) out.push_back("RCONFIG ERR PEND;");
    return;
  }
  // Rounds down for times before 1970 too, where plain division would round towards zero: -1 ms
  // becomes second -1, not 0.
  const int64_t nowSeconds = nowMs >= 0 ? nowMs / 1000 : (nowMs - 999) / 1000;
  const int64_t countdown = target - nowSeconds;
  if (countdown <= 0) {
    // the time has passed today: nothing to count down to
    if (automatic) out.push_back("RCONFIG ERR LATE;");
    return;
  }
  const std::string definition = r.WithAction("DEF");
  if (automatic) out.push_back(definition);
  next_ = name;
  definition_ = definition;
  // A request at 12:00:00 for 12:00:30 gives a countdown of 30 and a switch timer of 29000 ms. The
  // target lies on the same day, so the milliseconds fit in 32 bits.
  countdown_ = static_cast<int>(countdown);
  timers_.SetTimer(kTovalyCountdownTimer, kTovalyCountdownPeriodMs);
  // the switch comes a second before the requested time: the countdown shows 1 s then
  timers_.SetTimer(kTovalyReconfigurationTimer, static_cast<uint32_t>(countdown - 1) * 1000u);
}

void CTovalyAnswers::RconfigCan(const Request& r, Answers& out) {
  std::string_view rest = r.rest, word;
  if (!NextWord(rest, &word)) return;  // the name is not compared
  const bool automatic = automatic_.rconfig;
  if (next_.empty()) {
    if (automatic) out.push_back("RCONFIG ERR NONE;");
    return;
  }
  // The last ten seconds are too late: at a countdown of 11 the switch can still be cancelled, at
  // 10 it cannot.
  if (countdown_ < 11) {
    if (automatic) out.push_back("RCONFIG ERR LATE;");
    return;
  }
  StopReconfiguration();
  if (view_) view_->ShowReconfiguration(kTovalyNoReconfiguration);
  next_.clear();
  definition_.clear();
  countdown_ = 0;
  if (automatic) out.push_back("RCONFIG ACK;");
}

void CTovalyAnswers::RconfigInf(Answers& out) {
  // Answered without asking a box. definition_ is the accepted request with DEF in place of REQ,
  // and it is empty unless a switch is pending.
  out.push_back(definition_.empty() ? std::string("RCONFIG ERR NONE;") : definition_);
}

void CTovalyAnswers::StopReconfiguration() {
  // Stops the timers only; the callers clear next_, definition_ and countdown_ themselves.
  timers_.KillTimer(kTovalyReconfigurationTimer);
  timers_.KillTimer(kTovalyCountdownTimer);
}

void CTovalyAnswers::OnTimer(unsigned id) {
  if (id == kTovalyCountdownTimer) {
    // Keeps a tick that arrives with nothing pending from counting below 0 or overwriting the text
    // in the view.
    if (next_.empty()) return;
    --countdown_;
    if (view_) view_->ShowReconfiguration(Format("%d s", countdown_));
  } else if (id == kTovalyReconfigurationTimer) {
    Reconfigure();
  }
}

void CTovalyAnswers::Reconfigure() {
  StopReconfiguration();
  if (next_.empty()) return;  // cancelled meanwhile
  current_ = std::move(next_);
  // A moved-from string has no guaranteed content. The clear makes next_ reliably empty; otherwise
  // RconfigReq could answer PEND with nothing pending.
  next_.clear();
  definition_.clear();
  countdown_ = 0;
  active_.clear();

  // the FIG files that the new configuration uses, by their USEFIGF records
  std::set<std::string> used;
  // The configuration may have been deleted since the request, as BlockDel leaves next_ alone. It
  // still becomes current, but with no FIG files active.
  const auto it = mcis_.find(current_);
  if (it != mcis_.end()) {
    for (const std::string& message : it->second) {
      const Request record(message);
      std::string name;
      if (record.type == "USEFIGF" && record.action == "DEF" && record.Name(&name)) used.insert(name);
    }
  }
  for (const auto& [name, block] : figFiles_)
    if (used.count(name)) active_.insert(name);
  if (view_) {
    view_->ShowBold(TovalyStore::Mci, {current_});
    view_->ShowBold(TovalyStore::FigFile, active_);
    view_->ShowReconfiguration(kTovalyNoReconfiguration);
  }
}

void CTovalyAnswers::ClearMcis() {
  // Ends a pending switch along with the store its configuration came from. active_ and a
  // configuration being collected are left as they are.
  StopReconfiguration();
  if (view_) view_->ShowReconfiguration(kTovalyNoReconfiguration);
  mcis_.clear();
  current_.clear();
  next_.clear();
  definition_.clear();
  countdown_ = 0;
  if (view_) view_->ClearStore(TovalyStore::Mci);
}

void CTovalyAnswers::ClearFigFiles() {
  figFiles_.clear();
  active_.clear();
  // a FIG file being collected goes with the store; a configuration being collected stays
  if (Collecting() && collectingStore_ == TovalyStore::FigFile) EndCollection();
  if (view_) view_->ClearStore(TovalyStore::FigFile);
}

void CTovalyAnswers::UnsetCurrent() {
  // A pending reconfiguration is not touched and still takes place at its time.
  current_.clear();
  active_.clear();
  if (view_) {
    view_->ShowBold(TovalyStore::Mci, {});
    view_->ShowBold(TovalyStore::FigFile, {});
  }
}

}  // namespace vyd::simulator
