#pragma once
// What the FIG-file map and the MCI map have in common: the names stored on the ensemble
// provider's multiplexer, as the main program believes them to be, each with the time
// the program last activated it, and the room the profile grants.
//
// Names are compared without regard to case. A new entry starts with the initial
// activation time (2 January 1970, 01:00:00 local time), earlier than any real
// activation, so that it is the first to make room. A refresh from the multiplexer's
// list runs BeginUpdate, Add for each name reported, MergeBackup: names stored before
// keep what the map knew of them, names gone from the multiplexer are gone.
//
// The maps persist in FFMAP.BIN and MCIMAP.BIN in the framework's archive layout
// (little-endian; version 1, capacity, count, entries with their own version 1). A file
// is read whole and taken only when every count and length fits its bytes and nothing
// follows the last entry; it is written to a temporary file that then replaces it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/Files.h"
#include "common/StringUtil.h"
#include "platform/Archive.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {

// The activation time of an entry the program has not activated yet, as a local time.
inline constexpr platform::SystemTime kInitialActivationLocalTime{1970, 1, 5, 2, 1, 0, 0, 0};
// That time in seconds since 1970 (it depends on the time zone).
std::time_t InitialActivationTime();
inline bool IsInitialActivationTime(std::time_t t) { return t == InitialActivationTime(); }

// The archive version of the map files and of their entries.
inline constexpr int32_t kMapFileVersion = 1;

template <class Entry>
class CStoredMap {
 public:
  explicit CStoredMap(int capacity, platform::Clock* clock) : m_Capacity(capacity), m_Clock(clock) {}

  int GetCapacity() const { return m_Capacity; }
  void SetCapacity(int capacity) { m_Capacity = capacity; }
  bool IsFull() const { return static_cast<int>(m_Entries.size()) >= m_Capacity.load(); }
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  std::vector<Entry>& GetEntries() { return m_Entries; }

  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // An entry's name is longer than the text and begins with it.
  bool ContainsPrefix(std::string_view text) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return HasPrefix(e.Name, text); });
  }
  // An entry's name is longer than 3 characters and its third character is the text.
  bool UsesProfileDigit(std::string_view digit) const {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
      return e.Name.size() > 3 && EqualsNoCase(std::string_view(e.Name).substr(2, 1), digit);
    });
  }
  bool GetNamesWithPrefix(std::string_view text, std::vector<std::string>& names) const {
    names.clear();
    for (const Entry& e : m_Entries)
      if (HasPrefix(e.Name, text)) names.push_back(e.Name);
    return !names.empty();
  }
  // Appends a new entry unless the map is full (a name already present is appended again).
  bool Add(const std::string& name) {
    Entry e;
    e.Name = name;
    return Append(std::move(e));
  }
  bool Remove(std::string_view name) {
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) { return EqualsNoCase(e.Name, name); });
    if (it == m_Entries.end()) return false;
    m_Entries.erase(it);
    return true;
  }
  // The first entry of the name gets the present time.
  bool SetActivationTime(std::string_view name) {
    Entry* e = Find(name);
    if (!e) return false;
    e->ActivationTime = Clock().UnixTime();
    return true;
  }

  void BeginUpdate() {
    m_Backup = std::move(m_Entries);
    m_Entries.clear();
  }
  // Every entry takes over the first backup entry of its name; then the backup is emptied.
  void MergeBackup() {
    for (Entry& e : m_Entries) {
      auto it = std::find_if(m_Backup.begin(), m_Backup.end(), [&](const Entry& b) { return EqualsNoCase(b.Name, e.Name); });
      if (it != m_Backup.end()) e = *it;
    }
    m_Backup.clear();
  }
  const std::vector<Entry>& GetBackup() const { return m_Backup; }
  // The last load met a file of another version and read nothing of it.
  bool WasOtherVersion() const { return m_OtherVersion; }

 protected:
  bool Append(Entry e) {
    if (IsFull()) return false;
    m_Entries.push_back(std::move(e));
    return true;
  }
  Entry* Find(std::string_view name) {
    for (Entry& e : m_Entries)
      if (EqualsNoCase(e.Name, name)) return &e;
    return nullptr;
  }
  const Entry* Find(std::string_view name) const { return const_cast<CStoredMap*>(this)->Find(name); }
  static bool HasPrefix(const std::string& name, std::string_view text) {
    return name.size() > text.size() && EqualsNoCase(std::string_view(name).substr(0, text.size()), text);
  }
  platform::Clock& Clock() const { return m_Clock ? *m_Clock : platform::DefaultClock(); }

  // The file of the map in the folder.
  bool LoadFile(const std::string& folder, const char* fileName) {
    m_OtherVersion = false;
    auto bytes = ReadWholeFile(std::filesystem::path(folder) / fileName);
    if (!bytes) return false;
    try {
      platform::ArchiveReader in(*bytes);
      if (in.ReadI32() != kMapFileVersion) {  // another version: nothing more is read
        m_OtherVersion = true;
        return true;
      }
      const int32_t capacity = in.ReadI32();
      const int32_t count = in.ReadI32();
      if (capacity < 0 || count < 0 || static_cast<uint64_t>(count) * Entry::kMinBytes > in.Remaining())
        return false;
      std::vector<Entry> entries;
      entries.reserve(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) entries.push_back(Entry::Read(in));
      if (!in.AtEnd()) return false;
      m_Capacity = capacity;
      m_Entries = std::move(entries);
      return true;
    } catch (const platform::ArchiveError&) {
      return false;
    }
  }
  bool SaveFile(const std::string& folder, const char* fileName) const {
    platform::ArchiveWriter out;
    out.WriteI32(kMapFileVersion);
    out.WriteI32(m_Capacity.load());
    out.WriteI32(static_cast<int32_t>(m_Entries.size()));
    for (const Entry& e : m_Entries) e.Write(out);
    return AtomicReplaceFile(std::filesystem::path(folder) / fileName,
                             std::string_view(reinterpret_cast<const char*>(out.Bytes().data()), out.Bytes().size()));
  }

  // The entry activated longest ago among the candidates (the first among equal times).
  template <class It>
  static It Oldest(It first, It last) {
    return std::min_element(first, last, [](const auto& a, const auto& b) { return a.ActivationTime < b.ActivationTime; });
  }

  // Set by the system check's thread, read by the windows without the document's lock.
  std::atomic<int> m_Capacity;
  bool m_OtherVersion = false;
  std::vector<Entry> m_Entries;
  std::vector<Entry> m_Backup;
  platform::Clock* m_Clock;
};

// Reads an entry's activation time (uint32 seconds since 1970) and writes it.
inline std::time_t ReadActivationTime(platform::ArchiveReader& in) { return static_cast<std::time_t>(in.ReadU32()); }
inline void WriteActivationTime(platform::ArchiveWriter& out, std::time_t t) {
  out.WriteU32(t < 0 ? 0u : static_cast<uint32_t>(t));
}
// Reads the entry version; a damaged file throws.
inline void ReadEntryVersion(platform::ArchiveReader& in) {
  if (in.ReadI32() != kMapFileVersion) throw platform::ArchiveError("unknown map entry version");
}

}  // namespace vyd::mainprogram
