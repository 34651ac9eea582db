#pragma once
// The download program's model of one KORVA device: the unit at the other end of the
// serial interface, or a slave unit behind it (a CKorva too) reached through the same
// interface with its own sub-address.
//
// The device object sends the device's requests as command telegrams, handles every
// telegram that arrives (ProcessReceived on the user-interface thread, when the serial
// interface's WM_COMMAND 40001 comes), keeps what the device reports, and tells waiting
// code that replies have come: each kind of reply sets a numbered reply flag, and after
// every batch in which a telegram was handled the object sets its notification event and
// posts WM_COMMAND 40002 to its window. A request clears its flag, sends, and waits for
// the flag: on the user-interface thread with a nested message loop (WaitForReply, so
// that 40001 keeps being handled), on a worker thread on the notification event
// (WaitForReplyEvent).
//
// Command codes sent: 28 device information, 29 status, 56 codec list, 100 search for
// slave units (answered by a codec list), 107 system parameters, 8 disconnect, 1 and 106
// a configuration or system parameter; console texts "set cr", "help <password>" (the
// login; the password never reaches a log) and "reset".
//
// The reply flags, the link state, the access level and the download response are read
// by download workers while the user-interface thread writes them: they are atomic. The
// audio boards and slave units are changed by the user-interface thread (the replies)
// and by a download worker (which empties the list and reads it): one lock guards every
// access to them, and the windows work on copies (BoardsCopy).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "download/AlarmBits.h"
#include "download/AudioBoardList.h"
#include "download/Code175Record.h"
#include "download/CounterRecord.h"
#include "download/DeviceDialogs.h"
#include "download/DeviceInfo.h"
#include "download/DownloadJob.h"
#include "download/Object.h"
#include "download/ParameterBuffer.h"
#include "download/ReplyFlags.h"
#include "download/S0LineInfo.h"
#include "download/TelegramSender.h"
#include "download/TextSink.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "platform/winmsg/Window.h"

namespace vyd::download {

class CComInterface;
class CReply;

// The command ids of the program's main window.
inline constexpr uint32_t KORVA_TG = 40001;
inline constexpr uint32_t KORVA_NOTIFY = 40002;
inline constexpr const char* kInterfaceName = "Download";
// The box when the interface refuses a telegram because its send queue is full: shown
// once each time the queue fills (caption "Error"); the interface refuses telegrams from
// then on until its queue has drained to half, so a device that gives up a telegram now
// and then does not bring the box back each time.
inline constexpr const char* kSendQueueFullText =
    "The KORVA takes no more telegrams: the send queue is full.\n"
    "Requests are refused until the device takes telegrams again.";

// Command codes and reply flags.
inline constexpr uint8_t kCmdSetConfigParameter = 1;
inline constexpr uint8_t kCmdDisconnect = 8;
inline constexpr uint8_t kCmdDeviceInfo = 28;
inline constexpr uint8_t kCmdStatus = 29;
inline constexpr uint8_t kCmdCodecList = 56;
inline constexpr uint8_t kCmdSearchSlaveUnits = 100;
inline constexpr uint8_t kCmdSetSystemParameter = 106;
inline constexpr uint8_t kCmdSystemParameters = 107;

inline constexpr int kFlagConfigParameters = 1;
inline constexpr int kFlagCodecList = 4;
inline constexpr int kFlagDeviceInfo = 6;
inline constexpr int kFlagStatusOrLink = 7;
inline constexpr int kFlagS0 = 8;
inline constexpr int kFlagCounters = 9;
inline constexpr int kFlagBoardBytes = 10;
inline constexpr int kFlagBoardTelegram = 13;
inline constexpr int kFlagStatus = 14;
inline constexpr int kFlagSystemParameters = 15;
inline constexpr int kFlagBoardAlarms = 16;
inline constexpr int kFlagStoredNumbers = 17;
inline constexpr int kFlagCode174 = 18;
inline constexpr int kFlagCode175 = 19;
inline constexpr int kFlagAlarmUpdate = 30;
inline constexpr int kFlagLinkReport = 43;

// The device alarm that says the link is down.
inline constexpr int kLinkDownAlarm = 33;

// Texts of the wait window.
inline constexpr const char* kCheckingPasswordText =
    "\n\n\n\nPa\xDF"
    "wort wird gepr\xFC"
    "ft";
inline constexpr const char* kSearchingSlaveUnitsText = "\n\n\n\nSearching Slave-Units";
// How long the slave-unit search goes on listening after the answer.
inline constexpr uint32_t kSlaveSearchPauseSeconds = 20;

class CKorva : public CObject, public CTelegramSender {
  DECLARE_RUNTIME_CLASS(CKorva)
 public:
  // The clock of the object's waits (the process clock when null).
  explicit CKorva(platform::Clock* clock = nullptr);
  ~CKorva() override;
  CKorva(const CKorva&) = delete;
  CKorva& operator=(const CKorva&) = delete;

