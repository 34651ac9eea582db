/*
 * Keeps the stored profiles and the global FIG text in two files. Changes to the profile file
 * follow one path: read the current text, split it with ReadSppRecords, build the whole new
 * content in memory, and hand it to Replace. Because the later of two records with one name wins
 * on reading, an append need not touch older ones. Failures are logged and passed to the caller
 * through Fail.
 */
#include "profiles/database/ProfileDatabaseFiles.h"

#include <system_error>

#include "common/Files.h"
#include "common/TextFile.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "profiles/database/SppRecord.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::profiles {

namespace {

// An existing file keeps its own spelling; only when none matches is the given name used. The
// constructor calls this once, so the paths stay fixed for the object's life.
std::filesystem::path InFolder(const std::filesystem::path& folder, const char* name) {
  return FindFileNoCase(folder, name).value_or(folder / name);
}

// A file read in text mode into one zero-terminated text: it ends at its first zero
// character.
std::optional<std::string> ReadText(const std::filesystem::path& path) {
  auto text = ReadTextFile(path);
  if (!text) return std::nullopt;
  const size_t nul = text->find('\0');
  if (nul != std::string::npos) text->resize(nul);
  return text;
}

// Returns false so that a caller can log, report and leave in one statement. The reason is logged
// before it is moved into error.
bool Fail(std::string* error, std::string why) {
  platform::LogLine(platform::LogLevel::Warning, why);
  if (error) *error = std::move(why);
  return false;
}

// The sdb text as it stands: empty for a file that is not there; nullopt for one that is
// there but cannot be read (it must not be replaced by what little is known).
std::optional<std::string> CurrentText(const std::filesystem::path& path, std::string* error) {
  std::error_code ec;
  // Only a definite "not there" counts as an empty file. If the check itself fails, or the path is
  // something other than a regular file, text stays unset and the caller gives up without writing.
  if (!std::filesystem::exists(path, ec) && !ec) return std::string();
  std::optional<std::string> text;
  if (std::filesystem::is_regular_file(path, ec)) text = ReadText(path);
  if (!text) Fail(error, "The profile data base " + path.string() + " cannot be read");
  return text;
}

// Where a record's text ends, with the line break after its "}".
size_t SpanEnd(std::string_view text, const SppRecord& r) {
  // Used for records that are dropped, so that no empty line stays behind in their place.
  return r.end < text.size() && text[r.end] == '\n' ? r.end + 1 : r.end;
}

// What of a text the reader takes: up to the malformed record where it stopped.
size_t ReadablePart(std::string_view text, const SppText& read) {
  return read.complete ? text.size() : read.stoppedAt;
}

bool Replace(const std::filesystem::path& path, const std::string& text, std::string* error) {
  std::string why;
  if (!WriteTextFile(path, text, &why))
    return Fail(error, "The file " + path.string() + " cannot be written: " + why);
  return true;
}

}  // namespace

// Applies the records in file order, so a later one overrides or removes an earlier one of the
// same name. What was applied before a false return stays in the table.
bool ReadProfileText(std::string_view text, ProfileTable& table, const ProfileFactory& make,
                     EmptyRecord emptyRecord) {
  const SppText read = ReadSppRecords(text);
  for (const SppRecord& r : read.records) {
    std::shared_ptr<IProviderProfile> profile;
    const HRESULT hr = make ? make(&profile) : CreateProviderProfile(&profile);
    if (platform::FAILED(hr) || !profile) return false;
    profile->Set(r.block);
    // Whether a record is empty is decided by what the profile gives back after loading, not by
    // the text of the block.
    std::string block;
    profile->Get(&block);
    if (block.empty()) {
      if (emptyRecord == EmptyRecord::Removes) table.erase(r.name);
    } else {
      table[r.name] = std::move(profile);
    }
  }
  if (!read.complete)
    platform::LogLine(platform::LogLevel::Warning,
                      "a malformed profile record ends the reading; what follows it is not read");
  return read.complete;
}

CProfileDatabaseFiles::CProfileDatabaseFiles() : CProfileDatabaseFiles(platform::StationFolder()) {}

