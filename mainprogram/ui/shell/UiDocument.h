#pragma once
// What the main frame, the main view and the System Status panel read of the
// configuration document and ask of it (CMavrokDoc, mainprogram/config/MavrokDoc.h). The
// windows know the document only through this interface: the program gives them the
// document's adapter (MavrokDocUi.h), tests a fake.
//
// The configurations returned by reference are the document's own; read them under the
// document lock (Lock/Unlock, or the DocumentLock guard), which the reconfiguration
// thread and the command handler's processing also take.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "mainprogram/config/AlarmTable.h"
#include "mainprogram/config/CodecData.h"
#include "mainprogram/config/Configuration.h"

namespace vyd::mainprogram {

// The view modes of the document.
enum ViewMode : int {
  kViewCurrent = 1,
  kViewNext = 2,
  kViewNew = 3,
  kViewWork = 4,
};

class IUiDocument {
 public:
  virtual ~IUiDocument() = default;

  // ---- the lock that guards the configurations, the codec tables and the maps
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // ---- configurations
  virtual int GetViewMode() = 0;
  // The copy shown in the main view (filled from CURRENT, NEXT or WORK by the mode).
  virtual CConfiguration& GetShownConfig() = 0;
  virtual CConfiguration& GetCurrentConfig() = 0;
  virtual CConfiguration& GetNextConfig() = 0;
  virtual CConfiguration& GetWorkConfig() = 0;
  // The mark of the conformity check that CURRENT is unknown.
  virtual bool IsCurrentConfigUnknown() = 0;
  // The device's ten encoder slots.
  virtual const CCodecTable& GetCodecTable() = 0;
  // The name under which a FIG file of the configuration is stored on the multiplexer
  // (the id manager's prefixed name), and whether the FIG file map holds it.
  virtual std::string GetFigFileDeviceName(const CConfiguration& configuration, const CFIGFileData& file) = 0;
  virtual bool IsFigFileStored(const std::string& deviceName) = 0;

  // ---- device line settings
  virtual bool IsUni() = 0;
  virtual int GetOUsedSlots() = 0;
  virtual int GetCfLength() = 0;

  // ---- document state
  virtual bool IsModified() = 0;
  virtual void SetModifiedFlag(bool modified) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual bool IsCommandHandlerConnected() = 0;
  // The document waits for the answer to a command (a modal wait runs).
  virtual bool IsWaitingForAnswer() = 0;
  // Set while the document handles a connection loss or checks the system's conformity.
  virtual bool IsBusy() = 0;
  // The frame asks before it closes (the document may ask to save); FALSE refuses.
  virtual bool CanCloseFrame() = 0;
  // The TTL input handler: input 1 to 5 and its new level.
  virtual void OnTtlInput(int input, bool level) = 0;
  // Whether the text of a status pane (59144, 59145, 59146) is shown.
  virtual bool IsPaneShown(int paneId) = 0;
  // The device-connection flag (the last pane: "connected" or "not connected").
  virtual bool IsDeviceConnected() = 0;
  // Refreshes the System Status panel.
  virtual void UpdateStatusPanel() = 0;

  // ---- the status panel
  // A second COM port (a second device) is configured.
  virtual bool IsRedundant() = 0;
  // The link to the ensemble provider is up (CONNECT "OK" until "BROKEN").
  virtual bool IsEpLinkUp() = 0;
  // EXECUTE has arrived for the pending reconfiguration.
  virtual bool IsExecuteReceived() = 0;
  virtual bool IsSchedulerRunning() = 0;
  // The start time of the pending scheduler item from the scheduler's base time.
  virtual std::time_t GetPendingStartTime() = 0;
  // 0: no reconfiguration runs.
  virtual int GetReconfigState() = 0;
  // The main alarm table (every alarm message of a device is entered there).
  virtual const CAlarmTable& GetMainAlarmTable() = 0;
  // The number of encoder slots in use.
  virtual int GetEncoderSlotsInUse() = 0;
  // Every enabled encoder reports synchronous operation.
  virtual bool AreEncodersSynchronous() = 0;
  // The 16-bit device status flags (bit 0 control-file framing, bits 1 and 2 STI).
  virtual uint16_t GetDeviceStatusFlags() = 0;
  // The control-file back channel is switched off.
  virtual bool IsBackChannelOff() = 0;
  struct RedundancyRecord {
    bool connected = false;
    uint8_t status = 0;   // bit 7 inactive, bit 3 AIS, bit 2 no signal on the switch
    uint8_t status2 = 0;  // bit 7 alarm, bit 6 keep-alive of the other device missing
  };
  // Device 1 or 2.
  virtual RedundancyRecord GetRedundancyRecord(int device) = 0;
  virtual int ToggleConditionalFigs(int condition, int mode) = 0;
  // The protocol file: whether it is on, and one record written and flushed.
  virtual bool IsProtocolOn() = 0;
  virtual void WriteProtocol(std::string_view category, std::string_view source, std::string_view text) = 0;
  // The scheduler selects its next item; the pending one gets the state unless success.
  virtual void SelectNextSchedulerItem(bool success, int state) = 0;
  // The cancel event on which a running reconfiguration thread stops.
  virtual void SetCancelEvent() = 0;
};

// Holds the document lock for a scope, on every path out of it.
class DocumentLock {
 public:
  explicit DocumentLock(IUiDocument& document) : document_(document) { document_.Lock(); }
  ~DocumentLock() { document_.Unlock(); }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

 private:
  IUiDocument& document_;
};

}  // namespace vyd::mainprogram
