// The import of a FIG file text received from the ensemble controller (EP installation),
// with the SPP file it names: profile, ensemble global data, the SP deputy's MCI and the
// private label definitions.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/Format.h"
#include "common/StringUtil.h"
#include "figencoding/model/BitCoding.h"
#include "figencoding/model/MessageHolder.h"
#include "figencoding/model/NeloDoc.h"
#include "figencoding/model/TextHelpers.h"
#include "labelcontrol/LabelText.h"
#include "platform/Log.h"

namespace vyd::figencoding {
namespace {

// A line shorter than the prefix compares unequal, so short lines need no length check first.
bool Begins(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

std::string TrimStart(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// Signs, blanks and the empty string are refused, so the text can go to atoi afterwards without a
// check for stray characters.
bool IsDecimal(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The lines of a file, read whole; false when it cannot be opened.
bool ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string line;
  while (ReadLine(file, line)) lines.push_back(line);
  std::fclose(file);
  return true;
}

}  // namespace

// An empty path means refusal. The name may be relative to m_folder or absolute, but the
// normalised result has to lie under m_folder. With m_folder "/st", "a/x.spp" gives "/st/a/x.spp",
// while "/etc/x" is "../etc/x" seen from the folder and is refused.
std::filesystem::path CNeloDoc::ResolveSppPath(const std::string& name) const {
  if (name.empty()) return {};
  const std::filesystem::path given(name);
  // A ".." part is refused before normalising, which would fold "a/../b" into "b" and hide it.
  for (const auto& part : given) {
    if (part == "..") return {};
  }
  const std::filesystem::path base = m_folder.lexically_normal();
  const std::filesystem::path path = (given.is_absolute() ? given : m_folder / given).lexically_normal();
  const auto rel = path.lexically_relative(base);
  // lexically_relative gives an empty path when the two have no common root, for instance on
  // different drives.
  if (rel.empty() || *rel.begin() == "..") return {};
  return path;
}

// Returns 0 without reading when the provider is not 1, so 0 does not prove that a definition was
// taken. 1 stands for a refused path or a file that cannot be opened; otherwise the result is that
// of TakeConfDef.
int CNeloDoc::ReadSppConfDef() {
  if (m_nFigFileProvider != 1) return 0;
  std::vector<std::string> lines;
  const std::filesystem::path path = ResolveSppPath(m_strSppFile);
  if (path.empty() || !ReadLines(path, lines)) return 1;
  std::string text;
  bool inside = false;
  for (const std::string& line : lines) {
    // The block runs from the first line with "CONFDEF DEF" through the one with "CONFDEF END",
    // both included. Without an end line it runs to the end of the file, and without a start line
    // the text stays empty.
    if (!inside && line.find("CONFDEF DEF") != std::string::npos) inside = true;
    if (!inside) continue;
    text += line + "\n";
    if (line.find("CONFDEF END") != std::string::npos) break;
  }
  const int result = m_DataLists.TakeConfDef(text);
  // Runs whatever TakeConfDef returned; the result is passed on afterwards.
  TakeMciServices();
  return result;
}

// Stops with 1 at the first label line that does not parse or cannot be added. Labels of earlier
// lines stay added, as nothing is rolled back.
int CNeloDoc::ReadSppFigLabels() {
  std::vector<std::string> lines;
  const std::filesystem::path path = ResolveSppPath(m_strSppFile);
  if (path.empty() || !ReadLines(path, lines)) return 1;
  const std::string charset = Format("%x", m_nCharSet & 0xF);
  for (const std::string& line : lines) {
    if (!Begins(line, "PRIVATE WIN DEF FIGLABEL")) continue;
    // The prefix has 24 characters and the fields start at column 30, so six more are skipped. A
    // line of 30 characters or fewer leaves nothing and fails at the first field.
    std::string rest = line.size() > 30 ? line.substr(30) : std::string();
    // Cuts the next blank-separated field off rest, which it shortens; false when nothing is left.
    // If SplitAt returns non-zero, the whole remainder becomes the field.
    const auto next = [&](std::string& field) {
      rest = TrimStart(rest);
      if (rest.empty()) return false;
      if (SplitAt(field, rest, ' ') != 0) {
        field = rest;
        rest.clear();
      }
      return true;
    };
    std::string kindField, id, scids, skip, mask, number;
    if (!next(kindField) || kindField.size() < 2) return 1;
    // The last two characters of the first field choose the kind, whatever precedes them.
    const std::string kind = kindField.substr(kindField.size() - 2);
    if (kind != "PR" && kind != "DA" && kind != "PC" && kind != "DC" && kind != "EP") return 1;
    if (!next(id)) return 1;
    // These kinds keep the last four digits, so "0000D210" becomes "D210". DA and DC keep the
    // whole id.
    if (kind == "PR" || kind == "PC" || kind == "EP") id = id.size() > 4 ? id.substr(id.size() - 4) : id;
    const bool component = kind == "PC" || kind == "DC";
    // Component lines carry two more fields here, a decimal number and one that is read past.
    // Leaving them out for the other kinds keeps the mask in step.
    if (component && (!next(scids) || !IsDecimal(scids) || !next(skip))) return 1;
    // number is checked for digits but not used further; it has to be consumed so that rest starts
    // at the label.
    if (!next(mask) || !next(skip) || !next(number) || !IsDecimal(number)) return 1;
    const std::string labelPart = TrimStart(rest);
    // 32 hex digits are the 16 label bytes; anything after them is ignored.
    if (labelPart.size() < 32) return 1;
    const std::string labelHex = labelPart.substr(0, 32);
    std::string label;
    if (labelcontrol::LabelHexToText(label, labelHex, m_nCharSet) != 0) return 1;
    label = label.substr(0, 16);
    int result = 0;
    if (kind == "PR" || kind == "DA") {
      result = AddServiceLabelFig(kind == "PR" ? 'P' : 'D', id, labelHex, label, mask, charset, false);
    } else if (component) {
      // The number is handed over as one hex digit, so "10" becomes "a".
      result = AddComponentLabelFig(kind == "PC" ? 'P' : 'D', id, labelHex, label, mask, charset,
                                    Format("%x", std::atoi(scids.c_str()) & 0xF), false);
    } else {
      result = AddEnsembleLabelFig(id, labelHex, label, mask, charset);
    }
    if (result != 0) return 1;
  }
  return 0;
}

// Walks the text line by line as a small state machine: a bracketed line opens a section and an
// empty line closes it. The header has to precede [SPP], because the SPP steps use its provider
// and charset. Members set before an early return keep their new values.
void CNeloDoc::ImportReceivedFigFile() {
  if (m_nProviderMode != PROVIDER_MODE_EP) return;
  // Reset first, so a header without ExtLabelFlag does not inherit the value of an earlier import.
  m_nExtLabelFlag = -1;
  const std::string text = m_pFrame ? m_pFrame->ReceivedText() : std::string();
  const size_t lastEnd = text.rfind('\n');
  if (lastEnd == std::string::npos) {
    ReportError("ERROR: Import Data not complete !");
    return;
  }
  enum Section { kNone, kHeader, kFigFile, kSpp };
  Section section = kNone;
  bool headerSeen = false, headerComplete = false;
  size_t at = 0;
  // the text after the last line end is not read
  while (at <= lastEnd) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      // An empty line after the header is the sign of completeness; a text that ends inside the
      // header is reported as incomplete below.
      if (section == kHeader) headerComplete = true;
      section = kNone;
      continue;
    }
    switch (section) {
      case kNone:
        if (Begins(line, "[Header]") && !headerSeen) {
          section = kHeader;
          headerSeen = true;
        } else if (Begins(line, "[FIGFILE]")) {
          section = kFigFile;
        } else if (Begins(line, "[SPP]")) {
          section = kSpp;
        }
        break;
      case kHeader: {
        const size_t equal = line.find('=');
        const std::string value = equal == std::string::npos ? std::string() : TrimStart(line.substr(equal + 1));
        if (Begins(line, "ProviderMode=")) {
          // The comparison is exact, and any other value leaves the provider as it was.
          if (value == "EP") m_nFigFileProvider = 0;
          if (value == "SP") m_nFigFileProvider = 1;
        } else if (Begins(line, "FIGFILE=")) {
          m_strFigFile = value;
        } else if (Begins(line, "Charset=")) {
          m_nCharSet = std::atoi(value.c_str());
          if (m_nCharSet > 3) {
            ReportError(Format("ERROR: Value for Charset is to high (%d) !", m_nCharSet));
            return;
          }
        } else if (Begins(line, "ExtLabelFlag=")) {
          m_nExtLabelFlag = std::atoi(value.c_str());
          if (m_nExtLabelFlag > 1) m_nExtLabelFlag = -1;
        } else if (Begins(line, "DABMode=")) {
          m_nDabMode = std::atoi(value.c_str());
          if (m_nDabMode < 1 || m_nDabMode > 4) {
            ReportError(Format("ERROR: Value for DAB Mode out of range (%d) !", m_nDabMode));
            return;
          }
        } else if (Begins(line, "ERROR=")) {
          if (value.find('Y') != std::string::npos) AddMessage("Warning: Imported FIG-File is marked with \"ERROR=Y\" !");
        }
        break;
      }
      case kFigFile:
        // Leading blanks are tolerated for the test, but the line is passed on unchanged. A
        // failing record ends the import at once, without the completeness check or the display of
        // regions.
        if (Begins(TrimStart(line), "FIGFILE REC") && TakeFigRecord(line, true, false, -1) != 0) return;
        break;
      case kSpp: {
        // Set before the reads below, since ReadSppConfDef and ReadSppFigLabels resolve the path
        // from this member again.
        m_strSppFile = line;
        // the controller names a file of the station folder; any other place is refused
        const std::filesystem::path path = ResolveSppPath(line);
        if (path.empty()) {
          ReportError("ERROR: Could not read SPP file !");
          break;
        }
        // The profile must be inserted and loaded before the lists are filled from it. Failures
        // here are reported, but the following steps still run.
        if (!m_SppCheck.InsertProfileFromFile(path, "Profile")) ReportError("ERROR: Could not read SPP file !");
        if (!m_SppCheck.LoadProfile("Profile")) ReportError("ERROR: No access to Profile !");
        if (!m_SppCheck.SetEgdFromFile(path)) AddMessage("Warning: Not able to load Ensemble Global Data (EGD)!");
        FillListsFromProfile();
        TakeEnsembleDataFromEgd();
        if (m_nFigFileProvider == 1) ReadSppConfDef();
        ReadSppFigLabels();
        break;
      }
    }
  }
  if (!headerComplete) {
    ReportError("ERROR: Import Data not complete !");
    return;
  }
  if (m_pWindows) m_pWindows->ShowImportedRegions();
}

// The log entry is written in every mode, the answer and the box belong to EP mode. Both counts
// serve the messages alone.
void CNeloDoc::RefuseReceivedFigFile(size_t lines, size_t kept) {
  platform::LogF(platform::LogLevel::Warning,
                 "a FIG file of %zu lines from the ensemble controller is refused: the link takes %zu", lines, kept);
  if (m_nProviderMode != PROVIDER_MODE_EP) return;
  // The header of the file names it in the answer: its first section, read with the
  // import's rules but without its messages (a value out of range keeps the setting), and
  // the first line of its "[SPP]" section.
  const std::string text = m_pFrame ? m_pFrame->ReceivedText() : std::string();
  enum Section { kNone, kHeader, kSpp, kDone };
  Section section = kNone;
  bool headerSeen = false;
  for (size_t at = 0; at < text.size() && section != kDone;) {
    // Without a further line end npos is cut to the text size, so an unterminated last line is
    // read here, unlike in the import.
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      section = kNone;
      continue;
    }
    const size_t equal = line.find('=');
    const std::string value = equal == std::string::npos ? std::string() : TrimStart(line.substr(equal + 1));
    if (section == kHeader) {
      if (Begins(line, "ProviderMode=")) {
        if (value == "EP") m_nFigFileProvider = 0;
        if (value == "SP") m_nFigFileProvider = 1;
      } else if (Begins(line, "FIGFILE=")) {
        m_strFigFile = value;
      } else if (Begins(line, "Charset=")) {
        const int charset = std::atoi(value.c_str());
        if (charset >= 0 && charset <= 3) m_nCharSet = charset;
      } else if (Begins(line, "DABMode=")) {
        const int mode = std::atoi(value.c_str());
        if (mode >= 1 && mode <= 4) m_nDabMode = mode;
      }
    } else if (section == kSpp) {
      m_strSppFile = line;
      // The scan ends here, so a header placed after this section would not be read.
      section = kDone;
    } else if (Begins(line, "[Header]") && !headerSeen) {
      section = kHeader;
      headerSeen = true;
    } else if (Begins(line, "[SPP]")) {
      section = kSpp;
    }
  }
  const std::string error =
      Format("ERROR: The FIG file \"%s\" from the ensemble controller has %zu lines, more than %zu: it is refused !",
             m_strFigFile.c_str(), lines, kept);
  AddMessage(error, true);
  // the answer goes out before the box waits for the operator
  if (m_pFrame && !m_pFrame->SendMailslotText(EpFigFileText({})))
    AddMessage("ERROR: The FIG file could not be sent to the ensemble controller !", true);
  CMessageHolder(error).ShowStored();
}

}  // namespace vyd::figencoding
