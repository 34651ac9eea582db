/*
 * Edits the scheduler's waiting times and its start-up options. The permitted ranges are worked
 * out afresh during each data exchange and shown beside the fields, so the order of the steps in
 * DoDataExchange matters. Leaving one of the watched time fields triggers a full exchange in both
 * directions, which checks the input and renews the range texts. The start-up controls follow the
 * autoload check box.
 */
#include "mainprogram/ui/sheets/SchedulerPage.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

#include "common/Format.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "platform/Folders.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogBuilder.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PropertySheet.h"

namespace vyd::mainprogram {
namespace {

// Pairs of label and pattern separated by bars, closed by a double bar, as in MFC file dialogs.
constexpr const char* kSclFilter = "Scheduler Configurations *.SCL|*.SCL| All Files (*.*) |*.*||";

// Calls the action when the watched edit loses the focus.
class FocusOut final : public QObject {
 public:
  FocusOut(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // the operator leaves the field (not a message box or another window taking the focus)
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
      if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
          r == Qt::OtherFocusReason)
        action_();
    }
    // False lets the event go on to the edit, which still needs it for its own focus handling.
    return false;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

CPPConfigScheduler::CPPConfigScheduler() : PropertyPage({IDD_PP_SCHEDULER, "Scheduler", 260, 184}) {
  ComputeRanges();
  // The enabling reads the check box directly, so it works between the two exchanges; the first
  // one saves typed values before the second writes all fields back.
  MapCommand(IDC_SCH_AUTOLOAD, [this] {
    UpdateData(true);
    EnableStartup();
    UpdateData(false);
  });
  MapCommand(IDC_SCH_BROWSE, [this] { OnBrowse(); });
}

void CPPConfigScheduler::ComputeRanges() {
  // This order must match the ids in ShowRanges, as the two are joined only by index. Limits of 5
  // and 30 would give the text "( 5...30 )".
  const Range ranges[5] = {KorvaRange(), Asap2FirstRange(), Asap2SecondRange(), MinMciRange(), MaxMciRange()};
  for (int i = 0; i < 5; ++i) m_strRange[i] = vyd::Format("( %d...%d )", ranges[i].minimum, ranges[i].maximum);
}

void CPPConfigScheduler::ShowRanges() {
  const int ids[5] = {IDC_SCH_RANGE_KORVA, IDC_SCH_RANGE_ASAP2_FIRST, IDC_SCH_RANGE_ASAP2_SECOND, IDC_SCH_RANGE_MIN_MCI,
                      IDC_SCH_RANGE_MAX_MCI};
  for (int i = 0; i < 5; ++i)
    if (QWidget* w = GetDlgItem(ids[i])) platform::SetWindowText(w, m_strRange[i]);
}

void CPPConfigScheduler::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("Times before Reconfiguration", 7, 5, 246, 24);
  b.Text("Time before Reconfiguration :", 14, 15, 110, 8);
  b.Edit(IDC_SCH_KORVA, 126, 13, 36, 12);
  b.Text("Seconds", 166, 15, 30, 8);
  b.Text("", 198, 15, 52, 8, platform::SS_LEFT, IDC_SCH_RANGE_KORVA);

  b.GroupBox("Time to wait for Reconfiguration Confirmation in ASAP Mode", 7, 32, 246, 44);
  b.Text("Max.", 14, 45, 20, 8);
  b.Edit(IDC_SCH_ASAP, 36, 43, 36, 12);
  b.Text("Seconds (5...30)", 76, 45, 70, 8);
  b.Edit(IDC_SCH_ASAP2_FIRST, 36, 59, 36, 12);
  b.Text("", 76, 61, 60, 8, platform::SS_LEFT, IDC_SCH_RANGE_ASAP2_FIRST);
  b.Edit(IDC_SCH_ASAP2_SECOND, 140, 59, 36, 12);
  b.Text("", 180, 61, 70, 8, platform::SS_LEFT, IDC_SCH_RANGE_ASAP2_SECOND);

  b.GroupBox("Times before MCI Reconfiguration", 7, 79, 246, 40);
  b.Text("Min.", 14, 92, 20, 8);
  b.Edit(IDC_SCH_MIN_MCI, 36, 90, 40, 12);
  b.Text("", 80, 92, 60, 8, platform::SS_LEFT, IDC_SCH_RANGE_MIN_MCI);
  b.Text("Max.", 14, 106, 20, 8);
  b.Edit(IDC_SCH_MAX_MCI, 36, 104, 40, 12);
  b.Text("", 80, 106, 80, 8, platform::SS_LEFT, IDC_SCH_RANGE_MAX_MCI);

