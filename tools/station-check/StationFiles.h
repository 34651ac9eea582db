#pragma once
// What station-check reads and writes in the station folder: the main program's day logs,
// the KORVA emulator's record of the telegrams (output/korva-emulator.txt), the
// simulator's log (its output file, output/tovaly.txt), the profile database file, the
// main program's CURRENT.MKC and maps, and the files an operator prepares for a
// reconfiguration (a configuration file in the profile's folder and the station's
// scheduler list). Each reader follows the file's own format as the station writes it,
// independently of the programs' code, so that a fault in a writer shows here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vyd::stationcheck {

std::string ReadAll(const std::filesystem::path& file);
std::filesystem::path OutputFolder();
// A file of the station folder, its name compared without regard to case.
std::optional<std::filesystem::path> FindInStation(const std::string& name);

// Every day's log file of the main program, in order (a run across midnight writes two).
std::string LogText();
// Its lines with their times: "10:28:50:000 ALM MK        ALARM 00083 : set (broken)".
struct LogLine {
  int64_t timeOfDayUs = -1;
  std::string text;  // after the time
};
std::vector<LogLine> LogLines();

int64_t WallClockUs();
// "%H:%M:%S.uuuuuu" of a wall-clock time, in local time.
std::string TimeOfDay(int64_t unixUs);
// The local time of day (microseconds since midnight) minus that of the wall-clock time,
// taken into the half day around it (so that a run across midnight compares right).
int64_t DayDifferenceUs(int64_t timeOfDayUs, int64_t unixUs);
// Whether a time of day is at or after the wall-clock time (within half a day), to the
// precision of the time of day: logged at second 10:28:50 counts as at 10:28:50.9.
bool AtOrAfter(int64_t timeOfDayUs, int64_t unixUs, int64_t precisionUs = 1);

// One line of the emulator's record: "COM1 < 07 00 ... 6C A5 ...  (acknowledged, code 1)
// at 10:04:50.118236".
struct EmulatorLine {
  std::string port;
  std::vector<std::string> bytes;  // the telegram, bytes 0 .. L-1 as hex
  std::string data;                // from byte 5 on (type, code, data), as "6C A5 ..."
  std::string action;              // "acknowledged", "lost", "CRC error", ...
  bool injected = false;           // a fault of the line (the emulator's fault rate)
  bool taken = false;              // the device took it (acknowledged, or its acknowledgement lost)
  std::string timeText;
  int64_t timeOfDayUs = -1;
};

struct EmulatorRecord {
  std::vector<std::string> ports;  // COM1, COM2, ...
  std::vector<EmulatorLine> lines;
  std::vector<EmulatorLine> On(const std::string& port) const;
  // The first telegram on the port whose data begin with these bytes (whatever became of it).
  std::optional<EmulatorLine> First(const std::string& port, const std::string& data) const;
  // Whether the device on the port took a telegram whose data begin with these bytes.
  bool Delivered(const std::string& port, const std::string& data) const;
};
EmulatorRecord ReadEmulatorRecord();

// The records of the profile the simulator grants (RES0 .. of its "Provider Profile").
std::vector<std::string> SimulatorProfile();

struct ProfileRecord {
  std::string name;  // the profile's name in the profile database
  std::string text;  // its head line and block
};
// The newest profile of kestrin.sdb.
std::optional<ProfileRecord> NewestProfile();
// Every profile of kestrin.sdb, in the file's order; false when the file does not read
// as whole records ("SPP <name> ..." lines, each followed by a braced block).
bool ReadProfileDatabase(std::vector<ProfileRecord>* profiles, std::string* error);

// The simulator's log: "HH:MM:SS.mmm -> MESSAGE" (received) and "... <- MESSAGE" (sent).
struct SimulatorLog {
  std::vector<std::string> received;
  std::vector<std::string> sent;
  std::vector<int64_t> receivedAt;  // their times of day in microseconds (-1: none)
  std::vector<int64_t> sentAt;
  bool Got(const std::string& start) const;
  bool Sent(const std::string& start) const;
  // The same, of the messages logged at or after the wall-clock time.
  bool GotSince(const std::string& start, int64_t unixUs) const;
  bool SentSince(const std::string& start, int64_t unixUs) const;
  // The last CONFDEF block received whose name ends with this name (stored names carry an
  // id prefix), from its DEF to its END, one message a line.
  std::optional<std::string> StoredConfiguration(const std::string& name) const;
  // The messages of the last whole CONFDEF block of that name received at or after the
  // wall-clock time, one a line.
  std::vector<std::string> StoredConfigurationSince(const std::string& name, int64_t unixUs) const;
  // The same of a FIGFILE DEF block (its DEF, RECs and END).
  std::vector<std::string> StoredFigFileSince(const std::string& name, int64_t unixUs) const;
};
SimulatorLog ReadSimulatorLog();

std::string FirstWordAfter(const std::string& text, const std::string& head);

// The operator's configuration file of the flow: two programme services (D101, D102),
// each with its sub-channel and the audio stream of one of the device's two encoders, in
// the profile's folder of the station.
bool WriteConfigurationFile(const std::string& profile, const std::string& name, std::string* error);
// The station's scheduler list (the file the scheduler loads at start and File/Last File
// opens again), its items each a configuration once, at that local time.
struct ScheduleItem {
  std::string configuration;
  int64_t unixSeconds = 0;
};
bool WriteSchedule(const std::string& profile, const std::vector<ScheduleItem>& items, std::string* error);

struct CurrentFile {
  std::string name;  // the first line, without the scheduler-item mark "!!!"
  std::string mci;   // the [MCI] section
};
CurrentFile ReadCurrentFile();

// What a configuration file (CURRENT.MKC, a profile folder's .MKC) says is on the air: its
// stream lines, its MCI messages and the records of its FIG files, each as written.
struct ConfigurationContent {
  bool read = false;
  std::string name;
  std::vector<std::string> streams;     // [STREAM]
  std::vector<std::string> mci;         // [MCI]
  std::vector<std::string> figRecords;  // the "FIGFILE ..." messages of its FIG files
  // "" when the other holds the same streams, MCI messages and FIG records, else what differs
  std::string DifferenceTo(const ConfigurationContent& other) const;
};
ConfigurationContent ReadConfigurationContent(const std::filesystem::path& file);

// The names of a stored map of the main program (MCIMAP.BIN, FFMAP.BIN: int32 version 1,
// capacity and count, then per entry its version, its texts and its time); false when the
// file does not read to its end.
bool ReadStoredMapNames(const std::string& file, bool withSpareAndFigFiles, std::vector<std::string>* names,
                        std::string* error);

// The profile ids of the stored names' prefixes (IDMAP.BIN: uint32 count, then per
// profile its uint16 id and its name); false when the file does not read to its end.
struct ProfileId {
  int id = 0;
  std::string profile;
};
bool ReadProfileIds(std::vector<ProfileId>* ids, std::string* error);

}  // namespace vyd::stationcheck
