/*
 * Lets the user assign an action to the rising and falling edge of two parallel port inputs and
 * checks whether the port can be opened. RunTtlInputDialog copies the settings into the dialog and
 * back only after OK. The edges live in m_input4 and m_input5: ReadEdges takes them from the
 * controls, ShowEdges writes them back and ends in EnableGroup, and each handler that changes an
 * edge must read before it shows. Port, switch and debug flag go through DoDataExchange instead.
 * The kEdges table ties the controls of a row to its edge.
 */
#include "mainprogram/ui/dialogs/TtlInputDlg.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <cstring>

#include "common/Format.h"
#include "mainprogram/ui/controls/DataExchangeHelpers.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "parport/PpdevPort.h"
#include "platform/MessageService.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"

namespace vyd::mainprogram {
namespace {

// One row of the dialog: its three control ids and the edge they edit. Constructor, layout and the
// edge methods loop over kEdges, so a row's ids are listed there only.
struct EdgeControls {
  int action, parameter, select;
  int input;  // 4 or 5
  bool rising;
};
constexpr EdgeControls kEdges[4] = {
    {IDC_TTL_4P_ACTION, IDC_TTL_4P_PARAMETER, IDC_TTL_4P_SELECT, 4, true},
    {IDC_TTL_4N_ACTION, IDC_TTL_4N_PARAMETER, IDC_TTL_4N_SELECT, 4, false},
    {IDC_TTL_5P_ACTION, IDC_TTL_5P_PARAMETER, IDC_TTL_5P_SELECT, 5, true},
    {IDC_TTL_5N_ACTION, IDC_TTL_5N_PARAMETER, IDC_TTL_5N_SELECT, 5, false},
};

}  // namespace

// Returns an empty string if the port can be opened, otherwise the first obstacle found, as text
// for the user. The checks run from address to device path to device file to access right, and
// each needs the one before it.
std::string ParallelPortProblem(uint32_t base, parport::PpdevBackend& backend) {
  // Must come before the cast to 16 bits, which would turn 10378 (hex) into the different port
  // 378.
  if (base == 0 || base > 0xFFFF) return vyd::Format("the address %X is no I/O base of a parallel port", base);
  const std::string path = backend.DevicePath(static_cast<uint16_t>(base));
  if (path.empty())
    return vyd::Format(
        "no parallel port with the I/O base %X is known to the kernel: the modules parport_pc and ppdev "
        "(modprobe ppdev), or the entry \"%X=/dev/parportN\" in section [Ports] of Dunlex.ini",
        base, base);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return vyd::Format("the device %s (%s): the module ppdev (modprobe ppdev)", path.c_str(), std::strerror(errno));
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Saved at once, because the calls that follow may overwrite errno.
    const int e = errno;
    if (e == EACCES || e == EPERM) {
      // The group that owns the device file, from the stat above, is the one the user has to join;
      // getgrgid returns null for a group id without an entry.
      const group* g = ::getgrgid(st.st_gid);
      return vyd::Format("the right to read and write %s: this user is to be a member of the group %s", path.c_str(),
                         g && g->gr_name ? g->gr_name : "of the device");
    }
    return vyd::Format("%s cannot be opened: %s", path.c_str(), std::strerror(e));
  }
  ::close(fd);
  return {};
}

std::string ParallelPortReport(uint32_t base, parport::PpdevBackend& backend) {
  const std::string problem = ParallelPortProblem(base, backend);
  // An empty problem also means that the base passed the range check, so the cast below loses
  // nothing.
  if (problem.empty())
    return vyd::Format(
        "The parallel port at %X (hex) can be opened through the ppdev driver (%s).\n"
        "There is no driver of its own to switch on this system.",
        base, backend.DevicePath(static_cast<uint16_t>(base)).c_str());
  return vyd::Format("The parallel port at %X (hex) cannot be opened through the ppdev driver.\nMissing: %s", base,
                     problem.c_str());
}

CTtlInputDlg::CTtlInputDlg(Context context, QWidget* parent)
    : Dialog({IDD_TTL_INPUT, "TTL Input", 300, 178}, parent), m_ctx(std::move(context)) {
  MapCommand(IDC_TTL_SWITCH, [this] { EnableGroup(); });
  MapCommand(IDC_TTL_DRIVER, [this] { OnDriver(); });
  MapCommand(IDC_TTL_DEBUG, [] {});
  for (const EdgeControls& e : kEdges) {
    MapNotify(e.action, platform::CBN_SELCHANGE, [this] {
      // While ShowEdges fills the controls, a selection change must not run ReadEdges, which would
      // copy half-filled rows over the stored edges.
      if (m_bShowing) return;
      ReadEdges();
      ShowEdges();
    });
    const int select = e.select;
    MapCommand(select, [this, select] { OnSelect(select); });
  }
}

CTtlInputDlg::~CTtlInputDlg() { DestroyControls(); }