  // The integer (4 bytes), then the configuration parameters (257 bytes); the access
  // level is 0 afterwards.
  void Serialize(CArchive& ar) override;

  // ---- the device object's operations, in the order of its table
  // A text telegram of the text and its NUL for the sub-address (the own one when negative).
  virtual bool SendText(std::string_view text, int subAddress, uint32_t postSendDelay);
  // Writes the sub-address (the own one when negative) into byte 1 and queues the
  // telegram on the interface; the caller keeps its telegram.
  bool SendTelegram(CTelegram& telegram, int subAddress) override;
  // The reply table; whether the code was one of it.
  virtual bool OnCommandTelegram(CTelegramData& t);
  // A link report of the send thread: data byte 0 link down, 1 link up.
  virtual bool OnLinkState(CTelegramData& t);
  virtual bool OnBoardTelegram(CTelegramData& t);
  // Console text to the text sink; false.
  virtual bool OnTextTelegram(CTelegramData& t);
  virtual bool OnS0Telegram(CTelegramData& t);
  virtual bool OnNTelegram(CTelegramData& t);
  virtual bool OnDownloadResponse(CTelegramData& t);
  // The entry of the object with the name; this class has none.
  virtual CObject* FindByName(std::string_view name);
  // Binds the interface (borrowed: this object does not own it) and the sub-address, and
  // makes this object the sender of its parameter blocks and boards.
  virtual void AttachInterface(CComInterface* port, int subAddress, bool borrowed);

  // ---- the link
  // Keeps the window and the notification id, makes a serial interface (or closes the
  // owned one), targets it at the window with the telegram id and attaches it.
  void ConnectInterface(const platform::WindowHandle& window, uint32_t telegramId, uint32_t notifyId);
  // Opens the interface with the interface name and lets its threads run.
  bool OpenLink();
  // Closes an owned interface (a borrowed one is left alone), deleting it when asked.
  bool CloseLink(bool deleteInterface);
  // Takes every telegram of the receive queue and dispatches it; then, when any of them
  // was handled, Notify.
  void ProcessReceived();
  // One received telegram by its type; whether a handler handled it.
  bool Dispatch(CTelegramData& t);
  // Sets the notification event and posts WM_COMMAND with the notification id.
  void Notify();

  // ---- requests
  // Clears the flag, sends the command code and, with wait, waits for the flag. False when
  // the interface refused the request (no answer is waited for then).
  bool Request(uint8_t code, int flag, bool wait, uint32_t seconds, bool useEvent);
  bool RequestDeviceInfo(bool wait = false, uint32_t seconds = 0, bool useEvent = false) {
    return Request(kCmdDeviceInfo, kFlagDeviceInfo, wait, seconds, useEvent);
  }
  bool RequestCodecList(bool wait = false, uint32_t seconds = 0, bool useEvent = false) {
    return Request(kCmdCodecList, kFlagCodecList, wait, seconds, useEvent);
  }
  bool RequestStatus(bool wait = false, uint32_t seconds = 0, bool useEvent = false) {
    return Request(kCmdStatus, kFlagStatus, wait, seconds, useEvent);
  }
  bool RequestSystemParameters(bool wait = false, uint32_t seconds = 0, bool useEvent = false) {
    return Request(kCmdSystemParameters, kFlagSystemParameters, wait, seconds, useEvent);
  }
  bool Disconnect();

