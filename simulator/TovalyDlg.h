#pragma once
// The simulator's dialog "RO Rovedoriz": the ensemble provider's end of the STI-C link
// for tests and as the station's embedded default.
//
// At start the dialog reads Tovaly.ini, takes the title "RO Rovedoriz" (the control-file
// core finds the simulator by it) and connects: the transport is initialised in the
// acknowledged mode 'B' and the mailslot link to the core's window "VYD Command Handler"
// is made. While connected, timer 1 hands a received record to the transport, takes one
// received message (logged "-> ", answered by CTovalyAnswers) and queues the head of the
// outgoing list (logged "<- "); timer 2 writes the next transport frame to the core; a
// third timer ticks the transport's acknowledgement time-out at the STI controller's rate.
// Each timer runs while it has work and stops at the first tick that finds none: timer 1
// while records wait in the link's queue, received text in the transport or messages in
// the outgoing list, timer 2 while the transport has a frame to send, timer 3 while sent
// frames wait for their acknowledgement. What brings work (the core's records, an answer,
// "Send VYDMsg", the box checked again, a tick of another timer) starts a stopped timer
// again: timers 1 and 2 at once when their period since their last tick is over (so one
// record, message and frame a period still), timer 3 one period after the frame went.
// With "Backchannel is OK" unchecked nothing is taken from the transport or given to it,
// and records that arrive are dropped. "Send VYDMsg" adds the lines of the input file to
// the outgoing list. Every line of the log also goes, with its local time, to the end of
// the output file when one is named (its first name from "OutputFile" of the section
// "Command Handler"), so that a headless run shows what the ensemble provider got and
// answered.
//
// The window "RO Rovedoriz" takes WM_COMMAND 4447 from the core (read the mailslot) and
// WM_CLOSE (the main program's shutdown), which ends the dialog and with it the program.
#include <deque>
#include <filesystem>
#include <set>
#include <string>

#include "platform/IniFile.h"
#include "platform/ui/DialogKit.h"
#include "platform/winmsg/Window.h"
#include "simulator/TovalyAnswers.h"
#include "simulator/TovalyLink.h"
#include "simulator/ZntMessaging.h"

class QListWidget;
class QTreeWidget;

namespace vyd::simulator {

// Control ids of dialog 102.
enum TovalyControl : int {
  IDD_TOVALY_DIALOG = 102,
  IDC_LOG = 1001,
  IDC_AUTO_COUNTER = 1004,
  IDC_AUTO_RESOURC = 1005,
  IDC_AUTO_FIGNAME = 1006,
  IDC_AUTO_CONNAME = 1007,
  IDC_SEND_VYDMSG = 1008,
  IDC_AUTO_FIGFILE = 1009,
  IDC_CONNECT = 1010,
  IDC_AUTO_CONFDEF = 1011,
  IDC_AUTO_FIGINF = 1012,
  IDC_AUTO_CONINF = 1013,
  IDC_AUTO_RCONFIG = 1014,
  IDC_MCI_STORES = 1017,
  IDC_FIGFILE_STORES = 1018,
  IDC_OUTPUT_FILE = 1019,
  IDC_OUTPUT_OPEN = 1020,
  IDC_INPUT_FILE = 1021,
  IDC_INPUT_OPEN = 1022,
  IDC_RECONFIGURATION = 1023,
  IDC_MCI_TREE = 1024,
  IDC_FIGFILE_TREE = 1025,
  IDC_BACKCHANNEL = 1026,
  IDC_CLEAR_MCIS = 1027,
  IDC_CLEAR_FIGFILES = 1028,
  IDC_UNSET_CURRENT = 1030,
  IDC_DISCONNECT = 1031,
};

// Timers of the window.
inline constexpr unsigned kTovalyReceiveTimer = 1;
inline constexpr unsigned kTovalySendTimer = 2;
inline constexpr unsigned kTovalyAckTimeoutTimer = 3;
// The STI controller ticks its acknowledgement time-out every 25 ms.
inline constexpr uint32_t kTovalyAckTimeoutTickMs = 25;
// Frames are built into a buffer of this size; lines of the input file are cut to this.
inline constexpr int kTovalyFrameBuffer = 256;
inline constexpr size_t kTovalyInputLine = 500;

inline constexpr const char* kTovalyInputFilter = "EP-File (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr const char* kTovalyOutputFilter = "Log-File (*.txt)|*.txt|All Files (*.*)|*.*||";
inline constexpr const char* kTovalyChooserTitle = "Browse for a File";

// Tovaly.ini in the station folder (found without regard to case).
std::filesystem::path TovalySettingsFile();

class CTovalyDlg : public platform::Dialog, private TovalyTimers, private TovalyView {
 public:
  struct Options {
    std::filesystem::path settings = TovalySettingsFile();
    // The clock of the local time, the transport's start numbers and the look for the
    // core's window; the process's when null.
    platform::Clock* clock = nullptr;
    CTovalyLink::Pause pause;
  };
  CTovalyDlg();
  explicit CTovalyDlg(Options options);
  ~CTovalyDlg() override;

