#pragma once
// The profile checks of the FIG-encoding program: its client of the profile database and
// of one service-provider profile. The program must not offer or produce what the
// provider's profile forbids; CSppCheck loads a named profile and keeps from it the
// blocked FIG 0 and FIG 1 extensions, the allowed linkage sets and the clusters with
// their allowed announcement types, and answers the program's questions from these
// tables. It also hands a received profile block and the ensemble global data (EGD) to
// the database and reads the EGD back.
//
// The database connection is made on first need through the factory and kept until the
// object goes; the destructor asks the database to shut down. When the database cannot
// be reached, loading, inserting, setting and reading the EGD all give 0 and the program
// works without a profile: every FIG is allowed, no linkage set is allowed and no cluster
// has announcements.
//
// Link types: 0 International Hard ("LIH"), 1 International Soft ("LIS"), 2 National Hard
// ("LNH"), 3 National Soft ("LNS"). The blocks taken from files (a profile's "RESOURC DEF"
// ... "RESOURC END", the EGD's "FIGFILE DEF" ... "FIGFILE END") are read as text files,
// whole lines with their line ends as "\n", and taken whole up to kMaxFileBlock
// characters; a longer block is refused.
//
// The document owns one CSppCheck for its lifetime; only the user-interface thread uses
// it, and each call to the database blocks until the server answers. It shows no
// messages: its callers report the failures.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/KestrinClient.h"

namespace vyd::figencoding {

// The id kinds of a profile, in the order LoadProfile asks for them.
inline constexpr int kSppIdKinds = 7;
inline constexpr std::array<const char*, kSppIdKinds> kSppIdKindNames = {"SUB", "DS",  "LIH",    "LIS",
                                                                         "LNH", "LNS", "CLUSTER"};
enum SppIdKind { SPP_SUB = 0, SPP_DS, SPP_LIH, SPP_LIS, SPP_LNH, SPP_LNS, SPP_CLUSTER };

inline constexpr int kLinkageSets = 4096;  // linkage set numbers 0..4095
inline constexpr int kClusterIds = 256;    // cluster ids 0..255
// Row counts of a linkage kind from this on enter nothing.
inline constexpr int kMaxLinkageRows = 100;
// The longest block taken from a file: 1 MiB.
inline constexpr size_t kMaxFileBlock = 1024 * 1024;

inline constexpr const char* kResourcDef = "RESOURC DEF";
inline constexpr const char* kResourcEnd = "RESOURC END";
inline constexpr const char* kFigFileDef = "FIGFILE DEF";
inline constexpr const char* kFigFileRec = "FIGFILE REC";
inline constexpr const char* kFigFileEnd = "FIGFILE END";

// The menu command that shows the loaded profile ("Service Provider Profile", View menu).
inline constexpr int ID_VIEW_SPP = 32798;

class CSppCheck {
 public:
  // factory: how the database connection is made (the program passes CreateKestrinClient
  // of KestrinBusClient.h). No connection and no profile yet.
  explicit CSppCheck(KestrinFactory factory);
  // Releases the profile and, when there is a database connection, asks the database to
  // shut down (a failure of that is ignored).
  ~CSppCheck();
  CSppCheck(const CSppCheck&) = delete;
  CSppCheck& operator=(const CSppCheck&) = delete;

  // 1 when the profile of that name was loaded, 0 otherwise (then nothing is loaded).
  int LoadProfile(const std::string& name);
  // key = FIG type x 100 + extension: 1 when the FIG may be used, 0 when the profile
  // blocks it.
  int IsFigAllowed(int key) const;
  // 1 when the linkage set number (0..4095) is allowed for the link type (0..3).
  int IsLinkageAllowed(int linkType, int lsn) const;
  // The allowed announcement flags (0..0xFFFF) of the cluster, 0 when it is not allowed.
  int GetClusterAnnouncements(int clusterId) const;
  // Shows the loaded profile through the database (1); 0 when no profile is loaded.
  int ShowProfile();
  // Stores the profile block of a text file in the database under the name; 1 on success.
  int InsertProfileFromFile(const std::filesystem::path& path, const std::string& name);
  // Stores the EGD block of a text file in the database; 1 when a complete block was
  // stored.
  int SetEgdFromFile(const std::filesystem::path& path);
  // The EGD text of the database; 1 when it is not empty.
  int GetEgd(std::string& text);

  // The state the checks answer from (for the document's lists and for tests).
  bool IsLoaded() const { return m_bLoaded != 0; }
  bool HasDatabase() const { return m_pKestrin != nullptr; }
  uint32_t Fig0Mask() const { return m_nFig0Mask; }
  uint32_t Fig1Mask() const { return m_nFig1Mask; }
  // -1 before a load.
  int RowCount(SppIdKind kind) const { return m_nRows[kind]; }
  const std::vector<IdRow>& Rows(SppIdKind kind) const { return m_Rows[kind]; }

 private:
  // Makes the database connection when there is none; false when that fails.
  bool EnsureDatabase();
  void ClearTables();
  void BuildLinkageTable();
  void BuildClusterTable();

  KestrinFactory m_Factory;
  std::shared_ptr<IKestrinClient> m_pKestrin;
  std::shared_ptr<IProviderProfile> m_pProfile;
  int m_bLoaded = 0;
  uint32_t m_nFig0Mask = 0;
  uint32_t m_nFig1Mask = 0;
  std::array<int, kSppIdKinds> m_nRows;
  std::array<std::vector<IdRow>, kSppIdKinds> m_Rows;
  // Bit 0 LIH, bit 1 LIS, bit 2 LNH, bit 3 LNS.
  std::array<uint8_t, kLinkageSets> m_LinkageTable;
  std::array<uint32_t, kClusterIds> m_ClusterTable;
};

}  // namespace vyd::figencoding