  b.GroupBox("Start up", 7, 122, 246, 56);
  b.CheckBox(IDC_SCH_AUTOLOAD, "Load scheduler list on startup", 14, 132, 160, 10);
  b.Edit(IDC_SCH_FILE, 14, 145, 180, 12);
  b.PushButton(IDC_SCH_BROWSE, "Browse", 198, 144, 50, 14);
  b.CheckBox(IDC_SCH_START_AFTER_LOADING, "Get Current Config from scheduler list", 14, 162, 200, 10);
}

void CPPConfigScheduler::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, IDC_SCH_AUTOLOAD, m_bAutoLoad);
  platform::DDX_Check(dx, IDC_SCH_START_AFTER_LOADING, m_bStartAfterLoading);
  platform::DDX_Text(dx, IDC_SCH_FILE, m_strSclFile);
  platform::DDX_Text(dx, IDC_SCH_KORVA, m_nKorvaTime);
  // Checked before the ranges are renewed, so that the texts and the later checks work with a time
  // that has just been taken in.
  platform::DDV_MinMaxUInt(dx, m_nKorvaTime, KorvaRange().minimum, KorvaRange().maximum);
  ComputeRanges();
  ShowRanges();
  platform::DDX_Text(dx, IDC_SCH_ASAP, m_nAsapTime);
  // These limits are fixed and also stand in the label text "Seconds (5...30)" in CreateControls;
  // change both together.
  platform::DDV_MinMaxUInt(dx, m_nAsapTime, 5, 30);
  platform::DDX_Text(dx, IDC_SCH_MIN_MCI, m_nMinMciTime);
  platform::DDV_MinMaxUInt(dx, m_nMinMciTime, MinMciRange().minimum, MinMciRange().maximum);
  // Renewed a second time because the minimum MCI time has now been taken in, before the maximum
  // is checked against its range.
  ComputeRanges();
  ShowRanges();
  platform::DDX_Text(dx, IDC_SCH_MAX_MCI, m_nMaxMciTime);
  platform::DDV_MinMaxUInt(dx, m_nMaxMciTime, MaxMciRange().minimum, MaxMciRange().maximum);
}

bool CPPConfigScheduler::OnInitDialog() {
  const bool ok = PropertyPage::OnInitDialog();
  for (int id : {IDC_SCH_KORVA, IDC_SCH_ASAP2_FIRST, IDC_SCH_MIN_MCI})
    if (QWidget* w = GetDlgItem(id)) w->installEventFilter(new FocusOut(w, [this] { Refresh(); }));
  EnableStartup();
  return ok;
}

void CPPConfigScheduler::Refresh() {
  // An exchange that moves the focus can raise another focus-out while it is still running; the
  // flag makes that nested call return at once.
  if (m_bRefreshing) return;
  m_bRefreshing = true;
  // Written back only when the input was accepted, so a rejected entry stays in its field to be
  // corrected.
  if (UpdateData(true)) UpdateData(false);
  m_bRefreshing = false;
}

void CPPConfigScheduler::EnableStartup() {
  auto* box = GetDlgItemAs<QAbstractButton>(IDC_SCH_AUTOLOAD);
  // Goes by the box on screen rather than m_bAutoLoad, which may lag behind until the next
  // exchange. A missing box counts as unchecked.
  const bool on = box && box->isChecked();
  for (int id : {IDC_SCH_FILE, IDC_SCH_BROWSE, IDC_SCH_START_AFTER_LOADING})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
}

void CPPConfigScheduler::OnBrowse() {
  // Makes a typed file name the dialog's starting name and keeps the other edits from being lost
  // in the write-back below.
  UpdateData(true);
  platform::FileDialogRequest request;
  request.open = true;
  request.defaultExt = "SCL";
  request.filter = kSclFilter;
  request.initialName = m_strSclFile;
  CMavrokApp* app = CMavrokApp::Current();
  // The station folder stands in when no application object exists.
  request.initialDir = app ? app->ApplicationFolder() : platform::StationFolder().string();
  const std::optional<std::string> chosen =
      runFileDialog ? runFileDialog(request) : platform::RunFileDialog(this, request);
  // On cancel the previous file name stays.
  if (chosen) m_strSclFile = *chosen;
  UpdateData(false);
}

bool CPPConfigScheduler::OnSetActive() {
  const bool ok = PropertyPage::OnSetActive();
  // The sheet adds this page last, so in wizard mode it offers Finish where other pages have Next.
  if (platform::PropertySheet* sheet = Sheet(); sheet && sheet->IsWizard())
    sheet->SetWizardButtons(platform::PSWIZB_BACK | platform::PSWIZB_FINISH);
  EnableStartup();
  return ok;
}

// Takes in the last edits, and the result of their checks becomes the answer to the wizard.
bool CPPConfigScheduler::OnWizardFinish() { return UpdateData(true); }

}  // namespace vyd::mainprogram
