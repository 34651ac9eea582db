#pragma once
// A most-recently-used file list of the main program, kept in its settings: the
// configuration files ("Recent File List", entries "File1" to "File6") and the schedule
// files ("Recent Scl List", "Scl1" to "Scl6"). The newest file is entry 0; a file added
// again moves to the top; the list keeps 6 files. The menu shows each entry as
// "&<n> <name>", the name shortened to 30 characters as the framework shortens it: a file
// in the working folder by its file name alone, a longer path with "..." in place of the
// folders next to its root, and a file name that does not fit even so in full.
#include <cstddef>
#include <string>
#include <vector>

namespace vyd::mainprogram {

class IProgramProfile;

class CRecentFileList {
 public:
  // entryFormat has one "%d" for the 1-based entry number.
  CRecentFileList(std::string section, std::string entryFormat, size_t size = 6, size_t maxDisplayLength = 30);

  void ReadList(IProgramProfile& profile);
  // Writes every entry; the places of missing entries are written empty.
  void WriteList(IProgramProfile& profile) const;

  void Add(const std::string& path);
  void Remove(size_t index);
  size_t GetSize() const { return size_; }
  // The entries present, newest first (empty places left out).
  std::vector<std::string> Entries() const;
  // The entry at a place; empty for a place without one.
  const std::string& operator[](size_t index) const;

  // The shortened name of an entry, as the menu shows it (relative to the working
  // folder given, empty: the process's).
  std::string GetDisplayName(size_t index, const std::string& currentFolder = {}) const;

  struct MenuEntry {
    int id = 0;
    std::string text;
  };
  // The menu lines of the entries present, with the command ids firstId + index.
  std::vector<MenuEntry> MenuEntries(int firstId, const std::string& currentFolder = {}) const;

 private:
  std::string section_;
  std::string entryFormat_;
  size_t size_;
  size_t maxDisplayLength_;
  std::vector<std::string> names_;  // size_ places, newest first
};

// The framework's shortening of a path for a menu.
std::string AbbreviatePath(const std::string& path, size_t maxLength, bool atLeastName = true);

}  // namespace vyd::mainprogram
