/*
 * Reads the files that the station and its two simulated partners write, and writes a
 * configuration and a scheduler list for it, all relative to the station folder. The readers turn
 * text or archive bytes into plain records that callers search by the beginning of a message and
 * by time. The logs hold a time of day without a date, so the comparisons with a wall-clock moment
 * go through one function that picks the nearest day. Text is written through one helper that
 * replaces the target by a rename. Nothing is cached: each call reads its file again.
 */
#include "tools/station-check/StationFiles.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/AppProfile.h"
#include "platform/Archive.h"
#include "platform/Folders.h"

namespace vyd::stationcheck {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDayUs = 86400LL * 1000000;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Takes LF and CR LF endings alike. A line break at the end of the text adds no empty line, while
// empty lines inside are kept and so keep line numbers right.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// rfind from position 0 tests the beginning without searching the rest; an empty start matches any
// text.
bool StartsWith(const std::string& s, const std::string& start) { return s.rfind(start, 0) == 0; }

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// "%H:%M:%S.frac" as microseconds since midnight, or -1.
int64_t ParseTimeOfDay(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char frac[16] = {};
  // The fraction needs at least one digit, otherwise fewer than four fields are read and the time
  // counts as unreadable.
  if (std::sscanf(text.c_str(), "%d:%d:%d.%15[0-9]", &h, &m, &s, frac) != 4) return -1;
  std::string digits(frac);
  // Brings the fraction to exactly six digits, filled or cut on the right: "118" becomes 118000
  // us. So "10:04:50.118" is 36290 s and 118000 us, that is 36290118000.
  digits.resize(6, '0');
  return ((static_cast<int64_t>(h) * 60 + m) * 60 + s) * 1000000 + std::stoll(digits);
}

// Writes a temporary file beside the target and renames it over the target, so a program that
// reads meanwhile finds the old file or the new one, not a half-written one. The error text may be
// left out with a null pointer.
bool WriteCrLf(const fs::path& file, const std::vector<std::string>& lines, std::string* error) {
  std::error_code ec;
  // A failure here is not reported by itself: the stream below then cannot open, and its check
  // returns the error.
  fs::create_directories(file.parent_path(), ec);
  const fs::path temporary = file.string() + ".new";
  {
    // The inner block closes the stream, which writes out its buffer, before the file is renamed.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    if (!out) {
      if (error) *error = "cannot write " + temporary.string();
      return false;
    }
  }
  fs::rename(temporary, file, ec);
  if (ec) {
    if (error) *error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

// A missing file and an empty one both give an empty text, so callers that must tell them apart
// look for the file first.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path OutputFolder() { return platform::StationFolder() / "output"; }

// Compares without regard to case, because Linux tells "IDMAP.BIN" from "idmap.bin". It looks at
// the entries of the station folder itself, not into subfolders, and returns the name as it is
// spelled on disk.
std::optional<fs::path> FindInStation(const std::string& name) {
  std::error_code ec;
  const std::string wanted = Lower(name);
  for (fs::directory_iterator it(platform::StationFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (Lower(it->path().filename().string()) == wanted) return it->path();
  return std::nullopt;
}

std::string LogText() {
  std::string all;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(platform::StationFolder() / "Logfiles", ec), end; !ec && it != end;
       it.increment(ec))
    files.push_back(it->path());
  // A directory is listed in no fixed order; sorting by name makes the joined text the same on
  // each call.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) all += ReadAll(f);
  return all;
}

int64_t WallClockUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Gives local time with microseconds; DayDifferenceUs takes its time of day from the same local
// conversion.
std::string TimeOfDay(int64_t unixUs) {
  const std::time_t seconds = static_cast<std::time_t>(unixUs / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%06d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(unixUs % 1000000));
  return text;
}

// The signed distance from the moment unixUs to a time of day, taken on the nearest day: above -12
// hours and up to +12 hours. This keeps times right across midnight: 00:00:01 against 23:59:59 is
// first -86398 s, and a day added makes it 2 s.
int64_t DayDifferenceUs(int64_t timeOfDayUs, int64_t unixUs) {
  const std::time_t seconds = static_cast<std::time_t>(unixUs / 1000000);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t other = ((static_cast<int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000000 +
                        unixUs % 1000000;
  int64_t d = (timeOfDayUs - other) % kDayUs;
  if (d > kDayUs / 2) d -= kDayUs;
  if (d <= -kDayUs / 2) d += kDayUs;
  return d;
}

// A line counts as later for up to 12 hours after the moment; beyond that it falls on the earlier
// side, as the times carry no date. The moment is first cut to the precision of the log: with 1000
// us, a moment at .118700 becomes .118000, so a line logged as .118 still counts. The precision
// must not be 0, and a time of -1 (unreadable) never counts.
bool AtOrAfter(int64_t timeOfDayUs, int64_t unixUs, int64_t precisionUs) {
  if (timeOfDayUs < 0) return false;
  return DayDifferenceUs(timeOfDayUs, unixUs - unixUs % precisionUs) >= 0;
}

std::vector<LogLine> LogLines() {
  std::vector<LogLine> out;
  for (const std::string& line : Lines(LogText())) {
    LogLine l;
    int h = 0, m = 0, s = 0, ms = 0, used = 0;
    // The length of 12 asks for the full "HH:MM:SS:mmm"; "9:04:50:118" also yields four numbers
    // but ends at 11 and is kept as plain text. %n is not counted in the result of sscanf.
    if (std::sscanf(line.c_str(), "%2d:%2d:%2d:%3d%n", &h, &m, &s, &ms, &used) == 4 && used == 12) {
      l.timeOfDayUs = ((static_cast<int64_t>(h) * 60 + m) * 60 + s) * 1000000 + static_cast<int64_t>(ms) * 1000;
      l.text = Trimmed(line.substr(12));
    } else {
      // A line without a time is kept whole and in its place, so following lines of a longer entry
      // are not lost.
      l.text = line;
    }
    out.push_back(std::move(l));
  }
  return out;
}

std::vector<EmulatorLine> EmulatorRecord::On(const std::string& port) const {
  std::vector<EmulatorLine> out;
  for (const EmulatorLine& l : lines)
    if (l.port == port) out.push_back(l);
  return out;
}

// Returns the earliest line in the order of the file, whether the device took it or not. The data
// are compared as text from their beginning, so they must be written with single blanks as the
// reader joins them.
std::optional<EmulatorLine> EmulatorRecord::First(const std::string& port, const std::string& data) const {
  for (const EmulatorLine& l : lines)
    if (l.port == port && StartsWith(l.data, data)) return l;
  return std::nullopt;
}

// Unlike First, this passes over lines that the device did not take, so a later repetition can
// still make it true.
bool EmulatorRecord::Delivered(const std::string& port, const std::string& data) const {
  for (const EmulatorLine& l : lines)
    if (l.port == port && l.taken && StartsWith(l.data, data)) return true;
  return false;
}

EmulatorRecord ReadEmulatorRecord() {
  EmulatorRecord record;
  for (const std::string& line : Lines(ReadAll(OutputFolder() / "korva-emulator.txt"))) {
    // A line with '=' and no arrow declares a port; the text before '=' is its name. The arrow is
    // excluded because a telegram line may hold '=' too.
    if (StartsWith(line, "COM") && line.find('=') != std::string::npos && line.find(" < ") == std::string::npos) {
      record.ports.push_back(line.substr(0, line.find('=')));
      continue;
    }
    const size_t arrow = line.find(" < ");
    const size_t open = line.find("  (");
    // A telegram line needs the arrow and, after it, the two blanks and parenthesis that open the
    // remark; a line that is still being written may lack them and is passed over.
    if (!StartsWith(line, "COM") || arrow == std::string::npos || open == std::string::npos || open < arrow) continue;
    EmulatorLine l;
    l.port = line.substr(0, arrow);
    std::istringstream words(line.substr(arrow + 3, open - arrow - 3));
    for (std::string w; words >> w;) l.bytes.push_back(w);
    // The data begin at the sixth word; the five before it stay in bytes alone. A telegram of
    // seven words thus has the last two, with one blank between, as its data.
    for (size_t i = 5; i < l.bytes.size(); ++i) l.data += (l.data.empty() ? "" : " ") + l.bytes[i];
    const size_t close = line.find(')', open);
    // Skips the two blanks and the parenthesis; when the closing one is missing, the rest of the
    // line is taken.
    const std::string inside = line.substr(open + 3, close == std::string::npos ? std::string::npos : close - open - 3);
    // The action is the remark up to its first comma, or the whole remark when there is none.
    l.action = inside.substr(0, inside.find(','));
    l.injected = inside.find("a fault of the line") != std::string::npos;
    // A lost acknowledgement still means that the device accepted the telegram; what failed was
    // the answer on its way back.
    l.taken = l.action == "acknowledged" || l.action == "acknowledgement lost";
    const size_t at = line.find(") at ", open);
    if (at != std::string::npos) {
      l.timeText = line.substr(at + 5);
      l.timeOfDayUs = ParseTimeOfDay(l.timeText);
    }
    record.lines.push_back(std::move(l));
  }
  return record;
}

std::vector<std::string> SimulatorProfile() {
  std::vector<std::string> out;
  const std::optional<fs::path> file = FindInStation("tovaly.ini");
  if (!file) return out;
  bool inProfile = false;
  for (const std::string& line : Lines(ReadAll(*file))) {
    // Each section head switches the state, so RES lines of other sections are left out.
    if (!line.empty() && line[0] == '[') inProfile = line == "[Provider Profile]";
    if (inProfile && StartsWith(line, "RES") && line.find('=') != std::string::npos)
      out.push_back(line.substr(line.find('=') + 1));
  }
  return out;
}

// Reads a list of blocks, each an "SPP name" line, a line "{" and the lines up to "}". On an error
// it returns false, and the profiles read before the error stay in the list, so callers must look
// at the result first.
bool ReadProfileDatabase(std::vector<ProfileRecord>* profiles, std::string* error) {
  profiles->clear();
  const std::optional<fs::path> file = FindInStation("kestrin.sdb");
  if (!file) {
    if (error) *error = "no kestrin.sdb";
    return false;
  }
  const std::vector<std::string> lines = Lines(ReadAll(*file));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trimmed(lines[i]).empty()) continue;
    if (!StartsWith(lines[i], "SPP ")) {
      if (error) *error = "kestrin.sdb: line " + std::to_string(i + 1) + " is no profile head: " + lines[i];
      return false;
    }
    ProfileRecord p;
    p.name = FirstWordAfter(lines[i], "SPP ");
    p.text = lines[i] + "\n";
    // The brace must stand on the very next line; not even an empty line may come between.
    if (i + 1 >= lines.size() || Trimmed(lines[i + 1]) != "{") {
      if (error) *error = "kestrin.sdb: the profile " + p.name + " has no block";
      return false;
    }
    // Starts at the opening brace so that it becomes part of the text. The first line with "}"
    // alone ends the block, so blocks cannot be nested.
    size_t j = i + 1;
    for (; j < lines.size() && Trimmed(lines[j]) != "}"; ++j) p.text += lines[j] + "\n";
    if (j >= lines.size()) {
      if (error) *error = "kestrin.sdb: the block of " + p.name + " does not end";
      return false;
    }
    p.text += "}\n";
    profiles->push_back(std::move(p));
    // Goes on from the closing brace; the loop's own step then moves past it.
    i = j;
  }
  return true;
}

// Takes the last profile in the file as the newest. If the database does not read whole, there is
// no result, even when earlier profiles were readable.
std::optional<ProfileRecord> NewestProfile() {
  std::vector<ProfileRecord> profiles;
  if (!ReadProfileDatabase(&profiles, nullptr) || profiles.empty()) return std::nullopt;
  return profiles.back();
}

bool SimulatorLog::Got(const std::string& start) const {
  return std::any_of(received.begin(), received.end(), [&](const std::string& m) { return StartsWith(m, start); });
}

bool SimulatorLog::Sent(const std::string& start) const {
  return std::any_of(sent.begin(), sent.end(), [&](const std::string& m) { return StartsWith(m, start); });
}

namespace {
// The messages and their times are parallel lists. The precision is 1000 us because the
// simulator's log writes milliseconds; a message with an unreadable time never matches.
bool AnySince(const std::vector<std::string>& messages, const std::vector<int64_t>& at, const std::string& start,
              int64_t unixUs) {
  for (size_t i = 0; i < messages.size() && i < at.size(); ++i)
    if (StartsWith(messages[i], start) && AtOrAfter(at[i], unixUs, 1000)) return true;
  return false;
}
}  // namespace

bool SimulatorLog::GotSince(const std::string& start, int64_t unixUs) const {
  return AnySince(received, receivedAt, start, unixUs);
}

bool SimulatorLog::SentSince(const std::string& start, int64_t unixUs) const {
  return AnySince(sent, sentAt, start, unixUs);
}

// Searches the whole log, earlier starts included, and returns the last complete definition, its
// lines joined with line breaks. StoredConfigurationSince limits the search by time.
std::optional<std::string> SimulatorLog::StoredConfiguration(const std::string& name) const {
  std::optional<std::string> found;
  for (size_t i = 0; i < received.size(); ++i) {
    if (!StartsWith(received[i], "CONFDEF DEF ")) continue;
    const std::string stored = FirstWordAfter(received[i], "CONFDEF DEF ");
    // Compares the end of the stored name, so that something written in front of it does not
    // matter: "abcDay1" matches "Day1".
    if (stored.size() < name.size() || stored.compare(stored.size() - name.size(), name.size(), name) != 0) continue;
    std::string block;
    size_t j = i;
    for (; j < received.size(); ++j) {
      block += received[j] + "\n";
      if (StartsWith(received[j], "CONFDEF END")) break;
    }
    if (j < received.size()) found = block;  // only whole blocks
  }
  return found;
}

namespace {
// The last whole block received at or after the time whose first message begins with
// head + a name ending in the name, up to the message that begins with end.
std::vector<std::string> BlockSince(const SimulatorLog& log, const std::string& head, const std::string& end,
                                    const std::string& name, int64_t unixUs) {
  // Each later complete block replaces the one before, while one without its end leaves the
  // earlier result in place. An empty list means that no block was found.
  std::vector<std::string> found;
  for (size_t i = 0; i < log.received.size(); ++i) {
    if (!StartsWith(log.received[i], head)) continue;
    // The time of the first message decides for the whole block; the messages after it are not
    // checked.
    if (i >= log.receivedAt.size() || log.receivedAt[i] < 0 || !AtOrAfter(log.receivedAt[i], unixUs, 1000)) continue;
    const std::string stored = FirstWordAfter(log.received[i], head);
    if (stored.size() < name.size() || stored.compare(stored.size() - name.size(), name.size(), name) != 0) continue;
    std::vector<std::string> block;
    size_t j = i;
    for (; j < log.received.size(); ++j) {
      block.push_back(log.received[j]);
      if (StartsWith(log.received[j], end)) break;
    }
    if (j < log.received.size()) found = block;
  }
  return found;
}
}  // namespace

std::vector<std::string> SimulatorLog::StoredConfigurationSince(const std::string& name, int64_t unixUs) const {
  return BlockSince(*this, "CONFDEF DEF ", "CONFDEF END", name, unixUs);
}

std::vector<std::string> SimulatorLog::StoredFigFileSince(const std::string& name, int64_t unixUs) const {
  return BlockSince(*this, "FIGFILE DEF ", "FIGFILE END", name, unixUs);
}

// The arrows are seen from the simulator: "->" is what it received and "<-" what it sent. Each
// message is stored together with its time, even an unreadable one (-1), so that the lists keep
// the same length.
SimulatorLog ReadSimulatorLog() {
  SimulatorLog log;
  for (const std::string& line : Lines(ReadAll(OutputFolder() / "tovaly.txt"))) {
    // "10:04:50.118 -> CONFDEF DEF ..."
    const size_t blank = line.find(' ');
    // In "10:04:50.118 -> CONFDEF DEF" the blank is at 12, the arrow with its own blank takes 13
    // to 15 and the message begins at 16. A shorter line has no room for these.
    if (blank == std::string::npos || line.size() < blank + 4) continue;
    const std::string direction = line.substr(blank + 1, 3);
    const std::string message = line.substr(blank + 4);
    const int64_t at = ParseTimeOfDay(line.substr(0, blank));
    if (direction == "-> ") {
      log.received.push_back(message);
      log.receivedAt.push_back(at);
    } else if (direction == "<- ") {
      log.sent.push_back(message);
      log.sentAt.push_back(at);
    }
  }
  return log;
}

// Finds the first place of the head anywhere in the text, not just at the beginning, and reads up
// to a blank, a semicolon or the line end: "CONFDEF DEF Day1 2 2 2 2 0;" gives "Day1". A missing
// head gives an empty word.
std::string FirstWordAfter(const std::string& text, const std::string& head) {
  const size_t at = text.find(head);
  if (at == std::string::npos) return {};
  const size_t start = at + head.size();
  const size_t end = text.find_first_of(" ;\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool WriteConfigurationFile(const std::string& profile, const std::string& name, std::string* error) {
  // The profile becomes a folder name below the station folder, so a separator, "." or ".." would
  // put the file somewhere else.
  if (profile.empty() || profile.find_first_of("/\\") != std::string::npos || profile == "." || profile == "..") {
    if (error) *error = "no usable profile name \"" + profile + "\"";
    return false;
  }
  // The streams in the file form: name, stream id, external stream id, type (0 DAB
  // audio), type extension, rate (bytes per 24 ms: 384 for 128 kbit/s), BPSmax, BPSave,
  // virtual, coding mode (3 stereo), encoder address, LSF, external, DAB+.
  // The labels as the configuration editor writes them: SId, the 16 characters in hex,
  // the short-label mask, 'S' for a service label, 'P', the label text.
  const std::vector<std::string> lines = {
      "",
      "",
      "[SPP]",
      profile,
      "",
      "[STREAM]",
      "Radio_One        001 FFFF 0 0 00000180 00000000 00000000 00 03 21 0 0 0",
      "Radio_Two        002 FFFF 0 0 00000180 00000000 00000000 00 03 22 0 0 0",
      "",
      "[LABEL]",
      "0000D101 526164696F204F6E6520202020202020 F800 S P Radio One",
      "0000D102 526164696F2054776F20202020202020 F800 S P Radio Two",
      "",
      "[MCI]",
      "CONFDEF DEF " + name + " 2 2 2 2 0;",
      "SUBCHAN DEF 1 L 0 2 96;",
      "SUBCHAN DEF 2 L 0 2 96;",
      "USESTRM DEF 1 SUB 1;",
      "USESTRM DEF 2 SUB 2;",
      "CMPNENT DEF 1 A 1 1 0 N;",
      "CMPNENT DEF 2 A 2 2 0 N;",
      "SERVICE DEF D101 0 0 1 0 1;",
      "SERVICE DEF D102 0 0 1 0 2;",
      "CONFDEF END;",
      "",
      "[FIGConfigData]",
      "",
      "",
      "[SPPContent]",
      "?",
      "",
      "",
      "[SystemInfo]",
  };
  return WriteCrLf(platform::StationFolder() / profile / (name + ".MKC"), lines, error);
}

// Replaces the whole scheduler list with the given items; an empty list of items leaves an empty
// file.
bool WriteSchedule(const std::string& profile, const std::vector<ScheduleItem>& items, std::string* error) {
  std::string file = platform::AppProfile("Mavrok").GetProfileString("Scheduler", "SclFile", "");
  // a relative name is of the station folder, where every program works
  if (!file.empty() && fs::path(file).is_relative()) file = (platform::StationFolder() / file).string();
  if (file.empty()) {
    if (error) *error = "the station has no scheduler list (Scheduler/SclFile)";
    return false;
  }
  std::vector<std::string> lines;
  for (const ScheduleItem& item : items) {
    const std::time_t when = static_cast<std::time_t>(item.unixSeconds);
    std::tm local{};
    localtime_r(&when, &local);
    // item name, profile, hour, minute, second, month, day, weekday (-1: once, on the
    // date), configuration, frame count, reserved, End Of Broadcast, FIG file count
    char line[256];
    // The time is local, and tm_mon counts from 0, hence the 1 added. 5 March, 14:30:00 gives "14
    // 30 00 03 05 -1". The widths pad short names but do not cut long ones.
    std::snprintf(line, sizeof line, "%-16s %-16s %02d %02d %02d %02d %02d %02d %-20s %04d %01d %d %02d ",
                  item.configuration.c_str(), profile.c_str(), local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_mon + 1, local.tm_mday, -1, item.configuration.c_str(), 0, 0, 0, 0);
    lines.push_back(line);
  }
  return WriteCrLf(file, lines, error);
}

CurrentFile ReadCurrentFile() {
  CurrentFile current;
  const std::optional<fs::path> file = FindInStation("current.mkc");
  if (!file) return current;
  const std::vector<std::string> lines = Lines(ReadAll(*file));
  // The name ends at the first '!'; without one the whole first line is the name.
  if (!lines.empty()) current.name = lines[0].substr(0, lines[0].find('!'));
  bool inMci = false;
  for (const std::string& l : lines) {
    if (!l.empty() && l[0] == '[') {
      // The section heads themselves are not copied, so mci holds just the lines below "[MCI]".
      inMci = l == "[MCI]";
      continue;
    }
    if (inMci) current.mci += l + "\n";
  }
  return current;
}

ConfigurationContent ReadConfigurationContent(const fs::path& file) {
  ConfigurationContent c;
  const std::string text = ReadAll(file);
  // An empty text covers a missing file too; read is then not set, which tells it apart from a
  // file with no entries.
  if (text.empty()) return c;
  c.read = true;
  std::string section;
  bool first = true;
  for (std::string l : Lines(text)) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    if (first) {
      // The first line is the name even when it is empty, so it is handled before empty lines are
      // dropped.
      c.name = l.substr(0, l.find('!'));
      first = false;
      continue;
    }
    if (l.empty()) continue;
    if (l[0] == '[') {
      section = l;
      continue;
    }
    // Lines of other sections are dropped. As trailing blanks and empty lines are gone too, two
    // files that differ in these alone compare as equal.
    if (section == "[STREAM]") c.streams.push_back(l);
    else if (section == "[MCI]") c.mci.push_back(l);
    else if (section == "[FIGFILE]" && StartsWith(l, "FIGFILE ")) c.figRecords.push_back(l);
  }
  return c;
}

std::string ConfigurationContent::DifferenceTo(const ConfigurationContent& other) const {
  const auto compare = [](const char* what, const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a == b) return std::string();
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string x = i < a.size() ? a[i] : "(none)", y = i < b.size() ? b[i] : "(none)";
      if (x != y) return std::string(what) + " line " + std::to_string(i + 1) + ": \"" + x + "\" against \"" + y + "\"";
    }
    return std::string(what) + " differ";
  };
  for (const std::string& d : {compare("streams", streams, other.streams), compare("MCI", mci, other.mci),
                               compare("FIG file records", figRecords, other.figRecords)})
    if (!d.empty()) return d;
  return {};
}

// Reads the archive field by field in its stored order; values that are not wanted are still read,
// because that moves the reader to the next field. On an error the names read so far stay in the
// list.
bool ReadStoredMapNames(const std::string& file, bool withSpareAndFigFiles, std::vector<std::string>* names,
                        std::string* error) {
  names->clear();
  const std::optional<fs::path> path = FindInStation(file);
  if (!path) {
    if (error) *error = "no " + file;
    return false;
  }
  const std::string bytes = ReadAll(*path);
  try {
    platform::ArchiveReader in(bytes);
    if (in.ReadI32() != 1) throw platform::ArchiveError("not version 1");
    in.ReadI32();  // capacity
    const int32_t count = in.ReadI32();
    // Bounds the count before the loop, so that damaged bytes do not start a huge number of reads.
    if (count < 0 || count > 1000) throw platform::ArchiveError("a count of " + std::to_string(count));
    for (int32_t i = 0; i < count; ++i) {
      if (in.ReadI32() != 1) throw platform::ArchiveError("an entry not of version 1");
      // The flag tells which of two entry forms the file has: with it, a string stands before the
      // name and a list of strings after the activation time. The wrong form puts the reader out
      // of step.
      if (withSpareAndFigFiles) in.ReadString();
      names->push_back(in.ReadString());
      in.ReadU32();  // activation time
      if (withSpareAndFigFiles) in.ReadStringList();
    }
    // Bytes left over mean that the fields were not where they were expected, so the file is
    // refused although each read succeeded.
    if (!in.AtEnd()) throw platform::ArchiveError("bytes after the last entry");
  } catch (const std::exception& e) {
    if (error) *error = file + " does not read whole: " + e.what();
    return false;
  }
  return true;
}

bool ReadProfileIds(std::vector<ProfileId>* ids, std::string* error) {
  ids->clear();
  const std::optional<fs::path> path = FindInStation("IDMAP.BIN");
  if (!path) {
    if (error) *error = "no IDMAP.BIN";
    return false;
  }
  try {
    const std::string bytes = ReadAll(*path);
    platform::ArchiveReader in(bytes);
    // This file begins with the count, without a version number; being unsigned, the count needs
    // just an upper bound.
    const uint32_t count = in.ReadU32();
    if (count > 16) throw platform::ArchiveError("a count of " + std::to_string(count));
    for (uint32_t i = 0; i < count; ++i) {
      ProfileId p;
      p.id = in.ReadU16();
      p.profile = in.ReadString();
      ids->push_back(std::move(p));
    }
    if (!in.AtEnd()) throw platform::ArchiveError("bytes after the last profile");
  } catch (const std::exception& e) {
    if (error) *error = std::string("IDMAP.BIN does not read whole: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace vyd::stationcheck
