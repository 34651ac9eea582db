/*
 * Builds and fills two read-only dialogs, one for the FIG byte rate and one for the document's
 * state and messages. In both, CreateControls makes the controls, then OnInitDialog reads the
 * document through the view into string members, and UpdateData(false) copies these into the
 * controls through DoDataExchange. Values are read once per opening, so a change in the document
 * while a dialog is open does not show.
 */
#include "figencoding/ui/StatusDlgs.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "common/Format.h"
#include "figencoding/model/DataLists.h"
#include "figencoding/model/FigLibrary.h"
#include "figencoding/model/coders/NeloCodingContext.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/NeloView.h"
#include "platform/MessageService.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

namespace {
// Gives null for a missing view as well as for a view without a document, so callers need a single
// test.
INeloDocument* DocumentOf(CNeloView* view) { return view ? view->GetDocument() : nullptr; }
}  // namespace

// --- Statistics ---------------------------------------------------------------------------

CStatisticsDlg::CStatisticsDlg(CNeloView* view)
    : platform::Dialog(platform::DialogTemplate{IDD_STATISTICS, "Nelo: Statistics", 180, 98}), m_pView(view) {}

CStatisticsDlg::~CStatisticsDlg() = default;

void CStatisticsDlg::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("FIC Rate", 4, 4, 172, 68, IDC_STAT_GROUP);
  b.Text("Rate [Bytes/s]", 12, 19, 74, 8, platform::SS_LEFT, IDC_STAT_RATE_CAPTION);
  b.Edit(IDC_STAT_RATE, 92, 17, 76, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  // Kept in a member, like the progress bar, because OnInitDialog hides both.
  m_staticCapacity = b.Text("used FIC Capacity", 12, 38, 74, 8, platform::SS_LEFT, IDC_STAT_CAPACITY_CAPTION);
  b.Text("used", 92, 30, 30, 8, platform::SS_LEFT, IDC_STAT_USED_CAPTION);
  m_progress = b.Control(new QProgressBar, IDC_STAT_PROGRESS, 92, 39, 76, 9);
  m_progress->setTextVisible(false);
  b.Text("maximum (SPP)", 12, 56, 74, 8, platform::SS_LEFT, IDC_STAT_MAXIMUM_CAPTION);
  b.Edit(IDC_STAT_MAXIMUM, 92, 54, 76, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  // Centred in the 180 unit wide dialog: (180 - 50) / 2 = 65.
  b.PushButton(platform::IDOK, "Close", 65, 78, 50, 14, true);
}

void CStatisticsDlg::DoDataExchange(platform::DataExchange& dx) {
  // Only the two texts are exchanged; the progress bar is set directly in OnInitDialog.
  platform::DDX_Text(dx, IDC_STAT_RATE, m_strRate);
  platform::DDX_Text(dx, IDC_STAT_MAXIMUM, m_strMaximum);
}

bool CStatisticsDlg::OnInitDialog() {
  // 1. the progress bar counts in steps of 1
  m_progress->setRange(0, 100);
  if (INeloDocument* doc = DocumentOf(m_pView)) {
    // 2. the libraries' FIGs of the FIG file type and the configuration
    INeloCodingContext& context = doc->CodingContext();
    // Chooses which FIGs the two libraries count; it is 0 before an import. The rate from the data
    // lists does not depend on it.
    const int selector = doc->GetFigFileType();
    double rate = 0.0;
    // A source that is missing adds nothing to the sum. With 120.5 from the services, 30.25 from
    // the ensemble and 10 from the data lists, the field shows "160.75".
    if (CFigLibrary* services = context.GetServiceLibrary()) rate += services->FigByteRate(selector);
    if (CFigLibrary* ensemble = context.GetEnsembleLibrary()) rate += ensemble->FigByteRate(selector);
    if (CDataLists* lists = context.GetDataLists()) rate += lists->GetMciByteRate();
    m_strRate = Format("%.2f", rate);
    m_strMaximum = kNoSppText;
    // No used share is worked out here, so the bar is set to 0 and hidden together with its
    // caption.
    m_progress->setValue(0);
    m_staticCapacity->hide();
    m_progress->hide();
  }
  // 3. the members into the controls
  UpdateData(false);
  return true;
}

// --- Status -------------------------------------------------------------------------------

CStatusDlg::CStatusDlg(CNeloView* view)
    : platform::Dialog(platform::DialogTemplate{IDD_STATUS, "Nelo: Status", 260, 196}), m_pView(view) {}

CStatusDlg::~CStatusDlg() = default;

void CStatusDlg::CreateControls(platform::DialogBuilder& b) {
  b.Text("Profile (SPP)", 7, 9, 56, 8);
  b.Edit(IDC_STATUS_PROFILE, 66, 7, 187, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.Text("FIG File name", 7, 25, 56, 8);
  b.Edit(IDC_STATUS_FIGFILE, 66, 23, 120, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  // The caption and its field are kept in members because OnInitDialog shows or hides them as a
  // pair.
  m_staticType = b.Text("Type", 193, 25, 20, 8, platform::SS_LEFT, IDC_STATUS_TYPE_CAPTION);
  m_editType = b.Edit(IDC_STATUS_TYPE, 214, 23, 39, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.Text("Charset", 7, 41, 56, 8);
  b.Edit(IDC_STATUS_CHARSET, 66, 39, 40, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.Text("DAB Mode", 120, 41, 40, 8);
  b.Edit(IDC_STATUS_DABMODE, 166, 39, 40, 12, platform::ES_READONLY | platform::ES_AUTOHSCROLL);
  b.GroupBox("Error Buffer", 4, 56, 252, 114);
  m_listErrors = b.List(IDC_STATUS_ERRORS, 10, 68, 240, 96, 0);
  b.PushButton(platform::IDOK, "Close", 105, 176, 50, 14, true);
}

// The message list is not exchanged here; OnInitDialog fills it directly.
void CStatusDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_STATUS_PROFILE, m_strProfile);
  platform::DDX_Text(dx, IDC_STATUS_FIGFILE, m_strFigFileName);
  platform::DDX_Text(dx, IDC_STATUS_TYPE, m_strType);
  platform::DDX_Text(dx, IDC_STATUS_CHARSET, m_strCharset);
  platform::DDX_Text(dx, IDC_STATUS_DABMODE, m_strDabMode);
}

bool CStatusDlg::OnInitDialog() {
  // 1. nothing to show without a document
  INeloDocument* doc = DocumentOf(m_pView);
  // This leaves before UpdateData, so the controls stay as CreateControls made them.
  if (!doc) return true;
  // 2. and 3. the profile and the FIG file
  m_strProfile = doc->GetProfileName();
  m_strFigFileName = doc->GetFigFileName();
  // 4. the FIG file type, in the SP installation only
  if (doc->GetProviderMode() == kProviderModeEp) {
    // m_strType is not set in this branch; its field is hidden.
    m_staticType->hide();
    m_editType->hide();
  } else {
    m_staticType->show();
    m_editType->show();
    // Anything but conditional reads "NOCOND", including type 0 before an import.
    m_strType = doc->GetFigFileType() == kFigFileConditional ? "COND" : "NOCOND";
  }
  // 5. character set and DAB mode
  m_strCharset = Format("%d", doc->CodingContext().GetCharacterSet());
  m_strDabMode = Format("%d", doc->CodingContext().GetDabMode());
  // 6. the error buffer
  m_listErrors->ResetContent();
  // The list was emptied just before, so messages from an earlier opening are not shown twice. The
  // extent lets long messages be scrolled sideways.
  m_listErrors->SetHorizontalExtent(kStatusErrorExtent);
  // GetMessages returns its own vector, which lives until the loop ends, and the messages keep the
  // document's order.
  for (const std::string& text : doc->GetMessages()) m_listErrors->AddString(text);
  // 7. the members into the controls
  UpdateData(false);
  return true;
}

}  // namespace vyd::figencoding
