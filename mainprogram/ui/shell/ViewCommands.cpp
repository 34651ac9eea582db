/*
 * Works out, without a window, which view commands are enabled, what a stream edit changed, how
 * streams are ordered, which texts to show and on which date a scheduler item falls. The functions
 * do not call one another and keep no state; beyond their arguments, only the time functions
 * depend on the process's time zone and locale. SortStreams and PlaceItemOnDate change the object
 * passed in, while the others return their result.
 */
#include "mainprogram/ui/shell/ViewCommands.h"

#include <utility>

#include "common/Format.h"
#include "mainprogram/ui/shell/MavrokView.h"
#include "mainprogram/ui/shell/UiDocument.h"

namespace vyd::mainprogram {

std::optional<bool> ViewCommandEnabled(int id, const ViewCommandState& s) {
  const bool editable = s.viewMode == kViewNew || s.viewMode == kViewWork;
  // The command handler's connection counts only while the back channel is on; with it switched
  // off, the link condition holds by itself.
  const bool linkOk = s.backChannelOff || s.commandHandlerConnected;
  switch (id) {
    case IDC_ADD_STREAM: return editable && s.hasName;
    case IDC_DELETE_STREAM: return editable && s.streamDeleteAllowed;
    case IDC_FIG_INFO: return s.figInfoAllowed && s.viewMode == kViewCurrent;
    case IDC_RECONFIG:
    case kCmdExpressReconfig: return editable && !s.busy && !s.mciEmpty && linkOk;
    case IDC_END_OF_BROADCAST: return !s.busy && linkOk;
    case IDC_VIEW_OK:
    case IDC_UNDO: return s.modified;
    // No value differs from false: it tells the caller that this function has no rule for the id.
    default: return std::nullopt;
  }
}

StreamEdit CompareStreams(const CStreamData& a, const CStreamData& b) {
  StreamEdit e;
  if (a.GetCodecAddress() != b.GetCodecAddress()) e.mask |= kChangeStreamId;
  if (a.GetName() != b.GetName()) e.mask |= kChangeName;
  if (a.GetLsf() != b.GetLsf() || a.GetExtStreamId() != b.GetExtStreamId()) e.mask |= kChangeAudioCoding;
  if (a.GetRate() != b.GetRate()) e.mask |= kChangeRate;
  if (a.GetBPSmax() != b.GetBPSmax()) e.mask |= kChangeBpsMax;
  if (a.GetBPSave() != b.GetBPSave()) e.mask |= kChangeBpsAve;
  // The flag covers more than the mask: a change of the type alone leaves the mask at 0 but still
  // sets modified.
  e.modified = e.mask != 0 || a.GetType() != b.GetType() || a.GetCodingMode() != b.GetCodingMode() ||
               a.GetTypeExtension() != b.GetTypeExtension() || a.GetExternal() != b.GetExternal() ||
               a.GetVirtual() != b.GetVirtual() || a.GetDabPlus() != b.GetDabPlus();
  return e;
}

bool SortStreams(CStreamList& streams, int id) {
  // out of order: the pair swaps
  bool (*outOfOrder)(const CStreamData&, const CStreamData&) = nullptr;
  switch (id) {
    case IDC_COL_NAME: outOfOrder = [](const CStreamData& x, const CStreamData& y) { return x.GetName() > y.GetName(); }; break;
    case IDC_COL_TYPE: outOfOrder = [](const CStreamData& x, const CStreamData& y) { return x.GetType() > y.GetType(); }; break;
    case IDC_COL_RATE: outOfOrder = [](const CStreamData& x, const CStreamData& y) { return x.GetRate() > y.GetRate(); }; break;
    case IDC_COL_CODING:
      outOfOrder = [](const CStreamData& x, const CStreamData& y) { return x.GetCodingMode() < y.GetCodingMode(); };
      break;
    default: return false;
  }
  // The comparisons are strict, so equal neighbours never swap. That keeps their order and lets
  // the loop end; a test with >= would swap them forever. Rates 128, 64, 96 become 64, 96, 128 in
  // the first pass, and the second finds nothing to swap.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < streams.size(); ++i)
      if (outOfOrder(streams[i], streams[i + 1])) {
        std::swap(streams[i], streams[i + 1]);
        swapped = true;
      }
  }
  return true;
}

int EditPageOfColumn(int column) {
  switch (column) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return 1;
  }
}

std::string StreamInputWarning(bool offline, bool option, bool hsd, bool lsd) {
  if (offline) return {};
  if (!option) return "LSD and HSD input option not available";
  // Both inputs off must be tested before the single cases, or only the HSD message would appear.
  if (!hsd && !lsd) return "No data input interface for external STI stream activated (LSD and HSD) !";
  if (!hsd) return "HSD STI Input Interface not activated !";
  if (!lsd) return "LSD STI Input Interface not activated !";
  return {};
}

void PlaceItemOnDate(CSchedulerData& item, std::time_t proposed, bool oneDayRule) {
  std::tm day{};
  localtime_r(&proposed, &day);
  item.SetDate(day.tm_mon + 1, day.tm_mday);
  if (!oneDayRule) return;
  int h = 0, m = 0, s = 0;
  item.GetTime(h, m, s);
  // The item's own time is set on the proposed day. For a proposal of 23:50 on 31 March and an
  // item time of 00:10, the start lies before the proposal, so the date becomes 1 April. An equal
  // time keeps the day.
  std::tm start = day;
  start.tm_hour = h;
  start.tm_min = m;
  start.tm_sec = s;
  // A negative value lets mktime decide whether daylight saving time applies on that date.
  start.tm_isdst = -1;
  if (std::mktime(&start) >= proposed) return;
  std::tm next = day;
  // The day may run past the end of the month here; mktime below carries it into the next month or
  // year. Noon keeps a clock change around midnight from shifting the date.
  next.tm_mday += 1;
  next.tm_hour = 12;
  next.tm_isdst = -1;
  std::mktime(&next);
  item.SetDate(next.tm_mon + 1, next.tm_mday);
}

std::string FormatCountdown(std::time_t start, std::time_t now) {
  std::tm local{};
  localtime_r(&start, &local);
  char when[128];
  std::strftime(when, sizeof when, "%c", &local);
  // The seconds turn negative once the start time has passed.
  return vyd::Format(kCountdownFormat, when, static_cast<int>(start - now));
}

}  // namespace vyd::mainprogram
