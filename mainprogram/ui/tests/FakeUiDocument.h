/*
 * Replaces the application's document and its device link with in-memory objects, so window code
 * can run without hardware or a real configuration. A test sets the public fields, lets a window
 * call through the interface, then reads back the recorded calls. Fields are independent: changing
 * one does not update another, so a test must set up a consistent combination itself. The records
 * are plain containers and counters with no synchronisation, and they grow until the test clears
 * them or the object is destroyed.
 */
#pragma once
// A configuration document for the tests of the main frame, the main view and the status
// panel: plain members for what the windows read, records of what they ask, and a lock
// that counts its holders, so a test sees that every path gives it back.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "mainprogram/config/DeviceLink.h"
#include "mainprogram/ui/shell/UiDocument.h"

namespace vyd::mainprogram::testing {

class FakeUiDocument : public IUiDocument {
 public:
  // Nothing blocks here: nested calls just raise the depth. After two Lock calls and two Unlock
  // calls, lockDepth is 0 while lockCount stays at 2, which proves the lock was taken at all.
  void Lock() override {
    ++lockDepth;
    ++lockCount;
  }
  // There is no floor at zero, so one Unlock too many leaves -1 and shows up as an imbalance.
  void Unlock() override { --lockDepth; }
  int GetViewMode() override { return viewMode; }
  // Returns shown whatever viewMode says; a test that switches the view must fill shown to match.
  // The reference is to the member itself, so edits by the caller persist.
  CConfiguration& GetShownConfig() override {
    // Lets a test raise an exception in the middle of a caller's work and then check that
    // lockDepth is back at 0.
    if (throwInShown) throw std::runtime_error("shown configuration");
    return shown;
  }
  CConfiguration& GetCurrentConfig() override { return current; }
  CConfiguration& GetNextConfig() override { return next; }
  CConfiguration& GetWorkConfig() override { return work; }
  bool IsCurrentConfigUnknown() override { return currentUnknown; }
  const CCodecTable& GetCodecTable() override { return codecs; }
  // The configuration argument is ignored. With the default prefix, a file named "x" gives "01ax".
  std::string GetFigFileDeviceName(const CConfiguration&, const CFIGFileData& file) override {
    return devicePrefix + file.GetName();
  }
  // Only the key's presence counts: an entry mapped to false is still reported as stored. Erase
  // the key to make a file absent.
  bool IsFigFileStored(const std::string& deviceName) override { return stored.count(deviceName) != 0; }
  bool IsUni() override { return uni; }
  int GetOUsedSlots() override { return oUsedSlots; }
  int GetCfLength() override { return cfLength; }
  bool IsModified() override { return modified; }
  void SetModifiedFlag(bool m) override {
    modified = m;
    // Repeated values are kept too, so setting true twice leaves two entries.
    modifiedSets.push_back(m);
  }
  void SetTitle(const std::string& t) override {
    title = t;
    // Runs after title is stored, so the callback sees the new text. The check is needed because
    // calling an empty std::function throws.
    if (onTitle) onTitle();
  }
  bool IsCommandHandlerConnected() override { return commandHandler; }
  bool IsWaitingForAnswer() override { return waiting; }
  bool IsBusy() override { return busy; }
  bool CanCloseFrame() override {
    ++closeQuestions;
    return canClose;
  }
  void OnTtlInput(int input, bool level) override { ttlInputs.push_back({input, level}); }
  // Indexing inserts an unknown id as false, so panes not set up count as hidden and the map grows
  // by the query.
  bool IsPaneShown(int id) override { return panes[id]; }
  bool IsDeviceConnected() override { return deviceConnected; }
  void UpdateStatusPanel() override { ++statusPanelUpdates; }
  bool IsRedundant() override { return redundant; }
  bool IsEpLinkUp() override { return epLinkUp; }
  bool IsExecuteReceived() override { return executeReceived; }
  bool IsSchedulerRunning() override { return schedulerRunning; }
  std::time_t GetPendingStartTime() override { return pendingStart; }
  int GetReconfigState() override { return reconfigState; }
  const CAlarmTable& GetMainAlarmTable() override { return alarms; }
  int GetEncoderSlotsInUse() override { return encoderSlots; }
  bool AreEncodersSynchronous() override { return synchronous; }
  uint16_t GetDeviceStatusFlags() override { return deviceStatus; }
  bool IsBackChannelOff() override { return backChannelOff; }
  // Any number other than 2, including 0, yields device1.
  RedundancyRecord GetRedundancyRecord(int device) override { return device == 2 ? device2 : device1; }
  int ToggleConditionalFigs(int condition, int mode) override {
    toggles.push_back({condition, mode});
    return 0;
  }
  bool IsProtocolOn() override { return protocolOn; }
  void WriteProtocol(std::string_view category, std::string_view source, std::string_view text) override {
    // Copies the views into one owned string, such as "a|b|c", because the caller's text may not
    // outlive the call.
    protocol.push_back(std::string(category) + "|" + std::string(source) + "|" + std::string(text));
  }
  void SelectNextSchedulerItem(bool success, int state) override { selections.push_back({success ? 1 : 0, state}); }
  void SetCancelEvent() override { ++cancelEvents; }