CProfileDatabaseFiles::CProfileDatabaseFiles(const std::filesystem::path& folder)
    : m_Sdb(InFolder(folder, kSdbFileName)), m_Egd(InFolder(folder, kEgdFileName)) {}

void CProfileDatabaseFiles::ReadDatabase(ProfileTable& table, const ProfileFactory& make) const {
  const auto text = ReadText(m_Sdb);
  if (text) ReadProfileText(*text, table, make);
}

bool CProfileDatabaseFiles::AppendRecord(std::string_view name, IProviderProfile& profile, std::time_t t,
                                         std::string* error) {
  std::string block;
  if (platform::FAILED(profile.Get(&block)))
    return Fail(error, "The profile " + std::string(name) + " gives no block");
  std::string why;
  // The record is built before the file is touched, so a refused name or block leaves the file as
  // it was.
  const std::string record = SppRecordText(name, block, t, &why);
  if (record.empty()) return Fail(error, why);
  auto text = CurrentText(m_Sdb, error);
  if (!text) return false;
  const SppText read = ReadSppRecords(*text);
  if (!read.complete)
    platform::LogLine(
        platform::LogLevel::Warning,
        "a malformed record of " + m_Sdb.string() + " and what follows it are dropped: they cannot be read");
  // stoppedAt is the start of the malformed record, so the cut keeps the complete records before
  // it. Appending behind a torn record would put the new one out of the reader's reach.
  std::string content = text->substr(0, ReadablePart(*text, read));
  // Without a final line break the new header would stand directly behind the last "}".
  if (!content.empty() && content.back() != '\n') content += '\n';
  content += record;
  return Replace(m_Sdb, content, error);
}

bool CProfileDatabaseFiles::RenameInFile(std::string_view oldName, std::string_view newName,
                                         std::string* error) {
  if (!IsStorableProfileName(newName))
    return Fail(error, "The profile name \"" + std::string(newName) +
                           "\" cannot be stored: it must have 1 to 17 characters without blanks and \"}\"");
  if (oldName == newName) return true;
  auto text = CurrentText(m_Sdb, error);
  if (!text) return false;
  if (text->empty()) return true;
  const SppText read = ReadSppRecords(*text);
  const std::string_view t = *text;
  // Padded to 16 as in SppHeader: "ABC" gets 13 blanks, and a name of 16 or 17 characters gets
  // none.
  std::string padded(newName);
  if (padded.size() < 16) padded.append(16 - padded.size(), ' ');
  std::string content;
  size_t pos = 0;  // what is copied so far
  for (const SppRecord& r : read.records) {
    // Copies what stands between the previous record and this one, including the line break that
    // follows a kept record, because pos is left at r.end.
    content.append(t.substr(pos, r.begin - pos));
    if (r.name == newName) {
      pos = SpanEnd(t, r);  // the profile that had the new name is gone
      continue;
    }
    if (r.name == oldName) {
      content += "SPP ";
      content += padded;
      content += ' ';
      // From "VALID" on the old text is taken over unchanged, so the times and the block survive
      // the rename.
      content.append(t.substr(r.validBegin, r.end - r.validBegin));
    } else {
      content.append(t.substr(r.begin, r.end - r.begin));
    }
    pos = r.end;
  }
  // The tail ends where the reader stopped. pos cannot lie beyond that point, since the reader
  // searches on from the end of the last record.
  content.append(t.substr(pos, ReadablePart(t, read) - pos));
  // Saves a write when neither name occurs. If a torn record was cut off, the content differs and
  // the file is written all the same.
  if (content == *text) return true;
  return Replace(m_Sdb, content, error);
}

std::string CProfileDatabaseFiles::ReadEgd() const {
  auto text = ReadText(m_Egd);
  // The default stands in only when reading fails; a text that was read but is empty is returned
  // empty.
  return text ? *text : std::string(kDefaultEgd);
}

bool CProfileDatabaseFiles::WriteEgd(std::string_view text, std::string* error) {
  return Replace(m_Egd, std::string(text), error);
}

}  // namespace vyd::profiles
