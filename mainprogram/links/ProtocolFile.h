#pragma once
// The daily protocol file of the main program: its start and stop, the traffic with the
// ensemble provider, reconfigurations, alarms and errors. The log viewer (Lanthe) lists,
// filters and prints these files, so their name and line layout are shared with it.
//
// File: <station folder>/Logfiles/yy_mm_dd.txt, one per local calendar day, made when
// missing, never truncated, written at its end with CR LF line ends. Record: every
// non-empty line of a logged text becomes "\n%s %s %s " of the time "%H:%M:%S:000", the
// category (3 characters: "INF", "MCI", "TL ", "ALM", "ERR") and the source (9
// characters, "MK       " for the main program), followed by the line; so the category
// stands in columns 13 to 15 and the source from column 17, the file starts with an
// empty line and does not end with a line break. All records of one call carry the same
// time.
//
// Each Write opens the day's file, writes its records and closes it again, under the
// file's lock: record groups of different threads never interleave. The switch lives in
// the program settings, section "ProtocolFiles", entry <key> (the document uses "MK").
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "mainprogram/config/ProgramContext.h"

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

class CProtocolFile : public IProtocolLog {
 public:
  // The settings, the clock and the folder of "Logfiles" (the station folder) are the
  // process's unless given.
  explicit CProtocolFile(IProgramProfile* profile = nullptr, platform::Clock* clock = nullptr,
                         std::filesystem::path folder = {});
  ~CProtocolFile() override;
  CProtocolFile(const CProtocolFile&) = delete;
  CProtocolFile& operator=(const CProtocolFile&) = delete;

  // Reads "ProtocolFiles": <key>Name (default the key) and <key> (default 0), and
  // switches accordingly without writing the settings back.
  void Init(const std::string& key);
  // TRUE opens the day's file (on comes back FALSE when it cannot be opened), FALSE
  // closes it; the result is the new state and is written to the settings.
  void Switch(bool& on);
  void SwitchOn();
  void SwitchOff();
  // The program has stopped ("Mavrok stopped" is the file's last record): nothing more is
  // written until the next start, and the switch in the settings stays as it is.
  void Stop();
  bool IsOn() override { return m_On.load(); }
  // The records of the text, in the file of the present day; nothing while off or when
  // the file cannot be opened.
  void Write(std::string_view category, std::string_view source, std::string_view text) override;

  // The file's own line writer and flush: nothing while the file is off.
  virtual void WriteString(std::string_view text);
  virtual void Flush();

  // The file of the day of the time.
  std::filesystem::path PathOf(std::time_t t) const;
  const std::string& GetName() const { return m_Name; }
  const std::string& GetKey() const { return m_Key; }

 private:
  bool OpenDay(std::time_t now);
  void Close();
  std::filesystem::path Folder() const;

  IProgramProfile* m_Profile;
  platform::Clock* m_Clock;
  std::filesystem::path m_Folder;

  std::time_t m_OpenedAt = 0;  // date of the last opening
  int m_Loading = 0;
  std::atomic<bool> m_On{false};
  std::string m_Name;
  std::recursive_mutex m_Lock;
  std::string m_Key;
  std::FILE* m_File = nullptr;
};

}  // namespace vyd::mainprogram
