#pragma once
// CPPConfigMisc (dialog 9132 "Conditional FIG FILES"): the parallel-port lines that switch
// the conditional FIG files. TTL input: a 7-bit trigger pattern (mode 1: for each
// position "0", "1", "X" or "N", kept as three masks) or a condition code per input pin
// 10, 11, 12, 13 and 15 (mode 2); TTL output: a condition code per output pin 1 to 5.
// The page holds and checks the values; the document hands them to the TTL handling.
//
// The driver: on this platform the parallel port is the kernel's ppdev driver, so the
// driver is "active" when the port's ppdev device opens; the button switches nothing and
// writes no settings of the system (it re-checks and says nothing unless the state changed).
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "mainprogram/ui/sheets/ConfigPages.h"

namespace vyd::platform {
struct FileDialogRequest;
}

namespace vyd::mainprogram {

inline constexpr int IDD_PP_MISC = 9132;
enum MiscPageControl : int {
  IDC_MISC_TTL_INPUT = 1233,
  IDC_MISC_DRIVER = 1419,
  IDC_MISC_PORT_LABEL = 1235,
  IDC_MISC_PORT = 1155,
  IDC_MISC_PORT_SPIN = 1161,
  IDC_MISC_DEBUG = 1256,
  IDC_MISC_MODE1 = 1080,
  IDC_MISC_MODE2 = 1320,
  IDC_MISC_TTL_OUTPUT = 1351,
  IDC_MISC_TRIGGER_HEADING = 1257,
  IDC_MISC_TRIGGER_LABEL = 1258,
  // the "Sel. Cond. From FigFile" buttons: input pins 1460 to 1464, output pins 1465 to 1469
  IDC_MISC_SELECT_FIRST = 1460,
};
// The trigger combos by pattern bit 0 to 6.
inline constexpr int kTriggerCombos[7] = {1243, 1244, 1245, 1246, 1247, 1248, 1251};
// The condition fields of input pins 10, 11, 12, 13, 15 and of output pins 1 to 5.
inline constexpr int kInputPinFields[5] = {1321, 1020, 1021, 1022, 1023};
inline constexpr int kOutputPinFields[5] = {1352, 1353, 1354, 1355, 1356};
enum TriggerChoice : int { kTrigger0 = 0, kTrigger1 = 1, kTriggerX = 2, kTriggerN = 3 };

class CPPConfigMisc : public CConfigPage {
 public:
  CPPConfigMisc();

  bool IsDriverActive() const;
  // Whether the ppdev device of the port opens (the program's check unless a test gives one).
  std::function<bool(uint32_t port)> driverCheck;
  // The file dialog of "Sel. Cond. From FigFile" (the kit's unless a test gives another).
  std::function<std::optional<std::string>(const platform::FileDialogRequest&)> runFileDialog;

  uint8_t m_nNMask = 0;
  uint8_t m_nOneMask = 0;
  uint8_t m_nZeroMask = 0;
  int m_bFigI = 0;
  uint32_t m_nFigIPort = 0x378;
  std::array<int, 7> m_nTrigger{2, 2, 2, 2, 2, 2, 2};  // by pattern bit
  int m_bFigIDebug = 0;
  std::array<uint8_t, 5> m_nPinCond{};  // pins 10, 11, 12, 13, 15
  int m_nFigIMode = -1;
  int m_bFigO = 0;
  std::array<uint8_t, 5> m_nOutCond{};  // output pins 1 to 5

  bool OnSetActive() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnDriverButton();
  void EnableInput();
  void EnableModes();
  void EnableOutput();
  void OnSelectCondition(bool output, int pin);
  void SetDriverButtonText();
  void Enable(int id, bool on);

  std::vector<QWidget*> m_mode1Controls, m_mode2Headings, m_outputHeadings;
};

}  // namespace vyd::mainprogram
