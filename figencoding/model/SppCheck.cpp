#include "figencoding/model/SppCheck.h"

#include <climits>
#include <cstdio>
#include <string_view>

#include "platform/Log.h"

namespace vyd::figencoding {

using platform::FAILED;
using platform::LogF;
using platform::LogLevel;

namespace {

// Bits of the linkage table, in the order of the kinds LIH, LIS, LNH, LNS.
constexpr std::array<SppIdKind, 4> kLinkageKinds = {SPP_LIH, SPP_LIS, SPP_LNH, SPP_LNS};

// A text file read as a stdio text stream reads it (CR LF is one "\n"), one whole line
// (with its "\n") at a time. Of a line longer than any block may be, only the start is
// kept (enough to refuse it).
class LineReader {
 public:
  explicit LineReader(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "rb")) {}
  ~LineReader() {
    if (file_) std::fclose(file_);
  }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool IsOpen() const { return file_ != nullptr; }

  // The next line; false at the end of the file.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    for (int c; (c = std::fgetc(file_)) != EOF;) {
      any = true;
      if (c == '\r') {
        const int next = std::fgetc(file_);
        if (next == '\n')
          c = '\n';
        else if (next != EOF)
          std::ungetc(next, file_);
      }
      if (line.size() <= kMaxFileBlock) line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    return any;
  }

 private:
  std::FILE* file_;
};

bool Holds(std::string_view line, const char* word) {
  return line.find(word) != std::string_view::npos;
}

// Appends a line to a block; false (and a log line) when the block would grow past the
// bound.
bool AppendBounded(std::string& block, const std::string& line, const std::filesystem::path& path) {
  if (block.size() + line.size() > kMaxFileBlock) {
    LogF(LogLevel::Warning, "the block in %s is longer than %zu characters and is not taken", path.c_str(),
         kMaxFileBlock);
    return false;
  }
  block += line;
  return true;
}

}  // namespace

CSppCheck::CSppCheck(KestrinFactory factory) : m_Factory(std::move(factory)) {
  ClearTables();
}

CSppCheck::~CSppCheck() {
  m_pProfile.reset();
  if (m_pKestrin) m_pKestrin->ShutDown();
}

bool CSppCheck::EnsureDatabase() {
  if (m_pKestrin) return true;
  if (!m_Factory) return false;
  std::shared_ptr<IKestrinClient> made;
  const HRESULT hr = m_Factory(&made);
  if (FAILED(hr) || !made) {
    LogF(LogLevel::Info,
         "the profile database cannot be reached (0x%08X); the program works without a profile",
         static_cast<unsigned>(hr));
    return false;
  }
  m_pKestrin = std::move(made);
  return true;
}

void CSppCheck::ClearTables() {
  m_bLoaded = 0;
  m_nFig0Mask = 0;
  m_nFig1Mask = 0;
  m_nRows.fill(-1);
  for (auto& rows : m_Rows) rows.clear();
  m_LinkageTable.fill(0);
  m_ClusterTable.fill(0);
}

int CSppCheck::LoadProfile(const std::string& name) {
  ClearTables();
  if (!EnsureDatabase()) return 0;
  m_pProfile.reset();
  std::shared_ptr<IProviderProfile> profile;
  if (FAILED(m_pKestrin->Get_Profile(name, &profile)) || !profile) return 0;

  uint32_t high = 0, low0 = 0, low1 = 0;
  if (FAILED(profile->Get_FIGBLCK(0, &high, &low0))) return 0;
  if (FAILED(profile->Get_FIGBLCK(1, &high, &low1))) return 0;
  std::array<int, kSppIdKinds> counts;
  std::array<std::vector<IdRow>, kSppIdKinds> rows;
  for (int kind = 0; kind < kSppIdKinds; ++kind) {
    uint32_t number = 0;
    if (FAILED(profile->Get_Valid_IDs(kSppIdKindNames[kind], &rows[kind], &number))) return 0;
    // nothing is read beyond the rows the answer holds
    if (number > static_cast<uint32_t>(INT_MAX) || rows[kind].size() < number) return 0;
    rows[kind].resize(number);
    counts[kind] = static_cast<int>(number);
  }

  m_pProfile = std::move(profile);
  m_nFig0Mask = low0;
  m_nFig1Mask = low1;
  m_nRows = counts;
  m_Rows = std::move(rows);
  m_bLoaded = 1;
  BuildLinkageTable();
  BuildClusterTable();
  return 1;
}

