// The device link status (240 lost, 241 up, 244 no connection), the device initialisation
// that follows a link-up, the lost-link box with its Retry, Setup, Baud Rate, Offline and
// Cancel, and the connection to the ensemble provider that completes the start-up.
#include "common/Format.h"
#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/config/MavrokDocInternal.h"
#include "mainprogram/config/Names.h"
#include "platform/Log.h"
#include "platform/MessageService.h"
#include "platform/process/Process.h"
#include "platform/winmsg/MessageLoop.h"
#include "platform/winmsg/Window.h"

namespace vyd::mainprogram {

using namespace docinternal;

namespace {

// Shared by the lost-link box of HandleDeviceLinkCode and the reconnect question of
// HandleConnectionLoss.
constexpr const char* kLostLinkTitle = "No Connection to Service Multiplexer";
// Rich text. The button names quoted in it must stay the same as the labels that
// HandleDeviceLinkCode passes with it.
constexpr const char* kMsgNoConnection =  // 7020
    "{\\rtf1\\ansi {\\b Problem}:\\par\\tab There is no connection to the Service Multiplexer\\par\\par"
    "{\\b Possible Reasons}:\\par"
    "\\tab - The PC is not connected with the Service Multiplexer\\par"
    "\\tab -> Connect the Service Multiplexer with the PC and press \"Retry\"\\par"
    "\\tab - It is the wrong COM port selected\\par"
    "\\tab -> Press \"Setup\" to select the right COM port\\par"
    "\\tab - The Service Multiplexer is configured with a different baud rate\\par"
    "\\tab -> Press \"Baud Rate\" to change the baud rate\\par"
    "\\tab - You want to work offline ( without a Service Multiplexer )\\par"
    "\\tab -> Press \"Offline\" to start the Mavrok\\par}";
constexpr const char* kMsgConnectAgain =  // 7030
    "{\\rtf1\\ansi Try connecting to ZUDE again without changing the configuration ?}";
// OpenWaitBox gets the number and the unit for %d and %s, here 10 and "seconds" from
// FinishInitialization(1, 10).
constexpr const char* kMsgWaitInitialization =  // 32830
    "Waiting for initialization and settings of the KORVA.\rIt takes up to %d %s.\rPlease wait.";
constexpr const char* kFinishing = "Finishing initialization";

}  // namespace

// Turns link codes into status, alarms and initialisation. It can be entered again while it still
// waits in a box or in FinishInitialization, so the flags m_bLostLinkBoxOpen and m_bInitialising
// tell the inner call what the outer one is doing. Codes other than these three change nothing.
void CMavrokDoc::HandleDeviceLinkCode(unsigned code) {
  IMavrokDialogs& ui = Dialogs();
  switch (code) {
    case SM_CONNECTION_LOST:
      ui.SetStatusPane(4, "not connected");
      // Lowered on a loss so that the next link-up runs the initialisation again.
      m_bDeviceInitialised = false;
      HandleAlarmMessage(85, true, -1, "");
      // Alarms 95 and 96 are touched only in single-device operation; with a pair their state is
      // left as it is.
      if (!m_bTwoDevices) {
        HandleAlarmMessage(95, false, -1, "");
        HandleAlarmMessage(96, false, -1, "");
      }
      break;
    case SM_CONNECTION_OK:
      // Ends the box that an outer call still shows. The id 2 is also that of its Cancel button,
      // so the outer call has no further device action to take.
      if (m_bLostLinkBoxOpen) ui.EndButtonBox(2);
      // A link-up caused by a change of link speed counts as initialised at once: no requests, no
      // wait and no change to the alarms.
      if (m_bChangingLinkSpeed) {
        m_bDeviceInitialised = true;
        break;
      }
      ui.SetStatusPane(4, "connected      ");
      // A device of a pair that reports its link while the initialisation waits is asked
      // again, without a second wait: the standby's link-up can come first, while the
      // active device does not count as answering yet and so misses the requests, and
      // only the active device gives the settings reply that ends the wait.
      if (m_bInitialising) {
        SendInitialisationRequests();
      } else if (!m_bDeviceInitialised && !m_bInitialConfigSwitch) {
        // Must span the whole blocking call, because it sends a second link-up to the branch above
        // instead of into a nested wait.
        m_bInitialising = true;
        FinishInitialization(1, 10);
        m_bInitialising = false;
      }
      m_bDeviceInitialised = true;
      HandleAlarmMessage(85, false, -1, "");
      if (!m_bTwoDevices) {
        HandleAlarmMessage(95, false, -1, "");
        HandleAlarmMessage(96, false, -1, "");
      }
      break;
    case SM_NO_CONNECTION: {
      IDeviceLink* device = m_context.deviceLink;
      // During the initial configuration switch a missing link raises neither alarm 85 nor the
      // box; only the device's first-report state is reset.
      if (m_bInitialConfigSwitch) {
        if (device) device->ResetFirstNoConnection();
        break;
      }
      if (m_bLostLinkBoxOpen) ui.EndButtonBox(2);
      m_bDeviceInitialised = false;
      HandleAlarmMessage(85, true, -1, "");
      // Raised before the box runs, since the link-up case looks at it to decide whether there is
      // a box to end, and lowered as soon as the box returns.
      m_bLostLinkBoxOpen = true;
      const int id = ui.RunButtonBox(kLostLinkTitle, kMsgNoConnection, platform::MB_ICONEXCLAMATION,
                                     {{" Retry ", 100}, {" Setup ", 101}, {" Baud Rate ", 103}, {" Offline ", 102},
                                      {" Cancel ", 2}});
      m_bLostLinkBoxOpen = false;
      m_nLostLinkChoice = id;
      switch (id) {
        case 2:
          ui.SetSplashText(kFinishing, 100);
          break;
        case 100:
          // Retry does not wait for an answer here; it sends one status request and leaves the
          // handler.
          if (device) {
            device->ResetFirstNoConnection();
            device->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
          }
          break;
        case 101:
          OpenDeviceLink(false);
          break;
        case 103:
          ui.SetSplashText(kFinishing, 100);
          // Only a result of 0 from ChangeLinkSpeed is followed by the same reset and request as
          // Retry.
          if (ChangeLinkSpeed() == 0 && device) {
            device->ResetFirstNoConnection();
            device->SendCommand(SM_GET_ENCODER_STATUS, nullptr);
          }
          break;
        // Offline (102), and also an id not listed above. The standard settings are loaded without
        // transmitting, and the simulator is started before HandleConnectionLoss, which needs a
        // provider to connect to.
        default: {
          if (!IsDebugSwitchOn() && device) device->SetOfflineMode(true);
          m_bOffline = true;
          LoadMultiplexerConfiguration(ProgramFolder() + "standard.mcf", false);
          m_bSyncTime = false;
          StartSimulator();
          HandleConnectionLoss();
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}

// Sends the requests without waiting, so it can be repeated while FinishInitialization is already
// waiting. Without a device it does nothing.
void CMavrokDoc::SendInitialisationRequests() {
  IDeviceLink* device = m_context.deviceLink;
  if (!device) return;
  for (unsigned code : {static_cast<unsigned>(RDZ_KEEP_ALIVE), static_cast<unsigned>(SM_GET_DEVICE_INFO),
                        static_cast<unsigned>(SM_GET_CODEC_LIST)})
    device->SendCommand(code, nullptr);
  // Parameters 1, 4 and 28 are the line interface, line clock and frame format that
  // LoadMultiplexerConfiguration sets.
  for (uint8_t id : {1, 4, 28, 8}) device->SendCommand(SM_GET_PARAMETER, &id);
  for (unsigned code : {static_cast<unsigned>(SM_GET_STREAM_CONFIG), static_cast<unsigned>(SM_GET_STATUS_161),
                        static_cast<unsigned>(SM_CODE_93), static_cast<unsigned>(SM_GET_ALARM_STATUS),
                        static_cast<unsigned>(SM_GET_ENCODER_STATUS)})
    device->SendCommand(code, nullptr);
}

void CMavrokDoc::FinishInitialization(int showWait, int seconds) {
  IMavrokDialogs& ui = Dialogs();
  // Lowered before the requests go out: an event left from an earlier run would end the wait at
  // once, and lowering it later could wipe out a quick reply.
  m_eventFlags.SetFlag(12, false);
  if (showWait) {
    m_bAbortWait = 0;
    ui.OpenWaitBox(2, seconds, kMsgWaitInitialization, "seconds");
  }
  SendInitialisationRequests();
  // The wait allows 15 more than the box announces, so 10 gives 25. A wait that fails only changes
  // the splash text, and callers carry on either way.
  if (!WaitForEvent(&m_bAbortWait, 12, seconds + 15)) ui.SetSplashText(kFinishing, 100);
  ui.CloseWaitBox(2);
}

// Connects to the ensemble provider and returns 1, or 0 when the user gives up. m_bEpConnecting is
// raised for the whole attempt and must be lowered on both ways out.
int CMavrokDoc::HandleConnectionLoss() {
  IMavrokDialogs& ui = Dialogs();
  m_bEpConnecting = true;
  ui.OpenWaitBox(4, 120, kMsgWaitMci, "seconds");
  m_eventFlags.SetFlag(7, false);
  while (!SendConnect(true)) {
    const int id = ui.RunButtonBox(kLostLinkTitle, kMsgConnectAgain, platform::MB_ICONQUESTION,
                                   {{" Yes ", platform::IDYES}, {" No ", platform::IDNO}, {" Cancel ", 2}});
    bool again = id == platform::IDYES;
    // Yes tries again directly, No tries again only if DetectEncoders succeeds, and any other
    // answer gives up.
    if (id == platform::IDNO) again = DetectEncoders();
    if (!again) {
      ui.CloseWaitBox(4);
      ui.SetSplashText(kFinishing, 100);
      m_bEpConnecting = false;
      return 0;
    }
    ui.OpenWaitBox(4, 120, kMsgWaitMci, "seconds");
  }
  RequestCounter(true);
  CheckSystemConformity(true, nullptr, false);
  ui.CloseWaitBox(4);
  ui.SetSplashText(kFinishing, 100);
  m_bEpConnecting = false;
  if (!m_bProfileAccepted) ui.ScheduleReconnect(10000);
  // Cleared only after a successful connection; giving up leaves the start-up pending.
  m_bStartupPending = false;
  if (m_context.deviceLink) m_context.deviceLink->SendCommand(SM_GET_STREAM_CONFIG, nullptr);
  // The scheduler starts by itself only if it is idle, set to load automatically and has at least
  // one item. The reconfiguration starts even when no scheduler document is open.
  if (!m_scheduler.IsRunning() && m_scheduler.GetAutoLoad() && m_scheduler.GetItemCount() > 0) {
    if (m_pSchedulerDoc) m_pSchedulerDoc->SetRunning(true, true);
    StartReconfiguration();
  }
  // The window search keeps a second instance from being started.
  if (!platform::FindWindow("Ferrow Server")) StartFerrow();
  return 1;
}

}  // namespace vyd::mainprogram
