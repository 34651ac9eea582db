/*
 * Appends time-stamped records to one text file per local day and keeps the switch that governs
 * them. Init, SwitchOn and SwitchOff all go through Switch, which tries to open the day's file and
 * sets m_On from the outcome. Write checks m_On, opens the file for the present time, cuts its
 * text into lines, passes the non-empty ones to WriteString and closes the file again. Init sets
 * m_Key, so it has to run before a switch whose state is to be stored under that key. The lock is
 * recursive because Init calls Switch while holding it.
 */
#include "mainprogram/links/ProtocolFile.h"

#include "common/Format.h"
#include "common/TextFile.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {

namespace {

constexpr std::string_view kSection = "ProtocolFiles";

std::tm LocalTm(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// A column of the viewer's fixed layout: short texts are padded to their width.
std::string Column(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace

CProtocolFile::CProtocolFile(IProgramProfile* profile, platform::Clock* clock, std::filesystem::path folder)
    : m_Profile(profile), m_Clock(clock), m_Folder(std::move(folder)) {}

CProtocolFile::~CProtocolFile() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  Close();
}

std::filesystem::path CProtocolFile::Folder() const {
  return m_Folder.empty() ? std::filesystem::path(ProgramFolder()) : m_Folder;
}

std::filesystem::path CProtocolFile::PathOf(std::time_t t) const {
  const std::tm tm = LocalTm(t);
  char day[16] = {};
  std::strftime(day, sizeof day, "%y_%m_%d", &tm);
  return Folder() / "Logfiles" / (std::string(day) + ".txt");
}

bool CProtocolFile::OpenDay(std::time_t now) {
  // Switch leaves the file open and the next Write comes here again, so the old handle is closed
  // first; otherwise it would leak.
  Close();
  const std::filesystem::path path = PathOf(now);
  std::error_code ec;
  // The error code is not looked at, since a folder that could not be made shows up as a failed
  // fopen below.
  std::filesystem::create_directories(path.parent_path(), ec);
  m_File = std::fopen(path.c_str(), "ab");
  if (!m_File) return false;
  m_OpenedAt = now;
  return true;
}

void CProtocolFile::Close() {
  if (m_File) std::fclose(m_File);
  m_File = nullptr;
}

void CProtocolFile::Init(const std::string& key) {
  IProgramProfile& profile = m_Profile ? *m_Profile : ProgramProfile();
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  m_Key = key;
  // While this is set, Switch leaves the settings alone, so a file that cannot be opened at
  // start-up does not erase the stored wish to have the protocol on.
  m_Loading = 1;
  m_Name = profile.GetProfileString(kSection, key + "Name", key);
  bool on = profile.GetProfileInt(kSection, key, 0) != 0;
  Switch(on);
  // The opening was only a trial: it creates the file and proves it writable, and each Write opens
  // it anew.
  if (on) Close();
  m_Loading = 0;
}

void CProtocolFile::Switch(bool& on) {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (on) {
    platform::Clock& clock = m_Clock ? *m_Clock : platform::DefaultClock();
    if (!OpenDay(clock.UnixTime())) on = false;
  } else {
    Close();
  }
  m_On.store(on);
  if (!m_Loading) {
    IProgramProfile& profile = m_Profile ? *m_Profile : ProgramProfile();
    profile.WriteProfileInt(kSection, m_Key, on ? 1 : 0);
  }
}

void CProtocolFile::SwitchOn() {
  bool on = true;
  Switch(on);
}

void CProtocolFile::SwitchOff() {
  bool on = false;
  Switch(on);
}

void CProtocolFile::Stop() {
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  Close();
  m_On.store(false);
}

void CProtocolFile::WriteString(std::string_view text) {
  if (!IsOn() || !m_File) return;
  const std::string bytes = ToCrLf(text);
  std::fwrite(bytes.data(), 1, bytes.size(), m_File);
}

void CProtocolFile::Flush() {
  if (!IsOn()) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  if (m_File) std::fflush(m_File);
}

void CProtocolFile::Write(std::string_view category, std::string_view source, std::string_view text) {
  if (!IsOn()) return;
  std::lock_guard<std::recursive_mutex> g(m_Lock);
  platform::Clock& clock = m_Clock ? *m_Clock : platform::DefaultClock();
  // One reading of the clock names the day's file and stamps every record of the call.
  const std::time_t now = clock.UnixTime();
  if (!OpenDay(now)) return;  // this group is lost; the switch stays on
  const std::tm tm = LocalTm(now);
  const std::string header = vyd::Format("\n%02d:%02d:%02d:000 %s %s ", tm.tm_hour, tm.tm_min, tm.tm_sec,
                                         Column(category, 3).c_str(), Column(source, 9).c_str());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) {
      WriteString(header + std::string(text.substr(pos)));
      break;
    }
    // Two line feeds in a row give lf equal to pos, so an empty line makes no record.
    if (lf > pos) WriteString(header + std::string(text.substr(pos, lf - pos)));
    pos = lf + 1;
    // Only a CR directly after the LF is dropped: "A\n\rB" gives "A" and "B", while "B\r\nC"
    // leaves the CR at the end of "B".
    if (pos < text.size() && text[pos] == '\r') ++pos;
  }
  Close();
}

}  // namespace vyd::mainprogram
