// The messages of the outside program Ferrow: each text it sends is a series of STI-C
// style messages ("TYPE ACT rest;"), answered through the Ferrow channel.
#include <cstdio>
#include <ctime>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "platform/Clock.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

using docinternal::DocGuard;

namespace {

// Skips leading blanks and tabs, returns the run up to the next one and leaves pos just behind it,
// so repeated calls walk through the text. At the end of the text the result is empty and pos
// stays at text.size().
std::string Word(const std::string& text, size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const size_t begin = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return text.substr(begin, pos - begin);
}

}  // namespace

// Drains the channel until Receive gives nothing more. The search starts anew for each received
// text, so an unfinished tail is dropped and not joined to the next text.
void CMavrokDoc::HandleFerrowMessage() {
  std::string text;
  while (m_pFerrowIn && m_pFerrowIn->Receive(text)) {
    size_t begin = 0, end;
    // the part after the last ";" is no message
    while ((end = text.find(';', begin)) != std::string::npos) {
      // Two semicolons in a row give an empty message here; its type and action are empty, match
      // no branch and bring no answer.
      HandleFerrowRequest(std::string(Trim(text.substr(begin, end - begin))));
      begin = end + 1;
    }
  }
}

// Splits a message into type, action and rest: "SCEDINF DEL 12:30:00 3" gives "SCEDINF", "DEL" and
// "12:30:00 3". The first matching branch handles it; an unknown pair is passed over silently.
void CMavrokDoc::HandleFerrowRequest(const std::string& message) {
  IFerrowLink* ferrow = m_context.ferrow;
  auto answer = [&](const std::string& t) {
    // Without a link the answer is dropped, but the request still takes effect.
    if (ferrow) ferrow->Send(t);
  };
  size_t pos = 0;
  const std::string type = Word(message, pos);
  const std::string action = Word(message, pos);
  const std::string rest(Trim(pos < message.size() ? message.substr(pos) : std::string()));
  auto is = [&](const char* t, const char* a) { return EqualsNoCase(type, t) && EqualsNoCase(action, a); };
  std::string currentProfile, currentName;
  {
    // The names are copied under the lock so that the branches can use them, and send answers,
    // without holding it.
    DocGuard g(m_cs);
    currentProfile = m_cfgCurrent.GetProfileName();
    currentName = m_cfgCurrent.GetName();
  }
  // Shared by RCONFIG REQ and SCEDINF REC, which differ only in allowNow. The item gets the
  // current profile before it joins the list, and the reselect command comes last so that the
  // scheduler already holds it.
  auto addItem = [&](bool allowNow) {
    CSchedulerData item;
    if (!item.Parse(rest, allowNow)) return;  // no answer
    item.SetProfileName(currentProfile);
    m_scheduler.AddItem(item);
    answer("DATABSE DEF SCEDINF;");
    const platform::WindowHandle window = MainWindow();
    if (window)
      platform::SendMessage(window, platform::WM_COMMAND, static_cast<platform::WPARAM>(kCmdSchedulerReselect));
    else
      OnCommand(kCmdSchedulerReselect);
  };
  // Read once, so that a request is judged by one value throughout, even if the state moves on
  // meanwhile.
  const uint8_t state = m_nReconfigState;

  if (is("DATABSE", "INF") && EqualsNoCase(rest, "RESOURC")) {
    answer(Format("DATABSE DEF RESOURC %s;", currentProfile.c_str()));
  } else if (is("RCONFIG", "REQ")) {
    addItem(true);
  } else if (is("RCONFIG", "INF")) {
    std::string def;
    {
      DocGuard g(m_cs);
      CScheduler::Position next = m_scheduler.GetNextItem();
      // def stays empty when the scheduler is stopped or has no next item, which selects the error
      // answer below.
      if (m_scheduler.IsRunning() && next) def = m_scheduler.GetItemAt(next).FormatRconfigDef();
    }
    answer(def.empty() ? std::string("RCONFIG ERR NONE;") : def);
  } else if (is("RCONFIG", "CAN")) {
    if (!m_scheduler.IsRunning()) {
      answer("RCONFIG ERR NONE;");
    } else if (state <= 2) {
      // The flag is set before the event, so that a thread woken by the event finds it. Nothing is
      // answered here.
      m_bCancelByFerrow = 1;
      m_evCancel.Set();
    } else if (state == 3) {
      answer("RCONFIG ERR LATE;");
    } else {
      answer("RCONFIG ERR NONE;");
    }
  } else if (is("SCEDINF", "INF")) {
    std::string all;
    {
      DocGuard g(m_cs);
      const int count = m_scheduler.GetItemCount();
      if (m_scheduler.IsRunning() && count > 0) {
        // The list goes out as one text: with two items, "SCEDINF DEF 2;", two records each closed
        // by ";", then "SCEDINF END;". GetNextItemAt moves p on, hence the loop without a step.
        all = Format("SCEDINF DEF %d;", count);
        for (CScheduler::Position p = m_scheduler.GetFirstItemPosition(); p;)
          all += m_scheduler.GetNextItemAt(p).FormatScedinfRec() + ";";
        all += "SCEDINF END;";
      }
    }
    answer(all.empty() ? std::string("SCEDINF ERR NOSCEDP;") : all);
  } else if (is("SCEDINF", "REC")) {
    addItem(false);
  } else if (is("SCEDINF", "DEF") && EqualsNoCase(rest, "NEW")) {
    if (m_scheduler.IsRunning()) {
      // A running schedule is emptied only up to state 1, and is stopped around the clearing.
      if (state <= 1) {
        m_scheduler.Stop();
        m_scheduler.Clear();
        m_scheduler.Start(true, currentName);
      } else {
        answer("SCEDINF ERR USED;");
      }
    } else {
      m_scheduler.Clear();
    }
  } else if (is("SCEDINF", "DEL")) {
    int h = 0, m = 0, s = 0, a = 0, b = 0;
    char tail = 0;
    // The number of fields read tells the form: "12:30:00 24.12" gives 5, "12:30:00 3" gives 4.
    // Anything behind the month is caught by tail, makes it 6 and leaves kind at -1.
    const int n = std::sscanf(rest.c_str(), "%02d:%02d:%02d %02d.%02d%c", &h, &m, &s, &a, &b, &tail);
    int kind = -1, dayOrWeekday = 0, month = 0;
    if (n == 5) {
      kind = 2;
      dayOrWeekday = a;
      month = b;
    } else if (n == 4 && rest.find('.') == std::string::npos) {
      if (a >= 1 && a <= 7) {
        kind = 1;
        dayOrWeekday = a;
      } else if (a == 8) {
        kind = 0;
      }
    }
    if (kind < 0 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return;  // ignored
    // UTC to local time, with the carry; hours modulo 24
    const std::time_t now = m_clock.UnixTime();
    std::tm local{};
    localtime_r(&now, &local);
    int64_t seconds = static_cast<int64_t>(h) * 3600 + m * 60 + s + local.tm_gmtoff;
    // Adding a day before the second modulo keeps a negative sum in range: 00:30:00 at offset
    // -3600 gives -1800, then 84600, which is 23:30:00.
    seconds = ((seconds % 86400) + 86400) % 86400;
    h = static_cast<int>(seconds / 3600);
    m = static_cast<int>(seconds / 60 % 60);
    s = static_cast<int>(seconds % 60);
    CScheduler::Position item;
    bool isNext = false, isCurrent = false, only = false;
    {
      DocGuard g(m_cs);
      item = m_scheduler.FindItemByTime(kind, h, m, s, dayOrWeekday, month);
      if (item) {
        isNext = item == m_scheduler.GetNextItem();
        isCurrent = item == m_scheduler.GetCurrentItem();
        only = m_scheduler.GetItemCount() == 1;
      }
    }
    if (!item) {
      answer("SCEDINF ERR UNKNOWN;");
      return;
    }
    if (!m_scheduler.IsRunning()) {
      m_scheduler.RemoveItemObject(item);
    } else if (isCurrent && !isNext) {
      // The current mark is taken off first, so that it does not point at a removed item.
      m_scheduler.SetCurrentItem(nullptr);
      m_scheduler.RemoveItemObject(item);
    } else if (isNext) {
      // The next item may be deleted only in state 0.
      if (state != 0) {
        answer("SCEDINF ERR USED;");
        return;
      }
      if (only) {
        // With no other item to move to, both marks are cleared before the removal, and the
        // selection then runs on the emptied list.
        m_scheduler.SetNextItem(nullptr);
        m_scheduler.SetCurrentItem(nullptr);
        m_scheduler.RemoveItemObject(item);
        m_scheduler.SelectNextItem(false, kStatePending);
      } else {
        // Here other items remain, so the selection runs before the removal, while the item's
        // position is still valid.
        m_scheduler.SelectNextItem(false, kStateCancelledBySP);
        m_scheduler.RemoveItemObject(item);
      }
    } else {
      m_scheduler.RemoveItemObject(item);
    }
    answer("SCEDINF ACK;");
  } else if (is("SYSALRM", "INF")) {
    answer(FormatSysAlarmDef());
  } else if (is("ENCALRM", "INF")) {
    answer(FormatEncAlarmDef());
  } else if (is("STERROR", "INF")) {
    RequestStiErrorInfo();
  } else if (is("ALARMST", "INF")) {
    RequestAlarmStateInfo();
  } else if (is("FIGFILE", "SEL") || is("FIGFILE", "DES")) {
    const bool select = EqualsNoCase(action, "SEL");
    std::optional<CFIGFileData> found;
    {
      DocGuard g(m_cs);
      // Copied under the lock, because the pointer leads into m_cfgCurrent, which may change once
      // the lock is released.
      if (CFIGFileData* f = m_cfgCurrent.FindFigFile(rest)) found = *f;
    }
    if (!found) {
      answer(Format("FIGFILE ERR %s;", rest.c_str()));
    } else if (!select) {
      DeactivateFigFile(*found);
    } else if (found->GetType() == kFigFileStatic ||
               (found->GetType() == kFigFileConditional && found->BelongsToBroadcast())) {
      ActivateFigFile(*found);
    } else if (found->GetType() == kFigFileConditional) {
      answer(Format("FIGFILE ERR %s NLOAD;", rest.c_str()));
    }
  }
}

}  // namespace vyd::mainprogram
