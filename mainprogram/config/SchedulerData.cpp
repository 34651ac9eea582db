/*
 * Keeps when a scheduler item starts in a few integer fields where -1 means unset, and turns them
 * into concrete start times and into texts. Which of month, day and weekday are set decides how
 * the item repeats. NextStart is where these fields become a time_t, and the due check, the start
 * time texts and the preview lines build on it. The text readers validate while they fill the
 * fields, so after a refused text the object may hold part of the new values. CheckStart remembers
 * between calls that a start was handled, so it is meant to be called repeatedly with a reference
 * time that moves on.
 */
#include "mainprogram/config/SchedulerData.h"

#include <algorithm>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "mainprogram/config/Names.h"
#include "mainprogram/config/ProgramContext.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {

namespace {

std::time_t Now() { return platform::DefaultClock().UnixTime(); }

// localtime_r fills the caller's own struct, so no static buffer is shared between threads.
std::tm LocalTm(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// The local time of a calendar day (days beyond the month carry over) at a time of day.
std::time_t LocalAt(int year, int month0, int mday, int hour, int minute, int second) {
  std::tm tm{};
  // Years count from 1900 and months from 0, as in std::tm; callers pass tm values through or
  // subtract 1 from a month of 1 to 12.
  tm.tm_year = year;
  tm.tm_mon = month0;
  tm.tm_mday = mday;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // -1 lets mktime decide whether daylight saving time holds on that day; a fixed value could
  // shift the start by an hour.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// The separators of Ferrow's texts.
bool IsWordBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next word of the text from pos; empty at the end.
std::string_view NextWord(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsWordBlank(text[pos])) ++pos;
  const size_t start = pos;
  while (pos < text.size() && !IsWordBlank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// A number of one or two digits, all of the text.
bool TwoDigits(std::string_view text, int& value) {
  // Refusing an empty text and more than two characters keeps the value within 0 to 99, so callers
  // test only the upper bound.
  if (text.empty() || text.size() > 2) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool InRangeOrUnset(int32_t v, int min, int max) { return v == -1 || (v >= min && v <= max); }

// Indexed by SchedulerState, so the order must follow the enum; entry 4, running and next, reads
// the same as entry 0.
constexpr std::string_view kStateTexts[] = {
    "running", "scheduled", "pending", "next", "running", " <-?~>", "cancel req.", "cancelled by EP",
    "cancelled by SP", "no ack from EP!", "config missing!",
};
// Indexed by tm_wday, 0 being Sunday, whereas the plural names below are indexed by m_Weekday - 1.
constexpr std::string_view kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::string_view kDaysNames[] = {"sundays",   "mondays", "tuesdays", "wednesdays",
                                           "thursdays", "fridays", "saturdays"};

}  // namespace

void CSchedulerData::SetTime(int hour, int minute, int second) {
  m_Hour = hour;
  m_Minute = minute;
  m_Second = second;
}

void CSchedulerData::GetTime(int& hour, int& minute, int& second) const {
  hour = m_Hour;
  minute = m_Minute;
  second = m_Second;
}

// Clearing the date leaves the weekday alone, so a weekly item stays weekly.
void CSchedulerData::SetDate(int month, int day) {
  if (month < 0 || day < 0) {
    m_Month = -1;
    m_Day = -1;
    return;
  }
  m_Month = month;
  m_Day = day;
  m_Weekday = -1;
}

void CSchedulerData::GetDate(int& month, int& day) const {
  month = m_Month;
  day = m_Day;
}

// A negative weekday clears only the weekday and keeps a date that is set.
void CSchedulerData::SetWeekday(int weekday) {
  if (weekday >= 0) {
    m_Month = -1;
    m_Day = -1;
  }
  m_Weekday = weekday;
}

// The weekday is tested before the date. The result -1 means that just one of month and day is
// set, which FillFromText can produce because it reads them as separate fields.
int CSchedulerData::GetKind() const {
  const bool monthSet = m_Month >= 0, daySet = m_Day >= 0, weekdaySet = m_Weekday >= 0;
  if (!monthSet && !daySet && !weekdaySet) return 0;
  if (weekdaySet) return 1;
  if (monthSet && daySet) return 2;
  return -1;
}

void CSchedulerData::SetState(int32_t state) {
  if (m_State == kStateRunning && state == kStateNext)
    m_State = kStateRunningAndNext;
  else
    m_State = state;
}

std::string_view CSchedulerData::StateText(int32_t state) {
  // A number outside the table gives an empty text instead of reading past its end.
  if (state < 0 || state >= static_cast<int32_t>(std::size(kStateTexts))) return {};
  return kStateTexts[state];
}

std::time_t CSchedulerData::NextStart(bool timeOfDay, std::time_t reference) const {
  const std::tm r = LocalTm(reference);
  auto at = [&](int year, int month0, int mday) {
    return LocalAt(year, month0, mday, m_Hour, m_Minute, m_Second);
  };
  if (m_Month < 0 || m_Day < 0) {
    if (m_Weekday < 0) {
      // daily: today, else the next day whose start has not passed (calendar days, so the
      // start keeps its local time across a change of daylight saving time)
      std::time_t t = at(r.tm_year, r.tm_mon, r.tm_mday);
      if (timeOfDay) return t;
      // A start equal to the reference still counts as today's. With 06:00 and a reference of
      // 07:00 one step gives tomorrow 06:00. A second step is needed when unset fields pull the
      // time back: -1:-1:-1 becomes 22:58:59 of the day before, so at 23:30 tomorrow's entry is
      // already past as well.
      for (int d = 1; t < reference && d <= 2; ++d) t = at(r.tm_year, r.tm_mon, r.tm_mday + d);
      return t;
    }
    // tm_wday runs from 0 to 6, m_Weekday from 1 to 7.
    const int today = r.tm_wday + 1;
    if (m_Weekday == today) {
      std::time_t t = at(r.tm_year, r.tm_mon, r.tm_mday);
      if (timeOfDay) return t;
      // A start exactly at the reference moves on a week here, unlike in the daily case.
      if (t <= reference) t = at(r.tm_year, r.tm_mon, r.tm_mday + 7);
      return t;
    }
    // Days until the weekday, wrapped into the coming week: for Monday (2) seen from Friday (6), 2
    // - 6 = -4, plus 7 is 3 days.
    int d = m_Weekday - today;
    if (d < 0) d += 7;
    // With the flag only the time of day matters, so the reference's own date is used even if it
    // is another weekday.
    if (timeOfDay) d = 0;
    return at(r.tm_year, r.tm_mon, r.tm_mday + d);
  }
  // A dated item belongs to the reference's year, and a date already past gives a past time. The
  // turn of the year is the exception: on 31 December an item for 1 January lies in the next year,
  // and in January an item for 31 December lies in the year just ended, not eleven months ahead.
  int year = r.tm_year;
  if (m_Month == 1 && m_Day == 1 && r.tm_mon == 11 && r.tm_mday == 31) ++year;
  if (m_Month == 12 && m_Day == 31 && r.tm_mon == 0) --year;
  return at(year, m_Month - 1, m_Day);
}

void CSchedulerData::GetNextStartTime(std::time_t* start, bool timeOfDay, const std::time_t* reference) const {
  // A null start pointer makes the call do nothing; a null reference means now.
  if (start) *start = NextStart(timeOfDay, reference ? *reference : Now());
}

std::time_t CSchedulerData::GetNextStartTime(std::time_t reference, bool timeOfDay) const {
  return NextStart(timeOfDay, reference);
}

// Example for a daily start at 06:00:00 with reference 05:59:58: at 06:00:01 the result is 1 and
// the item counts as triggered, and further calls with that reference give -1. Once the reference
// has passed 06:00:00, the start is tomorrow's, the span turns negative and the mark is cleared
// for the next round.
int64_t CSchedulerData::CheckStart(std::time_t now, std::time_t reference) {
  // An item wanted as soon as possible is due at once, whatever its start time; 1 reads like a
  // start one second ago.
  if (m_Asap != 0 && m_Triggered == 0) {
    m_Triggered = 1;
    return 1;
  }
  const std::time_t start = NextStart(false, reference);
  const int64_t span = static_cast<int64_t>(now) - static_cast<int64_t>(start);
  if (m_Triggered == 0) {
    if (now >= start) m_Triggered = 1;
    return span;
  }
  if (now < start) {
    m_Triggered = 0;
    return span;
  }
  return -1;
}

// The fields go through mktime and back, so the text shows the normalised time: unset fields come
// out as 22:58:59, not as -1.
std::string CSchedulerData::GetStartTimeText() const {
  const std::tm tm = LocalTm(NextStart(true, Now()));
  return vyd::Format("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string CSchedulerData::FormatRconfigDef() {
  m_ConfigName = std::string(Trim(m_ConfigName));
  return vyd::Format("RCONFIG DEF %s %s;", m_ConfigName.c_str(), GetStartTimeText().c_str());
}

std::string CSchedulerData::FormatScedinfRec() {
  const int kind = GetKind();
  // The date field as Parse reads it: 1 to 7 for a weekday, 8 for daily and for an incomplete
  // date. The 0 of a one-time item is not written; it selects the day.month form below.
  const int code = kind == 1 ? m_Weekday : (kind == 2 ? 0 : 8);
  m_ConfigName = std::string(Trim(m_ConfigName));
  std::string text;
  if (code == 0)
    text = vyd::Format("SCEDINF REC %s %s %02d.%02d %d", m_ConfigName.c_str(), GetStartTimeText().c_str(), m_Day,
                       m_Month, static_cast<int>(m_FigFiles.size()));
  else
    text = vyd::Format("SCEDINF REC %s %s %d %d", m_ConfigName.c_str(), GetStartTimeText().c_str(), code,
                       static_cast<int>(m_FigFiles.size()));
  for (CFIGFileData& fig : m_FigFiles) {
    fig.SetName(std::string(Trim(fig.GetName())));
    text += fig.Format(10);
  }
  return text;
}

std::string CSchedulerData::FormatFrameCount() const {
  // 250 frames make one unit of the first number: 4999, the highest count FillFromText accepts,
  // gives 19:249.
  return vyd::Format("%02d:%03d", m_FrameCount / 250, m_FrameCount % 250);
}

// FillFromText finds the names by column, so the widths 16, 16 and 20 must agree with it; the
// format pads short names but does not cut long ones. Unset fields are written as -1 and read back
// as unset.
std::string CSchedulerData::FormatListLine() {
  m_ItemName = std::string(Trim(m_ItemName));
  if (m_ItemName.empty()) m_ItemName = "item";
  std::string line = vyd::Format("%-16s %-16s %02d %02d %02d %02d %02d %02d %-20s %04d %01d %d %02d ",
                                 m_ItemName.c_str(), m_ProfileName.c_str(), m_Hour, m_Minute, m_Second, m_Month,
                                 m_Day, m_Weekday, m_ConfigName.c_str(), static_cast<int>(m_FrameCount), m_Reserved,
                                 m_EndOfBroadcast, static_cast<int>(m_FigFiles.size()));
  for (const CFIGFileData& fig : m_FigFiles) line += fig.Format(8);
  return line;
}

// Reading goes on after a bad field, and the result only says whether everything was right, so the
// object is changed even when the line is refused.
bool CSchedulerData::FillFromText(const std::string& line) {
  bool ok = true;
  m_ItemName = line.substr(0, std::min<size_t>(16, line.size()));
  const int profileStart = NextTokenStart(line, 16);
  m_ProfileName = std::string(FieldAt(line, profileStart, 16));
  TokenReader in(line, profileStart < 0 ? -1 : profileStart + 16);

  // Times and dates: -1 is unset; anything else outside its range refuses the line.
  auto number = [&](int32_t& v, int min, int max) {
    // The read stands before "&& ok" so that it also runs after an earlier error; otherwise the
    // later fields would be read from the wrong place.
    ok = in.ReadDecimal(v) && ok;
    if (!InRangeOrUnset(v, min, max)) ok = false;
  };
  number(m_Hour, 0, 23);
  number(m_Minute, 0, 59);
  number(m_Second, 0, 59);
  number(m_Month, 1, 12);
  number(m_Day, 1, 31);
  number(m_Weekday, 1, 7);

  const int configStart = in.PeekStart();
  if (configStart < 0) ok = false;
  m_ConfigName = std::string(TrimRight(FieldAt(line, configStart, 20)));
  // Skips the whole 20-character column, padding included, so the next number is read from behind
  // the name.
  in.SetPosition(configStart < 0 ? -1 : configStart + 20);

  int32_t v = 0;
  ok = in.ReadDecimal(v) && ok;
  // The range is tested before the value is narrowed to 16 bits, where a large number would wrap
  // into a plausible one.
  if (v < 0 || v > 4999) {
    ok = false;
    v = 0;
  }
  m_FrameCount = static_cast<uint16_t>(v);
  ok = in.ReadDecimal(m_Reserved) && ok;
  // An end of broadcast flag that cannot be read counts as 0 and does not refuse the line.
  if (!in.ReadDecimal(m_EndOfBroadcast)) m_EndOfBroadcast = 0;
  int32_t count = 0;
  ok = in.ReadDecimal(count) && ok;
  if (count < 0) ok = false;

  m_FigFiles.clear();
  int pos = in.Position();
  for (int32_t i = 0; i < count; ++i) {
    CFIGFileData fig;
    if (pos < 0 || !fig.ReadScheduleEntry(line, pos)) {
      // fewer entries than the count says
      ok = false;
      break;
    }
    m_FigFiles.push_back(fig);
  }

  // These values are not part of the line, so a loaded item starts out pending with the flags off.
  m_State = kStatePending;
  m_UseStoredMci = 0;
  m_CurrentFolder = 0;
  m_Asap = 0;
  return ok;
}

// Starts from a fresh object, so ids, profile name and the triggered mark are lost too, even when
// the text is refused.
bool CSchedulerData::Parse(const std::string& text, bool allowNow) {
  *this = CSchedulerData();
  size_t pos = 0;
  const std::string_view name = NextWord(text, pos);
  const std::string_view time = NextWord(text, pos);
  const std::string_view date = NextWord(text, pos);
  const std::string_view countWord = NextWord(text, pos);
  while (pos < text.size() && IsWordBlank(text[pos])) ++pos;
  const std::string rest(Trim(std::string_view(text).substr(std::min(pos, text.size()))));
  // The words are taken in order, so a missing time, date or count also leaves the rest empty and
  // is caught here.
  if (name.empty() || rest.empty()) return false;

  int h = 0, m = 0, s = 0;
  const size_t c1 = time.find(':');
  // Without a first colon the second search is skipped, because npos + 1 would wrap to 0. For
  // "6:05:00" the colons are at 1 and 4, which gives the parts "6", "05" and "00".
  const size_t c2 = c1 == std::string_view::npos ? c1 : time.find(':', c1 + 1);
  if (c2 == std::string_view::npos || !TwoDigits(time.substr(0, c1), h) ||
      !TwoDigits(time.substr(c1 + 1, c2 - c1 - 1), m) || !TwoDigits(time.substr(c2 + 1), s))
    return false;
  if (h > 23 || m > 59 || s > 59) return false;
  auto count = ScanDecimalField(countWord);
  if (!count || *count < 0) return false;

  // The record's time is in UTC, while NextStart works with local fields, so it is shifted before
  // it is stored.
  AddLocalTimeOffset(h, m, s);
  SetTime(h, m, s);
  m_Month = m_Day = m_Weekday = -1;
  m_FrameCount = 0;
  m_Reserved = 0;
  m_EndOfBroadcast = 0;
  m_UseStoredMci = 0;
  m_CurrentFolder = 0;
  m_State = kStatePending;

  // "%02d.%02d": day and month of a one-time item, or one number: 1..7 a weekday, 8
  // daily, 0 now
  const size_t dot = date.find('.');
  const auto first = ScanDecimalField(dot == std::string_view::npos ? date : date.substr(0, dot));
  const auto second =
      dot == std::string_view::npos ? std::optional<int32_t>() : ScanDecimalField(date.substr(dot + 1));
  if (!first) return false;
  if (second) {
    // The text has the day first, SetDate takes the month first: "24.12" becomes SetDate(12, 24).
    if (*first < 1 || *first > 31 || *second < 1 || *second > 12) return false;
    SetDate(*second, *first);
  } else if (*first >= 1 && *first <= 7) {
    SetWeekday(*first);
  } else if (*first == 0) {
    if (!allowNow) return false;
    const int minMciTime = ProgramProfile().GetProfileInt("Scheduler", "MinMciTime", 60);
    // Replaces the received time by a one-time start 5 seconds plus MinMciTime from now. Time and
    // date come from the same moment, so midnight is handled: with 60, 23:59:30 on 31 December
    // becomes 00:00:35 on 1 January, which NextStart places in the new year.
    const std::tm at = LocalTm(Now() + 5 + minMciTime);
    SetTime(at.tm_hour, at.tm_min, at.tm_sec);
    // SetDate also makes the item a one-time one, so it does not repeat daily at that time.
    SetDate(at.tm_mon + 1, at.tm_mday);
  } else if (*first != 8) {
    // The remaining number, 8, needs no step: month, day and weekday are still unset, which means
    // daily.
    return false;
  }

  m_ItemName = std::string(name);
  m_ConfigName = std::string(name);
  int p = 0;
  for (int32_t i = 0; i < *count; ++i) {
    CFIGFileData fig;
    if (!fig.ReadNameToken(rest, p)) return false;  // fewer names than the count says
    m_FigFiles.push_back(fig);
  }
  return true;
}

bool CSchedulerData::SetFromTriggerText(const std::string& text, const std::string& defaultProfile) {
  const std::string t(Trim(text));
  std::string_view rest = t;
  const size_t bar = t.find('|');
  if (bar != std::string::npos && bar > 0) {
    m_ProfileName = std::string(Trim(std::string_view(t).substr(0, bar)));
    rest = std::string_view(t).substr(bar + 1);
  } else {
    m_ProfileName = defaultProfile;
  }
  size_t start = 0;
  while (start < rest.size() && rest[start] == ' ') ++start;
  size_t end = rest.find(' ', start);
  // Without a blank the whole rest is the configuration name and the FIG list stays empty.
  if (end == std::string_view::npos) end = rest.size();
  m_ConfigName = std::string(Trim(rest.substr(start, end - start)));
  m_ItemName = m_ConfigName;
  const std::string figs(Trim(rest.substr(end)));
  m_FigFiles.clear();
  int pos = 0;
  CFIGFileData fig;
  while (fig.ReadNameToken(figs, pos)) m_FigFiles.push_back(fig);
  // The members are already overwritten when this reports a missing name.
  return !m_ConfigName.empty() && !m_ProfileName.empty();
}

// The preview shows the computed next start, so even a daily item gets a date and weekday;
// otherwise the stored fields are shown and unset dates stay blank.
std::vector<ListLine> CSchedulerData::Draw(int index, const ColumnWidths& widths, bool preview,
                                           std::time_t reference, const TextWidth& width) const {
  std::array<std::string, 6> columns;
  columns[0] = m_ConfigName;
  if (preview) {
    const std::tm t = LocalTm(NextStart(false, reference));
    columns[1] = vyd::Format("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    columns[2] = vyd::Format("%02d.%02d", t.tm_mday, t.tm_mon + 1);
    columns[3] = t.tm_wday >= 0 && t.tm_wday <= 6 ? std::string(kDayNames[t.tm_wday]) : std::string("???");
    const int kind = GetKind();
    columns[5] = kind == 2 ? "once" : kind == 1 ? "weekly" : kind == 0 ? "daily" : "";
  } else {
    columns[1] = vyd::Format("%02d:%02d:%02d", m_Hour, m_Minute, m_Second);
    if (m_Month >= 0 && m_Day >= 0) columns[2] = vyd::Format("%02d.%02d", m_Day, m_Month);
    if (m_Weekday >= 1 && m_Weekday <= 7)
      columns[3] = std::string(kDaysNames[m_Weekday - 1]);
    else if (m_Weekday >= 0)
      columns[3] = "Fehler!";
    columns[5] = std::string(StateText(m_State));
  }
  if (!m_FigFiles.empty()) columns[4] = m_FigFiles.front().GetName();

  // Cuts a column to its limit: one character less at a time, the last one a '~'.
  auto fit = [&](std::string text, size_t column) {
    const int limit = widths[column];
    // A limit of 0 or a missing width function leaves the text uncut.
    if (limit <= 0 || !width) return text;
    // "Config" becomes "Conf~", then "Con~", until it fits; at least one character remains, even
    // if that is still too wide.
    while (text.size() > 1 && width(text) > limit) {
      text.pop_back();
      text.back() = '~';
    }
    return text;
  };

  std::vector<ListLine> lines;
  std::string text = fit(columns[0], 0);
  // The leading blank is part of the measured text, so it counts towards the column's limit.
  for (size_t i = 1; i < columns.size(); ++i) text += "\t" + fit(" " + columns[i], i);
  lines.push_back({text, static_cast<uint32_t>(index) & 0xFFFFu});
  // The first FIG file already stands in column 4 of the main line, so this starts at 1; four tabs
  // lead to the same column. For item 3 the second file's item data is 65536 + 3 = 65539.
  for (size_t f = 1; f < m_FigFiles.size(); ++f)
    lines.push_back({"\t\t\t\t" + fit(" " + m_FigFiles[f].GetName(), 4),
                     static_cast<uint32_t>(f) * 65536u + (static_cast<uint32_t>(index) & 0xFFFFu)});
  return lines;
}

}  // namespace vyd::mainprogram