void CSppCheck::BuildLinkageTable() {
  for (size_t k = 0; k < kLinkageKinds.size(); ++k) {
    const SppIdKind kind = kLinkageKinds[k];
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    const int count = m_nRows[kind];
    if (count < 1 || count >= kMaxLinkageRows) continue;
    for (int row = 0; row < count; ++row) {
      // ids are 32-bit values bit for bit: a negative one lies above 4095 too
      const uint32_t first = static_cast<uint32_t>(m_Rows[kind][row][0]);
      const uint32_t last = static_cast<uint32_t>(m_Rows[kind][row][1]);
      if (first >= kLinkageSets || last >= kLinkageSets) return;  // later rows and kinds stay out
      for (uint32_t lsn = first; lsn <= last; ++lsn) m_LinkageTable[lsn] |= bit;
    }
  }
}

void CSppCheck::BuildClusterTable() {
  const int count = m_nRows[SPP_CLUSTER];
  for (int row = 0; row < count; ++row) {
    const int32_t id = m_Rows[SPP_CLUSTER][row][0];
    const int32_t flags = m_Rows[SPP_CLUSTER][row][1];
    if (id < 0 || id >= kClusterIds || flags < 0 || flags > 0xFFFF) return;
    m_ClusterTable[id] = static_cast<uint32_t>(flags);
  }
}

int CSppCheck::IsFigAllowed(int key) const {
  if (!m_bLoaded) return 1;
  const int type = key / 100;
  if (type > 1) return 1;
  const int ext = key - 100 * type;
  if (ext < 0) return 1;
  if (type == 0) return ext > 31 ? 1 : ((m_nFig0Mask >> ext) & 1u) == 0;
  return ext > 6 ? 1 : ((m_nFig1Mask >> ext) & 1u) == 0;
}

int CSppCheck::IsLinkageAllowed(int linkType, int lsn) const {
  if (!m_bLoaded || lsn < 0 || lsn >= kLinkageSets || linkType < 0 || linkType > 3) return 0;
  return (m_LinkageTable[lsn] & (1u << linkType)) != 0;
}

int CSppCheck::GetClusterAnnouncements(int clusterId) const {
  if (!m_bLoaded || clusterId < 0 || clusterId >= kClusterIds) return 0;
  return static_cast<int>(m_ClusterTable[clusterId]);
}

int CSppCheck::ShowProfile() {
  if (!m_bLoaded || !m_pProfile || !m_pKestrin) return 0;
  m_pKestrin->ShowProfile(m_pProfile);
  return 1;
}

int CSppCheck::InsertProfileFromFile(const std::filesystem::path& path, const std::string& name) {
  if (!EnsureDatabase()) return 0;
  if (path.empty()) return 0;
  LineReader file(path);
  if (!file.IsOpen()) return 0;
  std::string block, line;
  bool inBlock = false;
  while (file.Next(line)) {
    if (!inBlock && Holds(line, kResourcDef)) inBlock = true;
    if (!inBlock) continue;
    if (!AppendBounded(block, line, path)) return 0;
    if (Holds(line, kResourcEnd)) break;
  }
  // also an empty block when the file held none: the database decides
  return FAILED(m_pKestrin->InsertProfile(name, block)) ? 0 : 1;
}

int CSppCheck::SetEgdFromFile(const std::filesystem::path& path) {
  if (!m_pKestrin) return 0;
  auto clear = [this] {
    m_pKestrin->Set_EGD(std::string());
    return 0;
  };
  if (path.empty()) return clear();
  LineReader file(path);
  if (!file.IsOpen()) return clear();
  std::string block, line;
  bool started = false, ended = false;
  while (file.Next(line)) {
    const bool def = Holds(line, kFigFileDef);
    const bool rec = !def && Holds(line, kFigFileRec);  // taken also before the start
    const bool end = !def && !rec && Holds(line, kFigFileEnd);
    if (!def && !rec && !end) continue;  // other lines are skipped
    started = started || def;
    ended = end;
    if (!AppendBounded(block, line, path)) return clear();
    if (ended) break;
  }
  if (!started || !ended) return clear();
  if (FAILED(m_pKestrin->Set_EGD(block))) return clear();
  return 1;
}

int CSppCheck::GetEgd(std::string& text) {
  if (!m_pKestrin) return 0;
  std::string egd;
  if (FAILED(m_pKestrin->Get_EGD(&egd))) return 0;
  text = std::move(egd);
  return text.empty() ? 0 : 1;
}

}  // namespace vyd::figencoding