parport::PpdevBackend& CTtlInputDlg::Backend() {
  if (m_ctx.backend) return *m_ctx.backend;
  // Created at the first use without a backend in the context, then shared by all dialogs until
  // the program ends.
  static parport::PpdevBackend backend;
  return backend;
}

void CTtlInputDlg::CreateControls(platform::DialogBuilder& b) {
  b.GroupBox("", 7, 7, 286, 144, IDC_TTL_GROUP);
  b.Text("Port (hex)", 16, 26, 40, 8);
  b.Edit(IDC_TTL_PORT, 58, 24, 40, 12);
  b.PushButton(IDC_TTL_DRIVER, kActivateDriver, 108, 23, 84, 14);
  b.CheckBox(IDC_TTL_DEBUG, "Debug", 206, 25, 50, 10);
  const char* pins[2] = {"Pin 13", "Pin 15"};
  for (int i = 0; i < 4; ++i) {
    const EdgeControls& e = kEdges[i];
    // The four rows land at 60, 78, 106 and 124: 18 units between the edges of a pin, 46 between
    // the pins. The pin label stands 14 above its first row.
    const int y = 60 + (i / 2) * 46 + (i % 2) * 18;
    if (i % 2 == 0) b.Text(pins[i / 2], 16, y - 14, 40, 8);
    b.Text(e.rising ? "Pos. Edge : " : "Neg. Edge : ", 24, y + 2, 44, 8);
    b.Combo(e.action, 70, y, 80, 60, platform::CBS_DROPDOWNLIST);
    b.Edit(e.parameter, 156, y, 86, 12);
    b.PushButton(e.select, "Select", 246, y - 1, 40, 14);
  }
  // the switch sits on the group box's frame
  b.CheckBox(IDC_TTL_SWITCH, "TTL Input", 14, 6, 48, 10);
  b.PushButton(platform::IDOK, "OK", 186, 157, 50, 14, true);
  b.PushButton(platform::IDCANCEL, "Abbrechen", 240, 157, 50, 14);
}

void CTtlInputDlg::DoDataExchange(platform::DataExchange& dx) {
  // The edges are not exchanged here, so UpdateData alone neither reads nor shows them.
  DDX_Hex(dx, IDC_TTL_PORT, m_nPort);
  platform::DDX_Check(dx, IDC_TTL_SWITCH, m_bTtlInput);
  platform::DDX_Check(dx, IDC_TTL_DEBUG, m_bDebug);
}

bool CTtlInputDlg::OnInitDialog() {
  if (QWidget* check = GetDlgItem(IDC_TTL_SWITCH)) {
    // The check box overlaps the frame of the group box; raised and with a filled background, it
    // covers the line behind its label.
    check->raise();
    check->setAutoFillBackground(true);
    check->adjustSize();
  }
  for (const EdgeControls& e : kEdges)
    if (auto* combo = GetDlgItemAs<platform::ComboBox>(e.action)) {
      combo->ResetContent();
      // The action code travels as item data, so reading and showing an edge do not depend on the
      // order of the entries.
      combo->SetItemData(combo->AddString(CTtlEdgeAction::ActionText(CTtlEdgeAction::kNone)), CTtlEdgeAction::kNone);
      combo->SetItemData(combo->AddString(CTtlEdgeAction::ActionText(CTtlEdgeAction::kReconfiguration)),
                         CTtlEdgeAction::kReconfiguration);
    }
  const bool result = Dialog::OnInitDialog();
  LabelDriverButton();
  ShowEdges();
  return result;
}

CTtlEdgeAction& CTtlInputDlg::EdgeOf(int actionId) {
  for (const EdgeControls& e : kEdges)
    if (e.action == actionId) {
      CTtlInputSettings& input = e.input == 4 ? m_input4 : m_input5;
      return e.rising ? input.m_rising : input.m_falling;
    }
  // Reached only with an id that is not in kEdges; the callers here take theirs from the table.
  return m_input4.m_rising;
}

void CTtlInputDlg::ReadEdges() {
  for (const EdgeControls& e : kEdges) {
    CTtlEdgeAction& edge = EdgeOf(e.action);
    if (auto* combo = GetDlgItemAs<platform::ComboBox>(e.action)) {
      const int index = combo->GetCurSel();
      // No selection (-1) counts as no action.
      edge.m_nAction = index >= 0 ? static_cast<int>(combo->GetItemData(index)) : CTtlEdgeAction::kNone;
    }
    if (QWidget* edit = GetDlgItem(e.parameter)) edge.m_strParameter = platform::GetWindowText(edit);
  }
}

