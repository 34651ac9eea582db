/*
 * Keeps a fixed number of path strings, newest first, and moves them between a profile section and
 * a menu. An empty string marks an unused place, so the array keeps its length while Add and
 * Remove shift entries inside it. WriteList replaces every stored entry, so ReadList has to run
 * first if the stored ones are to survive. Menu texts come from MenuEntries through GetDisplayName
 * to AbbreviatePath.
 */
#include "mainprogram/ui/shell/RecentFileList.h"

#include <filesystem>

#include "common/Format.h"
#include "mainprogram/config/ProgramContext.h"

namespace vyd::mainprogram {

namespace fs = std::filesystem;

CRecentFileList::CRecentFileList(std::string section, std::string entryFormat, size_t size, size_t maxDisplayLength)
    : section_(std::move(section)),
      entryFormat_(std::move(entryFormat)),
      size_(size),
      maxDisplayLength_(maxDisplayLength),
      names_(size) {}

void CRecentFileList::ReadList(IProgramProfile& profile) {
  for (size_t i = 0; i < size_; ++i)
    names_[i] = profile.GetProfileString(section_, Format(entryFormat_.c_str(), static_cast<int>(i + 1)), "");
}

void CRecentFileList::WriteList(IProgramProfile& profile) const {
  for (size_t i = 0; i < size_; ++i)
    profile.WriteProfileString(section_, Format(entryFormat_.c_str(), static_cast<int>(i + 1)), names_[i]);
}

void CRecentFileList::Add(const std::string& path) {
  if (path.empty() || size_ == 0) return;
  size_t at = size_ - 1;  // the oldest goes when the file is not in the list yet
  for (size_t i = 0; i < size_; ++i)
    if (names_[i] == path) {
      at = i;
      break;
    }
  // Shifting runs from the found place towards the front, so entries behind it stay put: adding c
  // to a, b, c, d gives c, a, b, d.
  for (size_t i = at; i > 0; --i) names_[i] = names_[i - 1];
  names_[0] = path;
}

void CRecentFileList::Remove(size_t index) {
  if (index >= size_) return;
  // The bound is written as i + 1 so that the last place is never read past; that place is then
  // cleared, or its entry would stand there twice.
  for (size_t i = index; i + 1 < size_; ++i) names_[i] = names_[i + 1];
  names_[size_ - 1].clear();
}

std::vector<std::string> CRecentFileList::Entries() const {
  std::vector<std::string> out;
  for (const std::string& n : names_)
    if (!n.empty()) out.push_back(n);
  return out;
}

const std::string& CRecentFileList::operator[](size_t index) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  return index < size_ ? names_[index] : kNone;
}

std::string CRecentFileList::GetDisplayName(size_t index, const std::string& currentFolder) const {
  const std::string& path = (*this)[index];
  if (path.empty()) return {};
  std::error_code ec;
  // With the error code, a failing current_path gives an empty path instead of throwing, and the
  // folder comparison is then skipped.
  const fs::path here = currentFolder.empty() ? fs::current_path(ec) : fs::path(currentFolder);
  const fs::path p(path);
  if (!here.empty() && p.has_parent_path() && p.parent_path().lexically_normal() == here.lexically_normal())
    return p.filename().string();
  return AbbreviatePath(path, maxDisplayLength_);
}

std::vector<CRecentFileList::MenuEntry> CRecentFileList::MenuEntries(int firstId,
                                                                     const std::string& currentFolder) const {
  std::vector<MenuEntry> out;
  for (size_t i = 0; i < size_; ++i) {
    if (names_[i].empty()) continue;
    // Id and number follow the place, not the output position, so id - firstId is a valid index
    // even after a gap: places 0 and 2 with firstId 100 give ids 100 and 102.
    out.push_back({firstId + static_cast<int>(i),
                   Format("&%d %s", static_cast<int>(i + 1), GetDisplayName(i, currentFolder).c_str())});
  }
  return out;
}

std::string AbbreviatePath(const std::string& path, size_t maxLength, bool atLeastName) {
  if (path.size() <= maxLength) return path;
  const size_t lastSlash = path.rfind('/');
  const std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
  // the root of an absolute path stays, as the drive of a Windows path does
  const std::string root = !path.empty() && path[0] == '/' ? "/" : "";
  const size_t rest = root.size();
  // "root.../" and as many of the last folders as fit, then the name
  for (size_t cut = path.find('/', rest); cut != std::string::npos && cut < lastSlash; cut = path.find('/', cut + 1)) {
    std::string candidate = root + "..." + path.substr(cut);
    if (candidate.size() <= maxLength) return candidate;
  }
  std::string shortest = root + ".../" + name;
  if (lastSlash != std::string::npos && shortest.size() <= maxLength) return shortest;
  // With atLeastName the result may be longer than maxLength.
  if (atLeastName || name.size() <= maxLength) return name;
  return name.substr(0, maxLength);
}

}  // namespace vyd::mainprogram
