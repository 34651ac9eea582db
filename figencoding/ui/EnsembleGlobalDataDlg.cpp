/*
 * Turns the text of the ensemble global data into tab-separated lines and shows them in a list
 * box. On opening, OnInitDialog places the window, fetches the text from the document and hands it
 * to ListRecords, which cuts out the records and has EgdRecordLine format each one. The helpers
 * decode the hex digits directly from the text, without converting a record to bytes first.
 * CreateControls has to run before OnInitDialog, which uses the list box.
 */
#include "figencoding/ui/EnsembleGlobalDataDlg.h"

#include <cctype>

#include "common/Format.h"
#include "figencoding/model/FigCategories.h"
#include "figencoding/model/SppCheck.h"
#include "figencoding/ui/FigDialogTable.h"
#include "figencoding/ui/NeloDocument.h"
#include "platform/MessageService.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {

// The casts are needed because isspace is undefined for negative values. The result points into
// the caller's text.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hex number of the digits first .. first + count - 1; -1 when one is missing or no
// hex digit.
long HexAt(std::string_view text, size_t first, size_t count) {
  if (first + count > text.size()) return -1;
  long value = 0;
  for (size_t i = first; i < first + count; ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// "%04x": up to four hex digits; nothing when the first is none.
bool ReadHeaderWord(std::string_view text, unsigned& h) {
  h = 0;
  // A shorter run is not padded: "12" gives 0x0012, which EgdRecordLine reads as type 0, extension
  // 18.
  size_t n = 0;
  while (n < 4 && n < text.size() && HexDigit(text[n]) >= 0) h = h * 16 + static_cast<unsigned>(HexDigit(text[n++]));
  return n > 0;
}

// Positions count hex characters, two to a byte, and the header takes 0 to 3. Missing or bad
// digits give an empty parameter, but the record is still listed.
std::string Parameter(int type, int extension, std::string_view hex) {
  if (type == 0 && extension == 9) {
    // In 050940E001 the byte 40 is skipped, and E0 and 01 give "ECC= e0, Int.Tab.= 1".
    const long ecc = HexAt(hex, 6, 2);
    const long table = HexAt(hex, 8, 2);
    if (ecc < 0 || table < 0) return std::string();
    return Format("ECC= %02x, Int.Tab.= %d", static_cast<unsigned>(ecc), static_cast<int>(table));
  }
  if (type == 0 && extension == 11) {
    // Three digits make 12 bits, of which the top one is dropped: 1C1 splits into 7 and 1, shown
    // as 07/01.
    const long v = HexAt(hex, 5, 3);
    if (v < 0) return std::string();
    return Format("RegId= %02x/%02x", static_cast<unsigned>((v >> 6) & 0x1F), static_cast<unsigned>(v & 0x3F));
  }
  if (type == 1 && extension == 2) {
    const long v = HexAt(hex, 4, 2);
    if (v < 0) return std::string();
    // Bit 6 says that a second number follows: 4A05 gives 10/005, while 0A gives 10 alone.
    if (v & 0x40) {
      const long w = HexAt(hex, 6, 2);
      if (w < 0) return std::string();
      return Format("PTy= %02d/%03d", static_cast<int>(v & 0x3F), static_cast<int>(w));
    }
    return Format("PTy= %02d", static_cast<int>(v & 0x3F));
  }
  if (type == 1 && extension == 3) {
    const long v = HexAt(hex, 4, 2);
    if (v < 0) return std::string();
    return Format("RegId= %02x/%02x", 0u, static_cast<unsigned>(v & 0x3F));
  }
  return std::string();
}

}  // namespace

bool EgdRecordLine(std::string_view record, std::string& line) {
  const std::string_view hex = TrimBlanks(record);
  unsigned h = 0;
  if (!ReadHeaderWord(hex, h)) return false;
  const int type = static_cast<int>((h >> 13) & 7);
  // -1 stands for a type whose extension is not shown. The type is the top three bits, so 3502 is
  // type 1, extension 2.
  int extension = -1;
  if (type == 0) extension = static_cast<int>(h & 0x1F);
  if (type == 1 || type == 2) extension = static_cast<int>(h & 7);
  const std::string parameter = Parameter(type, extension, hex);
  const std::string head = extension >= 0 ? Format("%01d/%02d", type, extension) : Format("%01d", type);
  line = head + "\t" + parameter + "\t" + std::string(hex);
  return true;
}

CEnsembleGlobalDataDlg::CEnsembleGlobalDataDlg(CNeloView* view)
    : CToolDialog(view, kCloseEgdDialog,
                  platform::DialogTemplate{IDD_ENSEMBLE_GLOBAL_DATA, "Ensemble Global Data", 320, 180}) {}

CEnsembleGlobalDataDlg::~CEnsembleGlobalDataDlg() = default;

void CEnsembleGlobalDataDlg::CreateControls(platform::DialogBuilder& b) {
  // The captions are built from the same tab stops as the list, so each stays over its column when
  // a stop changes.
  b.Text("Type/Ext", 9, 6, 34, 8);
  b.Text("parameter", 9 + kEgdTabStop1, 6, 70, 8);
  b.Text("FIG data", 9 + kEgdTabStop2, 6, 70, 8);
  m_list = b.List(IDC_EGD_LIST, 7, 16, 306, 138, 0);
  b.PushButton(platform::IDOK, "OK", 135, 160, 50, 14, true);
}

bool CEnsembleGlobalDataDlg::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // 1. placed as the FIG dialogs are
  const QRect frame = frameGeometry();
  // Only the left and top edges are used afterwards; the size stays as built.
  FigRect r{frame.left(), frame.top(), frame.left() + width(), frame.top() + height()};
  PositionFigDialog(r);
  move(r.left, r.top);
  // 2. the list
  m_list->SetTabStops({kEgdTabStop1, kEgdTabStop2});
  m_list->ResetContent();
  // 3. the profile's ensemble global data
  INeloDocument* doc = Document();
  std::string text;
  if (!doc || !doc->GetEnsembleGlobalData(text)) {
    platform::AfxMessageBox(kNoEgdText);
  } else if (!ListRecords(text)) {
    platform::AfxMessageBox(kEgdNoFigsText);
  }
  return true;
}

bool CEnsembleGlobalDataDlg::ListRecords(std::string_view text) {
  if (text.empty()) return false;
  const std::string_view keyword = kFigFileRec;
  size_t from = 0;
  for (;;) {
    const size_t found = text.find(keyword, from);
    if (found == std::string_view::npos) return true;
    const size_t start = found + keyword.size();
    const size_t end = text.find(';', start);
    if (end == std::string_view::npos) return false;
    std::string line;
    if (!EgdRecordLine(text.substr(start, end - start), line)) return false;
    // Without a list box the text is still checked to its end.
    if (m_list) m_list->AddString(line);
    // The search goes on behind the keyword just found, so each pass moves forward.
    from = start;
  }
}

}  // namespace vyd::figencoding
