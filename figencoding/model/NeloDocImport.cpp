// The import of the main program's exchange file neloimport.fst.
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
#include "figencoding/model/coders/FigCoder.h"

namespace vyd::figencoding {
namespace {

bool Begins(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

// Only blanks are removed, not tabs; a text of blanks alone gives an empty string.
std::string TrimStart(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The record text of a "FIGFILE REC" line: after the keyword, blanks at its start removed,
// up to the first ";".
std::string RecordText(const std::string& line) {
  // The caller must have checked that the trimmed line starts with the keyword, since substr
  // throws when the line is shorter than it. A record without ";" is taken to the line's end.
  std::string rest = TrimStart(TrimStart(line).substr(std::strlen("FIGFILE REC")));
  const size_t semicolon = rest.find(';');
  return semicolon == std::string::npos ? rest : rest.substr(0, semicolon);
}

// Label keys are 100 or 200 plus the extension. The ensemble label's key 100 is left out, so such
// a record of the import file is taken from the FIG section itself.
bool IsLabelKey(int key) { return key == 101 || key == 104 || key == 105 || key == 201 || key == 204 || key == 205; }

}  // namespace

void CNeloDoc::ReportError(const std::string& text) {
  AddMessage(text, true);
  CMessageHolder(text).ShowStored();
}

int CNeloDoc::FillListsFromProfile() {
  for (int type = 0; type < 4; ++type) {
    for (int lsn = 0; lsn < kLinkageSets; ++lsn) {
      if (m_SppCheck.IsLinkageAllowed(type, lsn)) m_DataLists.LinkageSets().SetEntry(lsn, type, 1);
    }
  }
  for (int cluster = 0; cluster < kClusterIds; ++cluster) {
    // No flags means that the profile names no announcements for the cluster, and it gets no
    // entry.
    const int flags = m_SppCheck.GetClusterAnnouncements(cluster);
    if (flags != 0) m_DataLists.ProfileClusters().SetEntry(cluster, flags, "", 0);
  }
  std::string egd;
  if (m_SppCheck.GetEgd(egd)) {
    m_DataLists.RegionLabels().AddFromFigText(egd);
    if (m_SppCheck.GetEgd(egd)) m_DataLists.PtyLabels().AddFromFigText(egd);
  }
  return 0;
}

int CNeloDoc::TakeEnsembleDataFromEgd() {
  std::string egd;
  if (!m_SppCheck.GetEgd(egd)) return 1;
  size_t at = 0;
  // The search position moves past the keyword at once, so that a record skipped with continue is
  // not found again. A last record without ";" runs to the end of the text.
  while ((at = egd.find(kFigFileRec, at)) != std::string::npos) {
    at += std::strlen(kFigFileRec);
    const size_t end = egd.find(';', at);
    const std::string record = TrimStart(egd.substr(at, end == std::string::npos ? std::string::npos : end - at));
    const long head = HexValueAt(record, 0, 4);
    if (head < 0) return 1;
    // The first four digits are the two header bytes: the type is in the top three bits, the
    // extension in the low five. "050940E001" gives 0x0509, so type 0 and extension 9; the ECC is
    // then E0 at digit 6 and the table 01 at digit 8.
    if (((head >> 13) & 7) != 0 || (head & 0x1F) != 9) continue;
    const long ecc = HexValueAt(record, 6, 2), table = HexValueAt(record, 8, 2);
    if (ecc < 0) return 1;
    m_nEnsembleEcc = static_cast<int>(ecc);
    // A table other than 1 or 2, or one that does not read, leaves the earlier table in place
    // while the ECC is still taken.
    if (table == 1 || table == 2) m_nInterTableId = static_cast<int>(table);
    return 0;
  }
  return 1;
}

// The item belongs to this method until a list has accepted it, so each way out before that
// deletes it. Only a record that does not read or has no list stops the import; a blocked, refused
// or dropped one returns 0 and the next line is read.
int CNeloDoc::TakeFigRecord(const std::string& line, bool received, bool conditional, int condition) {
  const char* name = conditional ? "[ConditionalFIGFILE]" : "[FIGFILE]";
  const std::string text = RecordText(line);
  auto* item = new CFigItem;
  if (SetFigItemHex(item, text) != 0) {
    delete item;
    ReportError(Format("ERROR: Syntax Error in Section %s !", name));
    return 1;
  }
  // This check comes before the label test, so a blocked label also gives its warning although it
  // would be dropped anyway.
  if (!IsFigAllowedBySpp(item)) {
    AddMessage(conditional ? Format("Warning: FIG %01d/%02d (%10s..) blocked by SPP !", item->GetFigType(),
                                    item->GetFigExtension(), item->Text())
                           : Format("Warning: FIG %01d/%02d (%s..) blocked by SPP !", item->GetFigType(),
                                    item->GetFigExtension(), text.substr(0, 10).c_str()));
    delete item;
    return 0;
  }
  const int key = GetFigKeyOfText(item->Text());
  // labels come in through the [LABEL] section, or from the SPP file
  const bool label = received ? (key == 100 || key == 101 || key == 104 || key == 105) : IsLabelKey(key);
  if (!conditional && label) {
    delete item;
    return 0;
  }
  item->SetSequence(-1);
  item->SetImported(1);
  // The ensemble library is asked first, the service library only when the first has no list for
  // the key. A negative key has no list and ends in the error below.
  CFigList* list = key < 0 ? nullptr : m_pEnsembleLibrary->FindList(key);
  if (!list && key >= 0) list = m_pServiceLibrary->FindList(key);
  if (!list) {
    delete item;
    ReportError(received ? std::string("ERROR: in Import Data !") : Format("ERROR: in Import File \"%s\" !", kImportFileName));
    return 1;
  }
  std::string warning;
  if (m_FigVerifier.CheckFig(item->Text(), warning)) {
    if (!warning.empty()) AddMessage(warning);
    delete item;
    return 0;
  }
  if (conditional) {
    item->SetCondition(condition);
  } else {
    m_DataLists.RegionLabels().AddFromFig(item->Text());
  }
  // A list FIG can be spread over several records with the same key text. The first gets
  // continuation 1, the later ones 2. The search must come before the append, or the record would
  // find itself and no record would be a first one.
  if (key < 100 && IsListFigExtension(key)) {
    std::string keyText;
    BuildListKeyText(keyText, item->Text());
    item->SetContinuation(list->FindByKeyText(keyText) ? 2 : 1);
    item->SetKeyText(keyText.c_str());
    if (list->AppendItem(item) != 0) {
      delete item;
      return 0;
    }
  } else if (list->AddItem(item) != 0) {
    delete item;
    return 0;
  }
  // A later record of a list FIG is stored but not passed to the ensemble data.
  if (item->GetContinuation() != 2) m_EnsembleData.FigCodingDispatch(item, 0);
  return 0;
}

// Reads the file as a row of sections, each closed by an empty line; a title is recognised only
// between sections. The order in the file matters: the header's type selects the FIG section, its
// file name decides which labels are ours, the profile must be loaded before records are checked
// against it, and component labels need the configuration. An error stops the reading, but what
// was taken before it stays in the document.
void CNeloDoc::ImportFigFile() {
  const std::filesystem::path path = m_folder / kImportFileName;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    ReportError(Format("ERROR: Unable to open file: \"%s\" !", kImportFileName));
    return;
  }
  enum Section { kNone, kHeader, kSpp, kFigFile, kLabel, kExtLabel, kMci, kCondFig };
  Section section = kNone;
  bool headerSeen = false, headerComplete = false, conditionKnown = false, stop = false;
  int condition = -1;
  std::string mciText;

  const auto endSpp = [&]() {
    if (!m_SppCheck.LoadProfile(m_strProfileName)) {
      ReportError(Format("ERROR: No access to Profile: \"%s\" !", m_strProfileName.c_str()));
    }
    FillListsFromProfile();
    TakeEnsembleDataFromEgd();
  };
  const auto endMci = [&]() {
    // Only a failure of the second call stops the import. The services are taken after it because
    // they come from the configuration's list.
    m_DataLists.TakeConfDef(mciText);
    if (m_DataLists.ParseConfDef(mciText) != 0) {
      ReportError("ERROR: Syntax Error in Section MCI (calculating MCI_BPS) !");
      return false;
    }
    TakeMciServices();
    return true;
  };
  std::string line;
  while (!stop && ReadLine(file, line)) {
    if (line.empty()) {
      // Only an empty line completes the header. A file that ends inside it is reported as
      // incomplete, while SPP and MCI sections are also taken at the file's end.
      if (section == kHeader) headerComplete = true;
      if (section == kSpp) endSpp();
      if (section == kMci && !endMci()) stop = true;
      section = kNone;
      continue;
    }
    switch (section) {
      case kNone:
        if (Begins(line, "[Header]") && !headerSeen) {
          section = kHeader;
          headerSeen = true;
        } else if (Begins(line, "[SPP]")) {
          section = kSpp;
        } else if (Begins(line, "[FIGFILE]") && m_nFigFileType == 1) {
          // With type 2 this title is passed over and its lines are skipped as unknown text; the
          // conditional section is treated likewise with type 1.
          section = kFigFile;
        } else if (Begins(line, "[LABEL]")) {
          section = kLabel;
        } else if (Begins(line, "[MCI]")) {
          section = kMci;
          mciText.clear();
        } else if (Begins(line, "[ConditionalFIGFILE]") && m_nFigFileType == 2) {
          section = kCondFig;
          // Each conditional section needs its own "Cond=" line; records before it are skipped.
          conditionKnown = false;
        }
        break;
      case kHeader: {
        const size_t equal = line.find('=');
        const std::string value = equal == std::string::npos ? std::string() : TrimStart(line.substr(equal + 1));
        if (Begins(line, "Mode=")) {
          // A mode other than the two below means show; generate is coding with the additional
          // flag.
          m_nWorkMode = WORK_MODE_SHOW;
          if (value == "FIGFILE_CODING") m_nWorkMode = WORK_MODE_CODING;
          if (value == "FIGFILE_GENERATE") {
            m_nWorkMode = WORK_MODE_CODING;
            m_bGenerate = 1;
          }
          break;
        }
        if (m_nWorkMode != WORK_MODE_CODING && m_nWorkMode != WORK_MODE_SHOW) break;
        if (Begins(line, "FIGFILE=")) {
          m_strFigFile = value;
        } else if (Begins(line, "Type=")) {
          if (value == "NOCOND") m_nFigFileType = 1;
          if (value == "COND") m_nFigFileType = 2;
        } else if (Begins(line, "Charset=")) {
          const int charset = std::atoi(value.c_str());
          if (charset > 3) {
            ReportError(Format("ERROR: Value for Charset is to high (%d) !", charset));
            stop = true;
          } else if (charset != m_nCharSet) {
            // The labels are built with the document's character set, not with the file's, so the
            // two must agree.
            ReportError(
                Format("ERROR: Different values for Charset in Program Init (%d) and Import Data (%d) !", m_nCharSet, charset));
            stop = true;
          }
        } else if (Begins(line, "ERROR=")) {
          if (value.find('Y') != std::string::npos) AddMessage("Warning: Imported FIG-File is marked with \"ERROR=Y\" !");
        }
        break;
      }
      case kSpp:
        m_strProfileName = std::string(Trim(line));
        break;
      case kFigFile:
        if (Begins(TrimStart(line), "FIGFILE REC") && TakeFigRecord(line, false, false, -1) != 0) stop = true;
        break;
      case kLabel:
        if (Begins(line, "\\EXTLABEL")) {
          section = kExtLabel;
        } else if (ImportLabelLine(line) != 0) {
          ReportError("ERROR: Syntax Error in Section [LABEL] !");
          stop = true;
        }
        break;
      case kExtLabel:
        if (ImportExtLabelLine(line) != 0) {
          ReportError("ERROR: Syntax Error in SubSection \\EXTLABEL !");
          stop = true;
        }
        break;
      case kMci:
        mciText += line + "\n";
        break;
      case kCondFig:
        if (!conditionKnown) {
          if (Begins(line, "Cond=")) {
            long value = 0;
            const std::string text = TrimStart(line.substr(5));
            size_t digits = 0;
            while (digits < text.size() && std::isxdigit(static_cast<unsigned char>(text[digits]))) ++digits;
            // Only the leading hex digits count: "Cond=1A ;x" has two of them and gives condition
            // 26.
            if (digits == 0 || !ParseNumberStrict(text.substr(0, digits), value, 'x')) {
              ReportError("ERROR: Syntax Error in Section [ConditionalFIGFILE] !");
              stop = true;
            } else {
              condition = static_cast<int>(value);
              conditionKnown = true;
            }
          }
        } else if (Begins(TrimStart(line), "FIGFILE REC") && TakeFigRecord(line, false, true, condition) != 0) {
          stop = true;
        }
        break;
    }
  }
  std::fclose(file);
  if (stop) return;
  // a section that the file's end closes is taken as an empty line would take it
  if (section == kSpp) endSpp();
  if (section == kMci && !endMci()) return;
  if ((m_nWorkMode == WORK_MODE_CODING || m_nWorkMode == WORK_MODE_SHOW) && !headerComplete) {
    ReportError(Format("ERROR: in Import File \" %s\" : File is not complete !", kImportFileName));
    return;
  }
  // With the generate flag set the windows are left alone.
  if (!m_bGenerate && m_pWindows) m_pWindows->ShowImportedLabels();
}

}  // namespace vyd::figencoding