  // On the user-interface thread: handles messages until the flag is set, the time is
  // over, the abort word is set or the interface stops; whether the flag came.
  bool WaitForReply(int flag, uint32_t seconds, const std::atomic<int>* abort = nullptr);
  // On a worker thread: waits on the notification event until the flag is set, the time
  // is over or the extra event is signalled; whether the flag came.
  bool WaitForReplyEvent(int flag, uint32_t seconds, platform::Event* extra = nullptr);

  // 2 open (the device answers the status and the system-parameter request), 1 locked
  // (only the status is answered), 0 no device.
  int GetAccessState(bool useEvent);
  // Asks for the password when the device is locked and sends it ("help %s").
  bool Login(UiOwner owner, bool useEvent);
  // The console text "reset", after which the send thread keeps quiet 5000 ms.
  bool ResetDevice();
  // Command 100, then 20 s in which further units may report.
  bool SearchSlaveUnits(bool show, uint32_t seconds, UiOwner window);

  // ---- the software downloads (KorvaDownload.cpp)
  // Each starts a worker thread on the request and returns once the worker has taken
  // the request over; the download itself runs on the worker. False when the worker
  // could not be started (a download still runs).
  bool StartQibDownload(const DownloadStartRequest& request);
  bool StartS0Download(const DownloadStartRequest& request);
  // The request's download type: 0 all files, 1 decoder files, 2 encoder files.
  bool StartAudioBoardDownload(const DownloadStartRequest& request);
  // Waits up to ms for a running download worker to end; true when none runs.
  bool JoinDownload(uint32_t ms);

  // ---- what the device reported
  int GetSubAddress() const { return subAddress_; }
  int GetLinkState() const { return linkState_.load(); }
  int GetAccessLevel() const { return accessLevel_.load(); }
  CReplyFlags& ReplyFlags() { return flags_; }
  CDeviceInfo& DeviceInfo() { return deviceInfo_; }
  CAlarmBits& Alarms() { return alarms_; }
  CConfigParameters& ConfigParameters() { return config_; }
  CSystemParameters& SystemParameters() { return system_; }
  CS0LineInfo& S0LineInfo() { return s0_; }
  CCounterRecord& Counter(int i) { return counters_.at(static_cast<size_t>(i)); }
  CCode175Record& Code175() { return code175_; }
  uint8_t StatusByte() const { return statusByte_; }
  uint8_t Code174() const { return code174_; }
  // ---- the audio boards and slave units, under their lock
  size_t BoardCount() const;
  // A copy of the boards in list order (their requests still go through this object).
  std::vector<CAudioCodecBoard> BoardsCopy() const;
  void ClearBoards();
  // Runs f with the list while the lock is held; f neither waits for the device nor
  // calls back into the list's other accessors.
  template <class F>
  decltype(auto) WithBoards(F&& f) {
    std::lock_guard<std::mutex> g(boardsLock_);
    return f(boards_);
  }
  template <class F>
  decltype(auto) WithBoards(F&& f) const {
    std::lock_guard<std::mutex> g(boardsLock_);
    return f(static_cast<const CAudioBoardList&>(boards_));
  }
  CTextSink& TextSink() { return textSink_; }
  uint8_t DownloadStatus() const { return downloadStatus_.load(); }
  uint8_t DownloadDetail() const { return downloadDetail_.load(); }
  bool SlotZeroAcknowledged() const { return slotZeroAck_.load(); }
  void ClearSlotZeroAcknowledged() { slotZeroAck_.store(false); }
  // Status and detail of the last download response back to 0.
  void ClearDownloadResponse() {
    downloadStatus_.store(0);
    downloadDetail_.store(0);
  }
  platform::Event& DownloadResponseEvent() { return downloadResponseEvent_; }
  platform::Event& NotificationEvent() { return notificationEvent_; }
  bool IsDownloadRunning() const { return downloadRunning_.load(); }
  void SetDownloadRunning(bool on) { downloadRunning_.store(on); }
  int32_t StoredInteger() const { return storedInteger_; }

