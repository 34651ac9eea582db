#pragma once
// The two files of the profile database in the station folder: kestrin.sdb, the Profile
// Data Base of stored profiles (records of SppRecord.h), and kestrin.egd, the ensemble
// global FIG text (EGD), one FIG-file block of STI-C messages. Their names are found
// without regard to case. (The original formed them from its own program path; here
// every file kept "beside the program" lives in the station folder.)
//
// The sdb file mirrors what the profile database holds: every change rewrites it whole,
// through a temporary file renamed over it, with the records the reader takes; a record
// left torn by an earlier failure, which would hide every record after it, is dropped
// then. A rename moves the records of the old name to the new one and drops the records
// the new name had, as the database releases that profile. The egd file is replaced
// the same way.
//
//   CProfileDatabaseFiles files;                  // in the station folder
//   ProfileTable table;
//   files.ReadDatabase(table);
//   files.AppendRecord("2026121412_07_03", *profile, std::time(nullptr));
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::profiles {

using platform::HRESULT;

inline constexpr const char* kSdbFileName = "kestrin.sdb";
inline constexpr const char* kEgdFileName = "kestrin.egd";
// The FIG file of the ensemble global FIGs, and the EGD text without an egd file.
inline constexpr const char* kEnsembleGlobalFigFile = "EnsGlobFigs_All";
inline constexpr const char* kDefaultEgd = "FIGFILE DEF EnsGlobFigs_All 0;\nFIGFILE END;";

// Profiles by name (names compared exactly).
using ProfileTable = std::map<std::string, std::shared_ptr<IProviderProfile>>;
// Makes a new profile object (by default CreateProviderProfile of libprofile).
using ProfileFactory = std::function<HRESULT(std::shared_ptr<IProviderProfile>*)>;

// What a record whose block gives an empty profile does: in the sdb file it removes the
// profile of its name (the file is only ever appended to); in a profile file that the
// operator imports it is passed over, so that an import never takes a profile away.
enum class EmptyRecord { Removes, IsIgnored };

// Reads the records of a profile text (read in text mode) into the table: each record's
// block loads a new profile object; one that gives an empty profile is handled as
// emptyRecord says, any other is stored under its name in place of what it held.
// Reading ends at a malformed record, or when a profile object cannot be made; false
// then.
bool ReadProfileText(std::string_view text, ProfileTable& table, const ProfileFactory& make = {},
                     EmptyRecord emptyRecord = EmptyRecord::Removes);

class CProfileDatabaseFiles {
 public:
  // The files of the folder (by default the station folder).
  CProfileDatabaseFiles();
  explicit CProfileDatabaseFiles(const std::filesystem::path& folder);

  const std::filesystem::path& SdbPath() const { return m_Sdb; }
  const std::filesystem::path& EgdPath() const { return m_Egd; }

  // The sdb file into the table; nothing when there is none or it cannot be read.
  void ReadDatabase(ProfileTable& table, const ProfileFactory& make = {}) const;
  // A record of the profile under the name at the local time t, after the records of the
  // file. False with the reason, and the file unchanged, when the name cannot be stored
  // (1 to 17 characters, no white space, no "}"), the block holds a "}", the file is
  // there but cannot be read, or it cannot be written.
  bool AppendRecord(std::string_view name, IProviderProfile& profile, std::time_t t,
                    std::string* error = nullptr);
  // The records of oldName carry newName (padded as the writer pads, the rest of their
  // headers kept); the records of newName go. Nothing to do without a file. False with
  // the reason when newName cannot be stored or the file cannot be read or written.
  bool RenameInFile(std::string_view oldName, std::string_view newName, std::string* error = nullptr);

  // The text of the egd file up to its end or its first zero character, read in text
  // mode; the default text when there is no file or it cannot be read.
  std::string ReadEgd() const;
  // Replaces the egd file with the text (CR LF line ends).
  bool WriteEgd(std::string_view text, std::string* error = nullptr);

 private:
  std::filesystem::path m_Sdb;
  std::filesystem::path m_Egd;
};

}  // namespace vyd::profiles