void CTtlInputDlg::ShowEdges() {
  m_bShowing = true;
  for (const EdgeControls& e : kEdges) {
    const CTtlEdgeAction& edge = EdgeOf(e.action);
    if (auto* combo = GetDlgItemAs<platform::ComboBox>(e.action)) {
      // A stored action that the list lacks leaves -1, an empty combo, which the next ReadEdges
      // turns into kNone.
      int index = -1;
      for (int i = 0; i < combo->GetCount(); ++i)
        if (combo->GetItemData(i) == edge.m_nAction) index = i;
      combo->SetCurSel(index);
    }
    if (QWidget* edit = GetDlgItem(e.parameter)) platform::SetWindowText(edit, edge.m_strParameter);
  }
  m_bShowing = false;
  // Comes last, since which fields are enabled depends on the edges just shown.
  EnableGroup();
}

void CTtlInputDlg::EnableGroup() {
  auto* check = GetDlgItemAs<QCheckBox>(IDC_TTL_SWITCH);
  // Read from the check box itself, because a click on it calls this method without UpdateData and
  // m_bTtlInput may be out of date. The switch is not among the controls disabled below, so it can
  // be turned on again.
  const bool on = check && check->isChecked();
  for (int id : {IDC_TTL_PORT, IDC_TTL_DRIVER, IDC_TTL_DEBUG})
    if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
  for (const EdgeControls& e : kEdges) {
    // Taken from the stored edge, not from the combo, so ReadEdges has to run first after a new
    // selection.
    const bool active = EdgeOf(e.action).m_nAction != CTtlEdgeAction::kNone;
    if (QWidget* w = GetDlgItem(e.action)) w->setEnabled(on);
    if (QWidget* w = GetDlgItem(e.parameter)) w->setEnabled(on && active);
    if (QWidget* w = GetDlgItem(e.select)) w->setEnabled(on && active);
  }
}

// Active means here that the port can be opened at this moment; each call tries it anew with
// m_nPort.
bool CTtlInputDlg::IsDriverActive() { return ParallelPortProblem(m_nPort, Backend()).empty(); }

void CTtlInputDlg::LabelDriverButton() {
  if (QWidget* button = GetDlgItem(IDC_TTL_DRIVER))
    platform::SetWindowText(button, IsDriverActive() ? kDeactivateDriver : kActivateDriver);
}

void CTtlInputDlg::OnDriver() {
  // Brings the typed address into m_nPort, on which report and label depend; if the exchange
  // fails, nothing is reported. The button itself switches no driver.
  if (!UpdateData(true)) return;
  UpdateData(false);
  platform::AfxMessageBox(ParallelPortReport(m_nPort, Backend()), platform::MB_OK | platform::MB_ICONINFORMATION);
  LabelDriverButton();
}

void CTtlInputDlg::OnSelect(int selectId) {
  // Keeps what was typed in all rows, since ShowEdges at the end rewrites every one of them.
  ReadEdges();
  const EdgeControls* edge = nullptr;
  for (const EdgeControls& e : kEdges)
    if (e.select == selectId) edge = &e;
  if (!edge) return;
  SchedulerSheetRun run;
  run.title = kTtlSheetTitle;
  run.removedPages = {3, 2};  // the days and the times page
  run.profileName = m_ctx.currentProfile;
  run.maxFigFiles = m_ctx.maxFigFiles;
  run.ficCapacity = m_ctx.ficCapacity;
  // Proposes a time two minutes ahead; a context time of 0 stands for the current time.
  run.proposed = (m_ctx.now ? m_ctx.now : std::time(nullptr)) + 120;
  run.reconfigurationMode = true;
  run.figPageLast = true;
  const std::optional<SchedulerSheetResult> result =
      m_ctx.runSheet ? m_ctx.runSheet(run) : RunSchedulerSheetWizard(run, this);
  // Without a result the parameter keeps its old value.
  if (result)
    EdgeOf(edge->action).m_strParameter =
        CTtlEdgeAction::MakeReconfigurationParameter(result->profileName, result->configName, result->figFiles);
  ShowEdges();
}

void CTtlInputDlg::OnOK() {
  // Needed before closing, because parameters typed into the edit fields have no handler that
  // stores them.
  ReadEdges();
  Dialog::OnOK();
}

bool RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4, CTtlInputSettings& input5,
                       CTtlInputDlg::Context context, QWidget* parent) {
  CTtlInputDlg dlg(std::move(context), parent);
  dlg.m_nPort = static_cast<uint32_t>(settings.port);
  dlg.m_bTtlInput = settings.figI != 0 ? 1 : 0;
  dlg.m_bDebug = settings.debug != 0 ? 1 : 0;
  dlg.m_input4 = input4;
  dlg.m_input5 = input5;
  // Up to here only the dialog's copies were changed, so any other way out leaves the caller's
  // settings as they were.
  if (dlg.DoModal() != platform::IDOK) return false;
  settings.port = static_cast<int>(dlg.m_nPort);
  // The flags come back as check box states: a figI of 5 went in as 1 and returns as 1 if left
  // checked.
  settings.figI = dlg.m_bTtlInput;
  settings.debug = dlg.m_bDebug;
  input4 = dlg.m_input4;
  input5 = dlg.m_input5;
  return true;
}

}  // namespace vyd::mainprogram