  CComInterface* Interface() const { return interface_; }
  const std::string& InterfaceName() const { return interfaceName_; }
  void SetInterfaceName(std::string_view name) { interfaceName_ = std::string(name); }
  // The dialogs of the login, the wait window and the port settings.
  void SetDialogs(CDeviceDialogs* dialogs);
  CDeviceDialogs* Dialogs() const { return dialogs_; }
  // The clock of the serial interface that ConnectInterface makes (the process clock when null).
  void SetInterfaceClock(platform::Clock* clock) { interfaceClock_ = clock; }
  platform::Clock* GetClockForUnits() const { return &clock_; }

 private:
  struct ReplyEntry;
  static const ReplyEntry kReplies[];

  void ApplyConfigParameter(const CReply& r);
  void ApplyAllConfigParameters(const CReply& r);
  void ApplyCounters(const CReply& r);
  void ApplyDeviceInfo(const CReply& r);
  void ApplyStatus(const CReply& r);
  void ApplyBoardBytes(const CReply& r);
  void ApplyDownloadAnswer(const CReply& r);
  void ApplyCodecList(const CReply& r);
  void ApplyS0Channel(const CReply& r);
  void ApplyStoredNumbers(const CReply& r);
  void ApplyNameLookup(const CReply& r);
  void ApplySystemParameters(const CReply& r);
  void ApplyAlarmUpdate(const CReply& r);
  void ApplyCode174(const CReply& r);
  void ApplyCode175(const CReply& r);
  // Alarm bytes from position 7, when the reply holds all that an update reads.
  void UpdateAlarmsFrom7(const CReply& r);
  void ClearSlaveUnits();
  // Queues the telegram on the interface; a refusal (the send queue is full) is shown
  // to the operator once until the interface takes a telegram again.
  bool Queue(const CTelegramData& telegram);

  platform::Clock& clock_;
  platform::Clock* interfaceClock_ = nullptr;
  CComInterface* interface_ = nullptr;
  std::unique_ptr<CComInterface> ownedInterface_;
  bool borrowed_ = false;
  CDeviceDialogs* dialogs_ = nullptr;

  platform::WindowHandle window_;
  uint32_t notifyId_ = 0;
  std::string interfaceName_ = kInterfaceName;
  int subAddress_ = 0;

  std::atomic<int> linkState_{0};
  CReplyFlags flags_;
  platform::Event notificationEvent_{platform::Event::Kind::Auto};
  platform::Event downloadResponseEvent_{platform::Event::Kind::Auto};
  std::atomic<uint8_t> downloadStatus_{0};
  std::atomic<uint8_t> downloadDetail_{0};
  std::atomic<bool> slotZeroAck_{false};
  std::atomic<int> accessLevel_{0};
  std::atomic<bool> downloadRunning_{false};
  std::atomic<bool> queueFullShown_{false};

  CDeviceInfo deviceInfo_;
  CAlarmBits alarms_;
  CConfigParameters config_;
  CSystemParameters system_;
  CS0LineInfo s0_;
  std::array<CCounterRecord, 2> counters_{};
  CCode175Record code175_;
  uint8_t statusByte_ = 0;
  uint8_t code174_ = 0xFF;
  mutable std::mutex boardsLock_;
  CAudioBoardList boards_;  // under boardsLock_
  CTextSink textSink_;
  int32_t storedInteger_ = 0;
  enum class DownloadKind { Qib, S0, Audio };
  bool StartDownload(DownloadKind kind, const DownloadStartRequest& request);
  void RunDownload(DownloadKind kind, const DownloadStartRequest& request, platform::Event& copied);
  std::unique_ptr<platform::WorkerThread> downloadThread_;
};

}  // namespace vyd::download
