#pragma once
// The System Status panel (dialog 235 "System Status"): the window of the main program
// that the operator keeps in view all day. It shows, and decides nothing: the CURRENT
// configuration with its profile, NEXT with the time of its reconfiguration and a
// countdown, a switch and a state LED for each of the first five conditional FIG files of
// CURRENT, the line, framing, encoder and audio alarms of the service multiplexer, and
// the redundancy state of the two KORVA devices; and it lets the operator cancel the
// pending reconfiguration.
//
// It is modeless and parentless, created at once by the document that owns it; it has a
// minimise box but no Close (its close box does nothing), lives as long as the document,
// and keeps its place in the settings "WINDOWS\STATUS" "X" and "Y". Without a second
// device it is 0.625 of its full height, which cuts the two redundancy groups off. Until
// the document is set every handler does nothing. Timer 100 (250 ms) runs the countdown:
//   below -10 s ""; -10 to -1 "?"; 0 to 180 "%d s"; 181 to 3600 "%d:%02d m" (minutes,
//   seconds); above 3600 "%d:%02d h" (hours, minutes)
#include <QPixmap>

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/ui/controls/TimerHost.h"
#include "platform/ui/Dialog.h"

class QPushButton;

namespace vyd::platform {
class Clock;
}

namespace vyd::mainprogram {

class CFontStatic;
class CLedStatic;
class IProgramProfile;
class IUiDocument;

inline constexpr int IDD_SYSTEM_STATUS = 235;
inline constexpr platform::UINT_PTR kStatusTimerId = 100;
inline constexpr uint32_t kStatusTimerMs = 250;
inline constexpr double kShortHeightFactor = 0.625;

// Controls of dialog 235.
enum SystemStatusControl : int {
  IDC_STATUS_PROFILE = 1351,
  IDC_STATUS_CURRENT = 1331,
  IDC_STATUS_NEXT = 1330,
  IDC_STATUS_NEXT_TIME = 1332,
  IDC_STATUS_COUNTDOWN = 1329,
  IDC_STATUS_CANCEL = 1013,
  // condition slots 0 to 4: buttons and LEDs
  IDC_COND_BUTTON_0 = 1335,
  IDC_COND_BUTTON_1 = 1334,
  IDC_COND_BUTTON_2 = 1333,
  IDC_COND_BUTTON_3 = 1367,
  IDC_COND_BUTTON_4 = 1369,
  IDC_COND_LED_0 = 1336,
  IDC_COND_LED_1 = 1337,
  IDC_COND_LED_2 = 1338,
  IDC_COND_LED_3 = 1368,
  IDC_COND_LED_4 = 1370,
  // line alarms
  IDC_LED_NO_SIGNAL = 1345,
  IDC_LED_NO_SYNC = 1346,
  IDC_LED_AIS = 1347,
  IDC_LED_D_ALARM = 1348,
  IDC_LED_N_ALARM = 1349,
  IDC_LED_NO_CLOCK = 1350,
  // framing alarms
  IDC_LED_MUX = 1339,
  IDC_LED_STI = 1340,
  IDC_LED_CF = 1341,
  // encoder alarms
  IDC_LED_NO_COMM = 1342,
  IDC_LED_AUDIO = 1343,
  IDC_LED_SAMPLING_CLOCK = 1344,
  // audio warnings
  IDC_LED_LEVEL_LEFT = 1352,
  IDC_LED_LEVEL_RIGHT = 1353,
  IDC_LED_PAD = 1354,
  // redundancy of device 1 (device 2: 1361 to 1366)
  IDC_LED_RDZ1_ACTIVE = 1355,
  IDC_LED_RDZ1_PC_DISCONNECTED = 1356,
  IDC_LED_RDZ1_ALARM = 1357,
  IDC_LED_RDZ1_KEEP_ALIVE = 1358,
  IDC_LED_RDZ1_NO_SIGNAL = 1359,
  IDC_LED_RDZ1_AIS = 1360,
  IDC_LED_RDZ2_ACTIVE = 1361,
};

inline constexpr int kConditionSlots = 5;
inline constexpr int kConditionButtonIds[kConditionSlots] = {1335, 1334, 1333, 1367, 1369};
inline constexpr int kConditionLedIds[kConditionSlots] = {1336, 1337, 1338, 1368, 1370};

// The countdown text of a span in seconds.
std::string FormatCountdown(long long seconds);

class CSystemStatusDlg : public platform::Dialog {
 public:
  // Creates the window at once (no parent). The settings and the clock are the process's
  // unless given.
  explicit CSystemStatusDlg(QWidget* parent = nullptr, IProgramProfile* profile = nullptr,
                            platform::Clock* clock = nullptr);
  // Saves the position (unless minimised) and destroys the window.
  ~CSystemStatusDlg() override;

  // The document sets itself right after construction.
  void SetDocument(IUiDocument* document) { m_pDoc = document; }
  void UpdateStatus();
  void UpdateConditionButtons(const CFIGFileList& files, bool disabled);
  void OnConditionButton(int slot);
  void OnTimer(platform::UINT_PTR id);

  // What the panel shows (tests).
  CLedStatic* Led(int id) const;
  CFontStatic* TextStatic(int id) const;
  QPushButton* ConditionButton(int slot) const { return m_condButton[slot]; }
  uint16_t ConditionWord(int slot) const { return m_wCondition[slot]; }
  int FullHeight() const { return m_rcFull.height(); }
  long long ShownSpan() const { return m_nLastSpan; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct LedPlace {
    int id;
    const char* label;
  };
  void LoadBitmaps();
  void SetRedundancyLeds(int firstId, int device);
  std::string NextName() const;

  IUiDocument* m_pDoc = nullptr;
  IProgramProfile* m_profile;
  platform::Clock* m_clock;
  std::array<QPushButton*, kConditionSlots> m_condButton{};
  QPushButton* m_cancel = nullptr;
  std::array<CFontStatic*, 5> m_text{};
  std::array<CLedStatic*, 32> m_led{};
  std::array<QPixmap, 7> m_bitmaps;  // 236, 237, 238, 239, 218, 219, 231
  std::array<uint16_t, kConditionSlots> m_wCondition{};
  std::array<int, kConditionSlots> m_bCheck{};
  // The redundancy flag the window was last sized for; -1 before the first refresh.
  int m_nSizedRedundant = -1;
  QRect m_rcFull;
  long long m_nLastSpan = 0x7FFFFFFFLL;
  platform::UINT_PTR m_nTimer = 0;
  std::unique_ptr<ITimerHost> m_timers;
};

}  // namespace vyd::mainprogram
