// Device set-up: the port dialog loop that (re)opens the device link, and the transfer of
// all settings to the inactive device of a redundant pair.
#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "platform/MessageService.h"
#include "platform/serial/SerialPort.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {
// Both port texts are RTF, so the doubled backslashes must stay, and each %d takes a port number
// in ShowPortsNotFree.
constexpr const char* kMsgPortNotFree =  // 7024
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs20 The COM Port {\\b COM%d} is not free.\\par Please "
    "choose a different one.}";
constexpr const char* kMsgPortsNotFree =  // 7031
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\fs20 The COM Ports {\\b COM%d} and {\\b COM%d} are not "
    "free.\\par Please choose different ones.}";
constexpr const char* kMsgWaitEncoderList =  // 32824
    "Waiting for the adresslist of the encoders. \rIt takes about %d %s. \rPlease wait";
constexpr const char* kMsgWaitStoring =  // 32836
    "Waiting for end of storing the settings in the KORVA.\rIt takes up to %d %s.\rPlease wait.";
}  // namespace

// The two "After" values are what InitPort left in the port variables: 0 marks a port it could not
// open, and port2 == 0 means no second port was asked for. With ports 1 and 2 coming back as 1 and
// 0, only COM2 is logged and named in the box.
void CMavrokDoc::ShowPortsNotFree(int port1, int port2, int port1After, int port2After) {
  // the box keeps its text; the log and the status bar name each port's path and the
  // system's reason
  std::string reasons;
  for (const auto& [port, after] : {std::pair{port1, port1After}, std::pair{port2, port2After}}) {
    if (port == 0 || after != 0) continue;
    const std::string com = Format("COM%d", port);
    std::string problem = platform::SerialPortProblem(com);
    // The link can fail on a port for which the system reports no problem; this fallback keeps the
    // line from ending without a reason.
    if (problem.empty()) problem = platform::SerialDevicePath(com) + ": the device link could not set it up";
    const std::string line = com + " cannot be opened: " + problem;
    m_log.Write("INF", kSourceMK, line);
    reasons += (reasons.empty() ? "" : "; ") + line;
  }
  m_log.Flush();
  if (!reasons.empty()) Views().SetStatusBarText(reasons);
  std::string text;
  if (port2 == 0)
    text = Format(kMsgPortNotFree, port1);
  else if (port1After == 0 && port2After == 0)
    text = Format(kMsgPortsNotFree, port1, port2);
  else
    text = Format(kMsgPortNotFree, port1After == 0 ? port1 : port2);
  Dialogs().RunButtonBox("Mavrok", text, platform::MB_ICONEXCLAMATION, {{"OK", platform::IDOK}});
}

// Repeats dialog and InitPort until a port opens, the operator cancels or the program shuts down.
// The profile is written only after InitPort has succeeded, so a failed or cancelled attempt
// leaves the stored ports as they were.
bool CMavrokDoc::OpenDeviceLink(bool flag) {
  int port1 = m_profile.GetProfileInt("CONFIG", "COMPort", 1);
  int port2 = m_profile.GetProfileInt("CONFIG", "COMPort2", 0);
  int baud = 19200;
  // Taken before the loop, so the comparison below is with the stored setup and not with an
  // earlier failed choice.
  const bool twoBefore = port2 != 0;
  for (;;) {
    // A shutdown can run while a dialog or box of this loop is open; without this test the loop
    // would ask again afterwards.
    if (m_bShutdownDone) return false;
    const std::optional<ComSettings> chosen = Dialogs().RunComSettingsDialog(flag, ComSettings{baud, port1, port2});
    if (!chosen) return false;
    baud = chosen->baud;
    port1 = chosen->port1;
    port2 = chosen->port2;
    const int remembered1 = port1, remembered2 = port2;
    m_bTwoDevices = port2 != 0;
    // InitPort can change what it gets by pointer, so it works on copies; port1 and port2 keep the
    // operator's choice for the profile and the next dialog.
    int p1 = port1, p2 = port2;
    IDeviceLink* device = m_context.deviceLink;
    if (device && device->InitPort(&p1, &p2, baud, 'N', kDeviceNotificationId) != 0) {
      device->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
      m_profile.WriteProfileInt("CONFIG", "COMPort", port1);
      m_profile.WriteProfileInt("CONFIG", "COMPort2", port2);
      m_profile.WriteProfileInt("CONFIG", "COMBaud", baud);
      // The slots are sent again only if the number of devices changed or one of these alarms is
      // active. With COMPort2 stored as 0 and 2 now chosen, the first test holds and the last byte
      // of tx is 1.
      if (twoBefore != m_bTwoDevices || m_alarms[0].IsAlarmActive(87) || m_alarms[0].IsAlarmActive(88) ||
          m_alarms[0].IsAlarmActive(89)) {
        const uint8_t tx[4] = {m_nOFirstSlot, m_nOUsedSlots, m_nCfLength, static_cast<uint8_t>(m_bTwoDevices ? 1 : 0)};
        device->SendCommand(SM_SET_STI_TX_SLOTS, tx);
        device->SendCommand(SM_STI_SAVE, nullptr);
        device->SendCommand(SM_GET_STATUS_161, nullptr);
      }
      return true;
    }
    ShowPortsNotFree(remembered1, remembered2, p1, p2);
  }
}

bool CMavrokDoc::DetectEncodersOnInactiveDevice(int deviceNumber) {
  if (deviceNumber != 1 && deviceNumber != 2) return false;
  const unsigned flag = deviceNumber == 1 ? 18 : 19;
  if (!(m_nDeviceState[deviceNumber - 1] & 0x80)) {
    platform::AfxMessageBox("You can only transmitt the settings to the inactive KORVA !", platform::MB_OK);
    return false;
  }
  IMavrokDialogs& ui = Dialogs();
  IDeviceLink* device = m_context.deviceLink;
  const uint8_t number = static_cast<uint8_t>(deviceNumber), both = 3;
  m_bAbortWait = 0;
  ui.OpenWaitBox(1, 90, kMsgWaitEncoderList, "seconds");
  // Cleared before the command goes out, so that a flag left from an earlier detection cannot end
  // the wait at once.
  m_eventFlags.SetFlag(flag, false);
  if (device) {
    device->SendCommand(SM_SELECT_DEVICE, &number);
    device->SendCommand(SM_DETECT_ENCODERS, nullptr);
    // Both devices are selected again before the wait, so neither early return below leaves a
    // single one selected.
    device->SendCommand(SM_SELECT_DEVICE, &both);
  }
  if (!WaitForEvent(&m_bAbortWait, flag, 90)) {
    ui.CloseWaitBox(1);
    platform::AfxMessageBox("No Encoders  found in the KORVA.\nPlease check your Hardware!", platform::MB_OK);
    return false;
  }
  ui.CloseWaitBox(1);
  // The device needs at least as many encoders as table 0 counts: 4 against 3 stops here, 4
  // against 5 goes on.
  if (m_nCodecCount[0] > m_nCodecCount[deviceNumber]) {
    platform::AfxMessageBox("There are not enough Encoders in the KORVA.\nPlease check your Hardware!", platform::MB_OK);
    return false;
  }
  if (device) device->SendCommand(SM_SELECT_DEVICE, &number);
  ui.OpenWaitBox(1, 90, kMsgWaitStoring, "seconds");
  TransmitDeviceSettings();
  FinishInitialization(0, 50);
  // The single selection must last until the transfer and FinishInitialization are through.
  if (device) device->SendCommand(SM_SELECT_DEVICE, &both);
  ui.CloseWaitBox(1);
  return true;
}

}  // namespace vyd::mainprogram
