/*
 * Reads and edits INI text by section and key, keeping no parsed state between calls. Getters load
 * the lines again each time, and those that look inside a section walk it through
 * ForEachInSection, which has ParseLine classify the lines. The write calls all end in Modify,
 * which holds a mutex and a folder lock while it reads the lines, changes the list and replaces
 * the file. Lines it does not touch go back as raw text, not rebuilt from the parsed form.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <mutex>

#include "common/Files.h"
#include "common/Format.h"
#include "common/Hex.h"
#include "common/StringUtil.h"
#include "common/TextFile.h"

namespace vyd::platform {
namespace {

struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string name;   // section or key name
  std::string value;  // for keys
};

// Blanks are trimmed before the quotes are looked at, so blanks inside quotes survive: Name = " a
// " gives the key Name and a value with a blank on each side of the a. A line without = is a key
// with an empty value.
Line ParseLine(std::string_view raw) {
  Line l;
  std::string_view t = Trim(raw);
  if (t.empty() || t.front() == ';') return l;
  if (t.front() == '[') {
    size_t close = t.find(']');
    std::string_view name = t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    l.kind = Line::Section;
    l.name = std::string(Trim(name));
    return l;
  }
  l.kind = Line::Key;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    l.name = std::string(t);
    return l;
  }
  l.name = std::string(Trim(t.substr(0, eq)));
  std::string_view v = Trim(t.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  l.value = std::string(v);
  return l;
}

std::vector<std::string> RawLines(const std::filesystem::path& path) {
  auto content = ReadWholeFile(path);
  if (!content) return {};
  return SplitLines(*content);
}

// Calls f(line) for each parsed line of the first section named so; stops when f returns
// true. Returns whether the section was found.
template <typename F>
bool ForEachInSection(const std::vector<std::string>& raw, std::string_view section, F f) {
  bool in = false, found = false;
  for (const auto& r : raw) {
    Line l = ParseLine(r);
    if (l.kind == Line::Section) {
      // Any next header ends the walk, even one that repeats the name, so keys of a later
      // duplicate section are not seen.
      if (in) return true;  // first section of that name only
      in = EqualsNoCase(l.name, section);
      found = found || in;
      continue;
    }
    if (in && l.kind == Line::Key && f(l)) return true;
  }
  return found;
}

std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

// Serialises writers across processes: an advisory lock on the folder of the file.
class FolderLock {
 public:
  // The folder is locked, not the file, because each write puts a new file in place of the old
  // one; a lock on the old file would not hold back a writer that opens the new one.
  explicit FolderLock(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace

// Reading stops at the first character that is no digit, so 12abc gives 12. The low 32 bits are
// taken as a signed int: 4294967295 gives -1.
int ProfileTextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) neg = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Capping inside the loop keeps v from overflowing, however many digits follow.
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  if (neg) v = -v;
  return static_cast<int>(static_cast<unsigned int>(v & 0xFFFFFFFFLL));
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  std::optional<std::string> result;
  ForEachInSection(RawLines(path_), section, [&](const Line& l) {
    if (!EqualsNoCase(l.name, key)) return false;
    result = l.value;
    return true;
  });
  return result;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                               size_t bufferSize) const {
  std::optional<std::string> v = Find(section, key);
  std::string s = v ? *v : std::string(TrimRight(def));
  // Must come before the cut, where 0 - 1 would wrap round to the largest size. With a buffer of
  // 4, hello becomes hel.
  if (bufferSize == 0) return {};
  if (bufferSize != kNoLimit && s.size() > bufferSize - 1) s.resize(bufferSize - 1);
  return s;
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  std::optional<std::string> v = Find(section, key);
  if (!v) return def;
  return ProfileTextToInt(*v);
}

std::vector<std::string> IniFile::GetKeys(std::string_view section) const {
  std::vector<std::string> keys;
  ForEachInSection(RawLines(path_), section, [&](const Line& l) {
    keys.push_back(l.name);
    return false;
  });
  return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::GetSection(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> pairs;
  ForEachInSection(RawLines(path_), section, [&](const Line& l) {
    pairs.emplace_back(l.name, l.value);
    return false;
  });
  return pairs;
}

std::vector<std::string> IniFile::GetSections() const {
  std::vector<std::string> names;
  for (const auto& r : RawLines(path_)) {
    Line l = ParseLine(r);
    if (l.kind == Line::Section) names.push_back(l.name);
  }
  return names;
}

bool IniFile::GetStruct(std::string_view section, std::string_view key, void* data, size_t size) const {
  std::optional<std::string> v = Find(section, key);
  // Two digits per byte plus two for the sum: 4 bytes need 10 characters. The check also makes
  // sure that the sum byte at index size exists below.
  if (!v || v->size() != 2 * size + 2) return false;
  auto bytes = FromHex(*v);
  if (!bytes) return false;
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += (*bytes)[i];
  if ((sum & 0xFF) != (*bytes)[size]) return false;
  if (size) std::copy(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(size), static_cast<uint8_t*>(data));
  return true;
}

bool IniFile::WriteString(std::string_view section, std::string_view key,
                          std::optional<std::string_view> value) {
  return Modify(section, key, value);
}

bool IniFile::WriteInt(std::string_view section, std::string_view key, int value) {
  std::string text = std::to_string(value);
  return Modify(section, key, std::string_view(text));
}

bool IniFile::DeleteSection(std::string_view section) { return Modify(section, std::nullopt, std::nullopt); }

// The sum is the low byte of all bytes added up: 01 02 FF add to 0x102, so the text is 0102FF02.
// GetStruct checks the same sum.
bool IniFile::WriteStruct(std::string_view section, std::string_view key, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += p[i];
  uint8_t s = static_cast<uint8_t>(sum & 0xFF);
  std::string text = ToHex(data, size, true) + ToHex(&s, 1, true);
  return Modify(section, key, std::string_view(text));
}

// No key deletes the section, and a key without a value deletes that key. The file is read only
// after the locks are taken; otherwise a change written between the read and the replacement would
// be lost.
bool IniFile::Modify(std::string_view section, std::optional<std::string_view> key,
                     std::optional<std::string_view> value) {
  if (section.empty()) return false;
  std::lock_guard<std::mutex> guard(WriteMutex());
  FolderLock lock(path_);
  std::vector<std::string> raw = RawLines(path_);

  // locate the first section of that name: its header line and the end of its lines
  size_t header = raw.size(), end = raw.size(), lastKey = raw.size();
  size_t keyLine = raw.size();
  for (size_t i = 0; i < raw.size(); ++i) {
    Line l = ParseLine(raw[i]);
    if (l.kind == Line::Section) {
      if (header != raw.size()) {
        end = i;
        break;
      }
      // lastKey starts at the header, so the first key of a section without keys goes right below
      // it.
      if (EqualsNoCase(l.name, section)) header = i, lastKey = i;
      continue;
    }
    if (header != raw.size() && l.kind == Line::Key) {
      lastKey = i;
      if (key && keyLine == raw.size() && EqualsNoCase(l.name, *key)) keyLine = i;
    }
  }

  if (!key) {  // delete the section
    // Nothing to delete counts as success, and the file is not rewritten.
    if (header == raw.size()) return true;
    raw.erase(raw.begin() + static_cast<std::ptrdiff_t>(header), raw.begin() + static_cast<std::ptrdiff_t>(end));
  } else if (!value) {  // delete the key
    if (keyLine == raw.size()) return true;
    raw.erase(raw.begin() + static_cast<std::ptrdiff_t>(keyLine));
  } else {
    std::string line;
    if (keyLine != raw.size()) {
      // The key keeps the spelling it has in the file, whatever case the caller used.
      line = ParseLine(raw[keyLine]).name + "=" + std::string(*value);
      raw[keyLine] = line;
    } else if (header != raw.size()) {
      // Going after the last key, not at the section's end, keeps blank lines ahead of the next
      // header: with the header at 0, keys at 1 and 2 and a blank at 3, the new line becomes 3.
      raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), std::string(*key) + "=" + std::string(*value));
    } else {
      // A blank line sets the new section apart, unless the file is empty or already ends in one.
      if (!raw.empty() && !Trim(raw.back()).empty()) raw.emplace_back();
      raw.push_back("[" + std::string(section) + "]");
      raw.push_back(std::string(*key) + "=" + std::string(*value));
    }
  }
  return AtomicReplaceFile(path_, JoinCrLf(raw));
}

}  // namespace vyd::platform
