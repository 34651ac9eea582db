#pragma once
// The dialog "TTL Input" (dialog 269, CTtlInputDlg): the actions of the rising and falling
// edges of the TTL inputs 4 (pin 13) and 5 (pin 15), the port address in hexadecimal, the
// TTL-input switch (which also enables the whole group) and the debug switch. Each edge
// has an action ("-" or "Reconfiguration"), its parameter ("profile|configuration " and
// the FIG files, each followed by a blank) and "Select", which runs the scheduler item
// sheet "TTL Input Configuration" (configuration and FIG pages) to choose them; an edge
// whose action is "-" keeps its parameter, greyed.
//
// The driver button: on this system the parallel port is reached through the kernel's
// ppdev driver, and there is no driver of our own to switch. The button reports whether
// the port at the address typed can be opened through ppdev, and what is missing when it
// cannot; it reads "Deactivate Driver" while the port can be opened, "Activate Driver"
// otherwise.
//
// The caller fills the members before DoModal and takes them back after IDOK.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "mainprogram/config/TtlInputSettings.h"
#include "platform/ui/Dialog.h"

namespace vyd::parport {
class PpdevBackend;
}

namespace vyd::mainprogram {

struct SchedulerSheetRun;
struct SchedulerSheetResult;

inline constexpr int IDD_TTL_INPUT = 269;
enum TtlInputControl : int {
  IDC_TTL_GROUP = 1430,
  IDC_TTL_SWITCH = 1442,
  IDC_TTL_PORT = 1441,
  IDC_TTL_DRIVER = 1419,
  IDC_TTL_DEBUG = 1256,
  IDC_TTL_4P_ACTION = 1436,
  IDC_TTL_4P_PARAMETER = 1437,
  IDC_TTL_4P_SELECT = 1438,
  IDC_TTL_4N_ACTION = 1439,
  IDC_TTL_4N_PARAMETER = 1021,
  IDC_TTL_4N_SELECT = 1440,
  IDC_TTL_5P_ACTION = 1431,
  IDC_TTL_5P_PARAMETER = 1435,
  IDC_TTL_5P_SELECT = 1432,
  IDC_TTL_5N_ACTION = 1433,
  IDC_TTL_5N_PARAMETER = 1020,
  IDC_TTL_5N_SELECT = 1434,
};
inline constexpr const char* kActivateDriver = "Activate Driver";
inline constexpr const char* kDeactivateDriver = "Deactivate Driver";
inline constexpr const char* kTtlSheetTitle = "TTL Input Configuration";

// What the port at the base address needs to be opened through ppdev: empty when it opens.
// The backend's folders decide where devices are looked for (tests give their own).
std::string ParallelPortProblem(uint32_t base, parport::PpdevBackend& backend);
// The driver button's report for the port.
std::string ParallelPortReport(uint32_t base, parport::PpdevBackend& backend);

class CTtlInputDlg : public platform::Dialog {
 public:
  struct Context {
    // For "Select": the CURRENT configuration's profile, the FIG file map's capacity, the
    // FIC capacity of the shown configuration, and now.
    std::string currentProfile;
    int maxFigFiles = 0;
    int ficCapacity = 0;
    std::time_t now = 0;
    // Runs the item sheet (none: RunSchedulerSheetWizard).
    std::function<std::optional<SchedulerSheetResult>(const SchedulerSheetRun&)> runSheet;
    // Where the port is looked for (none: the process's ppdev backend).
    parport::PpdevBackend* backend = nullptr;
  };

  explicit CTtlInputDlg(Context context, QWidget* parent = nullptr);
  ~CTtlInputDlg() override;

  uint32_t m_nPort = 0x378;
  int m_bTtlInput = 0;
  int m_bDebug = 0;
  CTtlInputSettings m_input4{4, 13};
  CTtlInputSettings m_input5{5, 15};

  // Whether the port counts as usable (the button's label).
  bool IsDriverActive();
  void OnDriver();
  void OnSelect(int selectId);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  // The controls' actions and parameters into the inputs' settings, and back.
  void ReadEdges();
  void ShowEdges();
  void EnableGroup();
  void LabelDriverButton();
  CTtlEdgeAction& EdgeOf(int actionId);
  parport::PpdevBackend& Backend();

  Context m_ctx;
  bool m_bShowing = false;
};

// IMavrokViews::RunTtlInputDialog on the dialog: the port, TTL-input switch (FigI) and
// debug switch of the settings and inputs 4 and 5; TRUE after OK with them edited.
bool RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4, CTtlInputSettings& input5,
                       CTtlInputDlg::Context context, QWidget* parent = nullptr);

}  // namespace vyd::mainprogram
