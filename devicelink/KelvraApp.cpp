/*
 * Carries out the library's exported calls on one or two serial links. InitPort sets TwoDevices,
 * and GetActiveLink reads that flag to route opening, sending, receiving and closing to the
 * dispatcher or to Link1. An outgoing code becomes a plan of telegrams in PlanSendCommand and is
 * queued as one group, while incoming telegrams are popped one per GetCommand and decoded into the
 * caller's buffer. SendCommand refuses codes while DownloadActive is 1, and SoftwareDownload
 * clears that flag when the dialog ends.
 */
#include "devicelink/KelvraApp.h"

#include <array>
#include <tuple>

#include "common/Format.h"
#include "devicelink/CommandCodes.h"
#include "devicelink/ReceiveTable.h"
#include "devicelink/SendTable.h"
#include "platform/Log.h"

namespace vyd::devicelink {
namespace {

using platform::LogLevel;

}  // namespace

// The dispatcher takes the addresses of both links, which are declared before it and so already
// exist. The download link gets a function rather than a fixed link, since InitPort can change
// which one is active.
CKelvraApp::CKelvraApp(const Options& options)
    : Link1(options.clock1),
      Link2(options.clock2),
      Dispatcher(&Link1, &Link2, options.timer),
      DownloadLink([this]() -> CDeviceLink& { return GetActiveLink(); }, options.clock1),
      m_Secrets(options.secrets ? *options.secrets : static_cast<DeviceSecrets&>(m_Settings)) {}

// The body runs before any member is destroyed, so the timer is stopped while the dispatcher and
// both links still exist.
CKelvraApp::~CKelvraApp() { Dispatcher.StopKeepAliveTimer(); }

CDeviceLink& CKelvraApp::GetActiveLink() {
  if (IsTwoDevices()) return Dispatcher;
  return Link1;
}

int32_t CKelvraApp::InitPort(int32_t* port1, int32_t* port2, uint32_t baud, char parity, uint32_t notifyId) {
  // Must come before TwoDevices changes: DeinitPort closes the link that the old flag selects, and
  // after the store it could pick the wrong one.
  DeinitPort();
  if (!port1) {
    platform::LogLine(LogLevel::Warning, "InitPort without the port number of device 1");
    return 0;
  }
  const int32_t second = port2 ? *port2 : 0;
  TwoDevices.store(second != 0 ? 1 : 0);
  if (IsTwoDevices())
    Dispatcher.StartKeepAliveTimer();
  else
    Dispatcher.StopKeepAliveTimer();

  // Both links get the notification id and the window, whichever is active.
  Link1.SetNotifyCommandId(notifyId);
  Link2.SetNotifyCommandId(notifyId);
  {
    // The lock keeps a SetMessageTarget on another thread from running between these two calls and
    // leaving the links with different windows.
    std::lock_guard<std::mutex> g(m_TargetLock);
    Link1.SetMessageTarget(m_MessageTarget);
    Link2.SetMessageTarget(m_MessageTarget);
  }

  std::string name1 = Format("COM%d", *port1);
  std::string name2 = Format("COM%d", second);
  CDeviceLink& active = GetActiveLink();
  if (active.Open(name1, name2)) {
    // A port that takes no line settings is no working port.
    return active.Configure(baud, parity) ? 1 : 0;
  }
  // An empty name marks a port that did not open. With ports 3 and 4, an empty name2 sets *port2
  // to 0 and leaves *port1 at 3. A null port2 gave second the value 0, so the IsTwoDevices test
  // also guards the dereference.
  if (name1.empty()) *port1 = 0;
  if (IsTwoDevices() && name2.empty()) *port2 = 0;
  return 0;
}

int32_t CKelvraApp::DeinitPort() {
  GetActiveLink().Close();
  return 1;
}

int32_t CKelvraApp::SendCommand(uint32_t code, const void* data) {
  if (DownloadActive.load() == 1) return 0;
  const SendPlan plan = PlanSendCommand(code, static_cast<const uint8_t*>(data), IsTwoDevices(), m_Secrets);
  CDeviceLink& link = GetActiveLink();
  switch (plan.kind) {
    case SendPlan::Kind::Refused:
      platform::LogF(LogLevel::Warning, "SendCommand %u: %s; nothing sent", code, plan.reason);
      return 0;
    case SendPlan::Kind::SelectDevice: link.SetMode(plan.mode); return 1;
    case SendPlan::Kind::Send: {
      if (plan.count == 0) return 1;
      std::array<TelegramToQueue, std::tuple_size_v<decltype(plan.telegrams)>> telegrams{};
      for (size_t i = 0; i < plan.count; ++i) telegrams[i] = {plan.telegrams[i].Bytes(), plan.telegrams[i].delay};
      // all of the command's telegrams or none (a full out queue is logged there)
      if (!link.QueueTelegrams(std::span<const TelegramToQueue>(telegrams.data(), plan.count))) {
        platform::LogF(LogLevel::Warning, "SendCommand %u: its %zu telegrams were not queued; nothing sent", code,
                       plan.count);
        return 0;
      }
      return 1;
    }
  }
  return 1;
}

int32_t CKelvraApp::GetCommand(uint32_t* code, uint8_t* buffer, size_t* written) {
  if (written) *written = 0;
  if (!code || !buffer) return 0;
  TelegramRecord record;
  // The telegram leaves the queue before it is decoded, so a short or unlisted one is consumed too
  // and cannot block those behind it.
  if (!GetActiveLink().PopReceived(record)) return 0;
  const Decoded d = DecodeTelegram(record, buffer, &DownloadLink);
  switch (d.status) {
    case Decoded::Status::Result:
      if (d.zeroFilled)
        platform::LogF(LogLevel::Warning,
                       "an encoder reply of type %02X, sub-command %u, of %u bytes is shorter than its %u; read with "
                       "zeros for the missing bytes%s",
                       record.Type(), record.Length() > 7 ? record.Telegram[7] : 0u, record.Length(), d.needed,
                       d.effectMissed ? ", the encoder information byte kept" : "");
      *code = d.code;
      if (written) *written = d.size;
      break;
    case Decoded::Status::Short:
      platform::LogF(LogLevel::Warning, "a telegram of type %02X, code %u, of %u bytes is shorter than its %u; ignored",
                     record.Type(), record.Type() == TGT_COMMAND ? record.Telegram[6] : record.Telegram[7],
                     record.Length(), d.needed);
      break;
    default: break;
  }
  return 1;
}

int32_t CKelvraApp::ResetFirstNoConnection() {
  GetActiveLink().ResetFirstNoConnection(1);
  return 1;
}

int32_t CKelvraApp::SetOfflineMode(int32_t flag) {
  GetActiveLink().SetOfflineMode(flag);
  return 1;
}

int32_t CKelvraApp::SetMessageTarget(const platform::WindowHandle* window) {
  std::lock_guard<std::mutex> g(m_TargetLock);
  m_MessageTarget = window ? *window : platform::WindowHandle();
  Link1.SetMessageTarget(m_MessageTarget);
  Link2.SetMessageTarget(m_MessageTarget);
  return 1;
}

int32_t CKelvraApp::SetDebugStatus(int32_t value1, int32_t value2) {
  // Both links: a port opened later for device 2 opens its send log by the same flags.
  Link1.SetDebugValue1(value1);
  Link2.SetDebugValue1(value1);
  Link1.SetDebugValue2(value2);
  Link2.SetDebugValue2(value2);
  return 1;
}

void CKelvraApp::SetDownloadDialog(DownloadDialogRunner runner) { m_DownloadDialog = std::move(runner); }

int32_t CKelvraApp::SoftwareDownload(const platform::WindowHandle* parent) {
  int32_t result = 0;
  try {
    if (m_DownloadDialog)
      result = m_DownloadDialog(DownloadLink, parent) ? 1 : 0;
    else
      platform::LogLine(LogLevel::Warning, "Software Download: no download dialog in this process");
  } catch (...) {
    // Cleared before the rethrow as well, since a flag left at 1 would make SendCommand refuse
    // every later code.
    DownloadActive.store(0);
    throw;
  }
  DownloadActive.store(0);
  return result;
}

}  // namespace vyd::devicelink
