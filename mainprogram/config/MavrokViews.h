#pragma once
// What the configuration document reaches outside itself besides the application object
// and the device link: its views and panels (the main view, the System Status panel, the
// trace window, the alarms window, its dialogs), the scheduler document, the channel to
// the outside program Ferrow, and the shared settings of the station's programs. The
// operator interface implements these; tests put stand-ins in their place. None of them
// knows Qt here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mainprogram/config/FIGFileData.h"
#include "mainprogram/config/TtlInputSettings.h"

namespace vyd::mainprogram {

class CAlarmTable;

class IMavrokViews {
 public:
  virtual ~IMavrokViews() = default;
  // Every view of the document but the sender (nullptr: none) gets the update with the
  // hint number and the hint object.
  virtual void UpdateAllViews(const void* sender, int hint, const void* object) = 0;
  // The System Status panel refreshes itself from the document.
  virtual void UpdateStatusPanel() = 0;
  // The panel's copy of CURRENT's sorted FIG file list and of the input switch FigI.
  virtual void SetStatusPanelFigFiles(const CFIGFileList& files, int figI) = 0;
  // The main view's configuration tabs.
  virtual void UpdateConfigTabs() = 0;
  // The main window's menu bar is drawn again (with the document's conditional-FIG
  // menus).
  virtual void DrawMenuBar() = 0;
  // The message pane of the main window's status bar.
  virtual void SetStatusBarText(const std::string& text) = 0;
  virtual void SetDocumentTitle(const std::string& title) = 0;
  // The dialog "Configuration Name": the entered text after OK, nothing after Cancel.
  virtual std::optional<std::string> AskConfigName() = 0;

  // The trace window.
  virtual bool IsTraceWindowOpen() = 0;
  virtual void OpenTraceWindow() = 0;
  virtual void TraceText(const std::string& text) = 0;

  // The alarms window refreshes the lists of device 1 or 2 after a device message of
  // that code (data nullptr: none).
  virtual void UpdateAlarmsDialog(int device, int code, const uint8_t* data, size_t length, int codecCount) = 0;
  // The dialog "Alarm Priority Configuration" on a table of alarm definitions; TRUE after
  // OK, with the table edited.
  virtual bool RunAlarmPriorityDialog(CAlarmTable& definitions) = 0;
  // The dialog "TTL Input" on the input settings and the settings of inputs 4 and 5;
  // TRUE after OK, with the values edited.
  virtual bool RunTtlInputDialog(FigInputSettings& settings, CTtlInputSettings& input4,
                                 CTtlInputSettings& input5) = 0;
};

// The scheduler document (its window and list); it registers itself with the
// configuration document when it opens.
class ISchedulerDocument {
 public:
  virtual ~ISchedulerDocument() = default;
  // Starts (TRUE) or stops the scheduler as its Start and Stop commands do; selectNext:
  // the start selects the next item from the present moment.
  virtual void SetRunning(bool running, bool selectNext) = 0;
  // Cancels the next item (the operator agreed to cancel a reconfiguration in progress).
  virtual void CancelNextItem() = 0;
  // A cancel request went to the core; the scheduler keeps no pending item of its own.
  virtual void CancelPendingReconfiguration() {}
  // The scheduler's views draw the list again (UPDATE_ALL, 33166).
  virtual void UpdateAllViews() {}
  // The current item becomes next and the next item is searched again (33197).
  virtual void ReselectNextItem() {}
};

// The channel to the outside program Ferrow: texts queued for it (any thread).
class IFerrowLink {
 public:
  virtual ~IFerrowLink() = default;
  // FALSE when the text could not be queued.
  virtual bool Send(const std::string& text) = 0;
};

// The shared settings of the station's programs (libvydinitiation.so), with the widths the
// main program stores.
class IVydSharedSettings {
 public:
  virtual ~IVydSharedSettings() = default;
  virtual uint16_t GetTimeoutCount() = 0;
  virtual void SetTimeoutCount(uint16_t value) = 0;
  virtual uint16_t GetProtectionLevelProgram() = 0;
  virtual void SetProtectionLevelProgram(uint16_t value) = 0;
  // The low 16 bits of the 32-bit variable; a store leaves the high half as it is.
  virtual uint16_t GetProtectionLevelData() = 0;
  virtual void SetProtectionLevelData(uint16_t value) = 0;
  virtual int32_t GetEditProtectionLevel() = 0;
  virtual void SetEditProtectionLevel(int32_t value) = 0;
  virtual uint16_t GetDabMode() = 0;
  virtual void SetDabMode(uint16_t value) = 0;
  // Bytes 0..2 of the ECC text.
  virtual uint8_t GetEccByte(int index) = 0;
  virtual void SetEccByte(int index, uint8_t value) = 0;
  virtual uint16_t GetCharSet() = 0;
  virtual void SetCharSet(uint16_t value) = 0;
  virtual int32_t GetDefineSCIdSForEveryComponent() = 0;
  virtual void SetDefineSCIdSForEveryComponent(int32_t value) = 0;
  virtual int32_t GetExtendedLabelEncoding() = 0;
  virtual void SetExtendedLabelEncoding(int32_t value) = 0;
};

}  // namespace vyd::mainprogram