  // The dialog's entry for one received STI-C message: its answers go to the end of the
  // outgoing list.
  void AnswerStiMessage(const std::string& message);
  // WM_TIMER of the window: 1 receive, 2 send, 3 acknowledgement time-out, 106 and 107
  // the reconfiguration.
  void OnTimer(unsigned id);

  // For tests and the program's own checks.
  CTovalyAnswers& Answers() { return m_Answers; }
  CTovalyLink& Link() { return m_Link; }
  ZNT_Socket& Socket() { return m_Socket; }
  const std::deque<std::string>& Outgoing() const { return m_Outgoing; }
  int Repeats() const { return m_Repeats; }
  bool IsConnected() const { return m_Connected; }
  // Whether the timer (1, 2 or 3) runs now.
  bool TimerRunning(unsigned id) const { return id < kTimers && m_Timer[id].running; }
  platform::Window& TitledWindow() { return m_Window; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  void OnConnect();
  void OnDisconnect();
  void OnSendVydMsg();
  void OnOpenFile(int editId, std::string& member, const char* filter, bool forReading);
  void OnAutomatic();
  // The ticks; true when the tick found work (the timer goes on).
  bool OnReceiveTimer();
  bool OnSendTimer();
  bool OnAckTimeoutTimer();
  // Whether each timer has work now.
  bool ReceiveWork();
  bool SendWork();
  bool AckWork();
  // Starts the stopped timers that have work.
  void WorkArrived();
  void StartTimer(unsigned id);
  // After a tick: the timer goes on at its period, or stops when the tick found nothing.
  void AfterTick(unsigned id, bool found);
  bool Backchannel();
  void AddLog(const std::string& line, bool select);
  // The line with its local time ("%H:%M:%S.mmm ") at the end of the output file, when one
  // is named.
  void WriteOutputLine(const std::string& line);
  QTreeWidget* Tree(TovalyStore store);

  // TovalyTimers
  void SetTimer(unsigned id, uint32_t elapseMs) override;
  void KillTimer(unsigned id) override;
  // TovalyView
  void AddStoreItem(TovalyStore store, const std::string& name, const std::vector<std::string>& messages) override;
  void RemoveStoreItem(TovalyStore store, const std::string& name) override;
  void ClearStore(TovalyStore store) override;
  void ShowBold(TovalyStore store, const std::set<std::string>& names) override;
  void ShowStoreCount(TovalyStore store, int count) override;
  void ShowReconfiguration(const std::string& text) override;

  platform::IniFile m_Settings;
  platform::Clock* m_Clock;
  platform::Window m_Window;
  CTovalyLink m_Link;
  CTovalyAnswers m_Answers;
  ZNT_Socket m_Socket;
  std::deque<std::string> m_Outgoing;
  bool m_Connected = false;

  // Timers 1 to 3: their periods, whether they run, whether the running one was started
  // to fire at once (and gets its period at its first tick), and the time of the last tick
  // (the window timers' clock).
  static constexpr unsigned kTimers = 4;
  struct TimerState {
    uint32_t period = 25;
    bool running = false;
    bool atOnce = false;
    bool ticked = false;
    uint32_t lastTick = 0;
  };
  TimerState m_Timer[kTimers];

  int m_LocalPort = 256;
  int m_ForeignPort = 257;
  int m_Repeats = 0;
  int m_TimeoutCount = 5;
  char m_Mode = 'B';

  std::string m_InputFile;
  std::string m_OutputFile;
  bool m_OutputFailed = false;
  int m_AutoCounter = 1;
  int m_AutoResourc = 1;
  int m_AutoFigname = 1;
  int m_AutoConname = 1;
  int m_AutoFigfile = 1;
  int m_AutoConfdef = 1;
  int m_AutoFiginf = 1;
  int m_AutoConinf = 1;
  int m_AutoRconfig = 1;
  int m_Backchannel = 1;

  QListWidget* m_LogList = nullptr;
  QTreeWidget* m_MciTree = nullptr;
  QTreeWidget* m_FigFileTree = nullptr;
};

}  // namespace vyd::simulator