  int viewMode = kViewCurrent;
  CConfiguration shown, current, next, work;
  bool throwInShown = false;
  bool currentUnknown = false;
  CCodecTable codecs{};
  std::string devicePrefix = "01a";
  std::map<std::string, bool> stored;
  bool uni = false;
  int oUsedSlots = 1;
  int cfLength = 128;
  bool modified = false;
  std::vector<bool> modifiedSets;
  std::string title;
  std::function<void()> onTitle;
  bool commandHandler = true;
  bool waiting = false;
  bool busy = false;
  bool canClose = true;
  int closeQuestions = 0;
  std::vector<std::pair<int, bool>> ttlInputs;
  std::map<int, bool> panes;
  bool deviceConnected = false;
  int statusPanelUpdates = 0;
  bool redundant = false;
  bool epLinkUp = true;
  bool executeReceived = false;
  bool schedulerRunning = true;
  std::time_t pendingStart = 0;
  int reconfigState = 0;
  CAlarmTable alarms;
  int encoderSlots = 4;
  bool synchronous = true;
  uint16_t deviceStatus = 0;
  bool backChannelOff = false;
  RedundancyRecord device1, device2;
  std::vector<std::pair<int, int>> toggles;
  bool protocolOn = true;
  std::vector<std::string> protocol;
  std::vector<std::pair<int, int>> selections;
  int cancelEvents = 0;
  int lockDepth = 0;
  int lockCount = 0;
};

// A device link that records what the windows ask of it.
class RecordingDeviceLink final : public IDeviceLink {
 public:
  int InitPort(int*, int*, int, char, uint32_t) override { return 1; }
  int DeinitPort() override { return 1; }
  int SendCommand(unsigned code, const void* data) override {
    // Keeps only whether data was passed, not the pointer or its contents, so the entry stays
    // valid after the caller's buffer is gone.
    sent.push_back({code, data != nullptr});
    return 1;
  }
  // Returns 0 and leaves both output arguments untouched.
  int GetCommand(int*, uint8_t*) override { return 0; }
  int ResetFirstNoConnection() override { return 1; }
  int SetOfflineMode(bool) override { return 1; }
  int SetMessageTarget(const platform::WindowHandle& window) override {
    targets.push_back(window);
    return 1;
  }
  int SetDebugStatus(int32_t binary, int32_t text) override {
    debugCalls.push_back({binary, text});
    return 1;
  }
  int SoftwareDownload(const platform::WindowHandle&) override { return 1; }

  std::vector<std::pair<unsigned, bool>> sent;
  std::vector<platform::WindowHandle> targets;
  std::vector<std::pair<int, int>> debugCalls;
};

}  // namespace vyd::mainprogram::testing
