/*
 * Joins the mailslot link, the transport socket and the answering logic by means of window timers.
 * A record popped from m_Link goes into m_Socket, a complete message comes out of it and is
 * answered by m_Answers, and the answers wait in m_Outgoing until the transport takes them and
 * hands them back as frames for m_Link. WorkArrived is the one place that starts a stopped timer,
 * so code that adds work from outside a tick has to call it; AfterTick stops a timer or sets its
 * period. m_Answers reaches the timers and the two trees through the interfaces that the dialog
 * implements.
 */
#include "simulator/TovalyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFont>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/Files.h"
#include "common/Format.h"
#include "common/QtText.h"
#include "common/StringUtil.h"
#include "common/TextFile.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Log.h"

namespace vyd::simulator {

using platform::DialogBuilder;
using platform::LogF;
using platform::LogLevel;
using platform::Message;
using platform::LRESULT;

namespace {

// Item data that holds the name's own bytes beside the displayed text, so that sorting and lookup
// compare what the store passed in and not a converted string.
constexpr int kNameRole = Qt::UserRole;

// A control that the builder has no call for, placed and named as the builder would.
template <class T>
T* PlaceControl(DialogBuilder& b, QWidget* dialog, T* control, int id, int x, int y, int cx, int cy) {
  // The parent comes first: shown without one, the control would open as a window of its own. The
  // parent also owns and deletes it.
  control->setParent(dialog);
  platform::SetControlId(control, id);
  control->setProperty(DialogBuilder::kControlProperty, true);
  control->setGeometry(b.Units().Map(x, y, cx, cy));
  control->show();
  return control;
}

// Qt's name filters of a filter string "Text (*.a)|*.a|...||"; "*.*" is every file.
QStringList NameFilters(std::string_view filter) {
  QStringList out;
  const std::vector<std::string> parts = Split(filter, '|');
  // Label and patterns are taken in pairs until a label is empty or has no partner. "All Files
  // (*.*)|*.*" becomes "All Files (*)"; patterns parted by ";" are parted by spaces for Qt.
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    std::string text = parts[i];
    const size_t open = text.rfind(" (");
    if (open != std::string::npos) text.resize(open);
    std::string patterns = parts[i + 1] == "*.*" ? "*" : parts[i + 1];
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    out << ToQString(text + " (" + patterns + ")");
  }
  return out;
}

std::string NameOf(const QTreeWidgetItem* item) { return item->data(0, kNameRole).toByteArray().toStdString(); }

}  // namespace

// When no spelling of the name is found, the plain path in the station folder is returned, so the
// caller gets a path even if the file does not exist.
std::filesystem::path TovalySettingsFile() {
  const std::filesystem::path folder = platform::StationFolder();
  return FindFileNoCase(folder, "Tovaly.ini").value_or(folder / "Tovaly.ini");
}

CTovalyDlg::CTovalyDlg() : CTovalyDlg(Options{}) {}

// m_Answers receives the dialog twice, as its timers and as its view. The timers it sets therefore
// run on m_Window and come back to it through OnTimer.
CTovalyDlg::CTovalyDlg(Options options)
    : Dialog({IDD_TOVALY_DIALOG, "Tovaly", 440, 306}),
      m_Settings(options.settings),
      m_Clock(options.clock),
      m_Link(options.clock, options.pause),
      m_Answers(platform::IniFile(options.settings), *this, this, options.clock) {
  m_Socket.clock = m_Clock;

  MapCommand(IDC_CONNECT, [this] { OnConnect(); });
  MapCommand(IDC_DISCONNECT, [this] { OnDisconnect(); });
  MapCommand(IDC_SEND_VYDMSG, [this] { OnSendVydMsg(); });
  MapCommand(IDC_INPUT_OPEN, [this] { OnOpenFile(IDC_INPUT_FILE, m_InputFile, kTovalyInputFilter, true); });
  MapCommand(IDC_OUTPUT_OPEN, [this] { OnOpenFile(IDC_OUTPUT_FILE, m_OutputFile, kTovalyOutputFilter, false); });
  MapCommand(IDC_CLEAR_MCIS, [this] { m_Answers.ClearMcis(); });
  MapCommand(IDC_CLEAR_FIGFILES, [this] { m_Answers.ClearFigFiles(); });
  MapCommand(IDC_UNSET_CURRENT, [this] { m_Answers.UnsetCurrent(); });
  for (int id : {IDC_AUTO_COUNTER, IDC_AUTO_RESOURC, IDC_AUTO_FIGNAME, IDC_AUTO_CONNAME, IDC_AUTO_FIGFILE,
                 IDC_AUTO_CONFDEF, IDC_AUTO_FIGINF, IDC_AUTO_CONINF, IDC_AUTO_RCONFIG})
    MapCommand(id, [this] { OnAutomatic(); });

  // Read moves what lies in the mailslot into the link's queue; nothing is handled here. The
  // receive timer then takes the records one a tick.
  m_Window.OnCommand(kTovalyCoreWroteId, [this](const Message&) -> LRESULT {
    m_Link.Read();
    WorkArrived();
    return 0;
  });
  MapCommand(IDC_BACKCHANNEL, [this] { WorkArrived(); });
  m_Window.OnMessage(platform::WM_CLOSE, [this](const Message&) -> LRESULT {
    close();
    return 0;
  });
  for (unsigned id : {kTovalyReceiveTimer, kTovalySendTimer, kTovalyAckTimeoutTimer, kTovalyReconfigurationTimer,
                      kTovalyCountdownTimer})
    m_Window.OnTimer(id, [this, id] { OnTimer(id); });
}

// The first three ids have an entry in m_Timer and go through AfterTick; other ids belong to
// m_Answers and must not index that array. AfterTick runs before WorkArrived, so a timer that its
// own tick has just stopped can be started again if that tick made new work.
void CTovalyDlg::OnTimer(unsigned id) {
  switch (id) {
    case kTovalyReceiveTimer:
      AfterTick(id, OnReceiveTimer());
      break;
    case kTovalySendTimer:
      AfterTick(id, OnSendTimer());
      break;
    case kTovalyAckTimeoutTimer:
      AfterTick(id, OnAckTimeoutTimer());
      break;
    default:
      m_Answers.OnTimer(id);
      return;
  }
  // what the tick did may be work for the others
  WorkArrived();
}

// Must agree with what OnReceiveTimer counts as found. Outgoing messages count only with the box
// checked, because the tick leaves them alone otherwise; counting them regardless would restart
// the timer after each tick that stopped it.
bool CTovalyDlg::ReceiveWork() {
  if (m_Link.Queued() > 0) return true;
  {
    std::lock_guard<std::recursive_mutex> g(sti::ZNT_lock());
    if (m_Socket.recvWrite != m_Socket.recvRead) return true;
  }
  return !m_Outgoing.empty() && Backchannel();
}

// New data behind a full window is not work, so the send timer may stop with data still waiting.
// Once a receive tick has taken in an acknowledgement that frees a place, the WorkArrived after
// that tick starts it again.
bool CTovalyDlg::SendWork() {
  if (!Backchannel()) return false;
  std::lock_guard<std::recursive_mutex> g(sti::ZNT_lock());
  // what the next frame would be: the acknowledgement waiting, a PDU of the window not
  // sent yet, or new data for a free place of the window
  return m_Socket.controlPending || m_Socket.winRead != m_Socket.winWrite ||
         (m_Socket.sendWrite != m_Socket.sendRead &&
          sti::RingFree(m_Socket.winWrite, m_Socket.winAck, sti::kZntWindowSlots) > 0);
}

// The two indices differ while frames have been sent and not yet acknowledged.
bool CTovalyDlg::AckWork() {
  std::lock_guard<std::recursive_mutex> g(sti::ZNT_lock());
  return m_Socket.winRead != m_Socket.winAck;
}

// Does nothing while disconnected, when there is no link to serve. Running timers are left as they
// are, so calling this often does not disturb their beat.
void CTovalyDlg::WorkArrived() {
  if (!m_Connected) return;
  if (!m_Timer[kTovalyReceiveTimer].running && ReceiveWork()) StartTimer(kTovalyReceiveTimer);
  if (!m_Timer[kTovalySendTimer].running && SendWork()) StartTimer(kTovalySendTimer);
  if (!m_Timer[kTovalyAckTimeoutTimer].running && AckWork()) StartTimer(kTovalyAckTimeoutTimer);
}

// With a period of 25 ms and the last tick 10 ms ago, the first delay is 15 ms; after 40 ms, or
// with no tick so far, it is 0.
void CTovalyDlg::StartTimer(unsigned id) {
  TimerState& t = m_Timer[id];
  uint32_t delay = t.period;
  // the time-out's ticks count from the frame that went; the others come at once unless
  // their last tick lies less than a period back
  if (id != kTovalyAckTimeoutTimer) {
    // Uses the window timers' clock and not m_Clock, which the options may replace.
    const uint32_t since = t.ticked ? platform::TicksSince(t.lastTick, platform::DefaultClock().TickCount()) : t.period;
    delay = since >= t.period ? 0 : t.period - since;
  }
  t.running = true;
  // A shortened first delay is marked here, because the window timer would otherwise go on
  // repeating at it; AfterTick then sets the full period.
  t.atOnce = delay != t.period;
  m_Window.SetTimer(id, delay);
}

// The time of the tick is noted even when the timer stops, since StartTimer needs it to keep a
// full period between two ticks across a stop and a restart.
void CTovalyDlg::AfterTick(unsigned id, bool found) {
  TimerState& t = m_Timer[id];
  t.ticked = true;
  t.lastTick = platform::DefaultClock().TickCount();
  if (!t.running) return;  // a tick called by hand
  if (!found) {
    m_Window.KillTimer(id);
    t.running = false;
  } else if (t.atOnce) {
    t.atOnce = false;
    m_Window.SetTimer(id, t.period);
  }
}

// The window goes first, so that no timer or message handler, all of which hold this, can run
// while the link is being closed.
CTovalyDlg::~CTovalyDlg() {
  m_Window.Destroy();
  m_Link.Close();
}

// Positions are in dialog units, which the builder maps to pixels. The list and the trees are kept
// as pointers; until this has run they are null, which AddLog and the store methods check for.
void CTovalyDlg::CreateControls(DialogBuilder& b) {
  QWidget* self = this;
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);

  b.Text("Input filename:", 7, 7, 120, 8);
  b.Edit(IDC_INPUT_FILE, 7, 17, 180, 12);
  b.PushButton(IDC_INPUT_OPEN, "", 190, 16, 18, 14)->setIcon(openIcon);
  b.Text("Output filename:", 7, 33, 120, 8);
  b.Edit(IDC_OUTPUT_FILE, 7, 43, 180, 12);
  b.PushButton(IDC_OUTPUT_OPEN, "", 190, 42, 18, 14)->setIcon(openIcon);
  // Disabled until OnConnect has made the link.
  b.PushButton(IDC_SEND_VYDMSG, "Send VYDMsg", 7, 60, 60, 14, false, platform::WS_DISABLED);

  b.CheckBox(IDC_AUTO_COUNTER, "Automatic COUNTER", 212, 7, 82, 10);
  b.CheckBox(IDC_AUTO_RESOURC, "Automatic RESOURC", 212, 18, 82, 10);
  b.CheckBox(IDC_AUTO_FIGNAME, "Automatic FIGNAME", 212, 29, 82, 10);
  b.CheckBox(IDC_AUTO_CONNAME, "Automatic CONNAME", 212, 40, 82, 10);
  b.CheckBox(IDC_AUTO_FIGFILE, "Automatic FIGFILE", 212, 51, 82, 10);
  b.CheckBox(IDC_AUTO_CONFDEF, "Automatic CONFDEF", 296, 7, 84, 10);
  b.CheckBox(IDC_AUTO_FIGINF, "Automatic FIGINF", 296, 18, 84, 10);
  b.CheckBox(IDC_AUTO_CONINF, "Automatic CONINF", 296, 29, 84, 10);
  b.CheckBox(IDC_AUTO_RCONFIG, "Automatic RCONFIG", 296, 40, 84, 10);
  b.CheckBox(IDC_BACKCHANNEL, "Backchannel is OK", 296, 62, 84, 10);
  b.PushButton(IDC_CONNECT, "Co&nnect", 385, 7, 48, 14);
  b.PushButton(IDC_DISCONNECT, "Disconnect", 385, 24, 48, 14);

  b.Text("Transport Layer Handler Message:", 7, 80, 150, 8);
  m_LogList = PlaceControl(b, self, new QListWidget, IDC_LOG, 7, 90, 426, 90);
  m_LogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  b.Text("Stored MCI's:", 7, 186, 100, 8);
  m_MciTree = PlaceControl(b, self, new QTreeWidget, IDC_MCI_TREE, 7, 196, 210, 68);
  b.Text("Stored FIGFiles:", 223, 186, 100, 8);
  m_FigFileTree = PlaceControl(b, self, new QTreeWidget, IDC_FIGFILE_TREE, 223, 196, 210, 68);
  for (QTreeWidget* tree : {m_MciTree, m_FigFileTree}) tree->setHeaderHidden(true);

  b.Text("Number of MCI-Stores:", 7, 271, 82, 8);
  // Empty here; ShowStoreCount finds the field by its id and fills it in.
  b.Text("", 90, 271, 20, 8, platform::SS_LEFT, IDC_MCI_STORES);
  b.PushButton(IDC_CLEAR_MCIS, "Clear MCI's", 167, 268, 50, 14);
  b.Text("Number of FIGFile-Stores:", 223, 271, 90, 8);
  b.Text("", 315, 271, 20, 8, platform::SS_LEFT, IDC_FIGFILE_STORES);
  b.PushButton(IDC_CLEAR_FIGFILES, "Clear FIGFiles", 383, 268, 50, 14);
  b.Text("Reconfiguration in:", 7, 288, 70, 8);
  b.Text("", 78, 288, 85, 8, platform::SS_LEFT, IDC_RECONFIGURATION);
  b.PushButton(IDC_UNSET_CURRENT, "Unset Current", 167, 285, 50, 14);
}

void CTovalyDlg::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, IDC_INPUT_FILE, m_InputFile);
  platform::DDX_Text(dx, IDC_OUTPUT_FILE, m_OutputFile);
  platform::DDX_Check(dx, IDC_AUTO_COUNTER, m_AutoCounter);
  platform::DDX_Check(dx, IDC_AUTO_RESOURC, m_AutoResourc);
  platform::DDX_Check(dx, IDC_AUTO_FIGNAME, m_AutoFigname);
  platform::DDX_Check(dx, IDC_AUTO_CONNAME, m_AutoConname);
  platform::DDX_Check(dx, IDC_AUTO_FIGFILE, m_AutoFigfile);
  platform::DDX_Check(dx, IDC_AUTO_CONFDEF, m_AutoConfdef);
  platform::DDX_Check(dx, IDC_AUTO_FIGINF, m_AutoFiginf);
  platform::DDX_Check(dx, IDC_AUTO_CONINF, m_AutoConinf);
  platform::DDX_Check(dx, IDC_AUTO_RCONFIG, m_AutoRconfig);
  platform::DDX_Check(dx, IDC_BACKCHANNEL, m_Backchannel);
}

// The order matters: the titled window must exist before OnConnect tells the core about the
// simulator, and the settings and the automatic switches must be in place before the first message
// can be answered.
bool CTovalyDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  setWindowIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
  setWindowTitle(ToQString(kTovalyWindowTitle));
  std::string error;
  // A failure is only logged; the dialog still opens, but the core cannot reach it.
  if (!m_Window.Create(kTovalyWindowTitle, &error))
    LogF(LogLevel::Error, "the core cannot find the window \"%s\": %s", kTovalyWindowTitle, error.c_str());
  GetDlgItem(IDC_DISCONNECT)->setEnabled(false);

  m_LocalPort = m_Settings.GetInt(kTovalyHandlerSection, "LocalPort", 256);
  // the output file, where the log's lines are written too, with their times
  m_OutputFile = m_Settings.GetString(kTovalyHandlerSection, "OutputFile", "");
  // Must come before OnAutomatic, whose UpdateData(true) reads the edit field back into
  // m_OutputFile; an edit still empty would wipe out the name just read from the settings.
  platform::SetWindowText(GetDlgItem(IDC_OUTPUT_FILE), m_OutputFile);
  m_ForeignPort = m_Settings.GetInt(kTovalyHandlerSection, "ForeignPort", 257);
  m_Repeats = m_Settings.GetInt(kTovalyHandlerSection, "Repeats", 0);
  m_TimeoutCount = m_Settings.GetInt(kTovalyHandlerSection, "TimeoutCount", 5);
  m_Answers.ReadStoreCounts();
  ShowReconfiguration(kTovalyNoReconfiguration);
  // A value above 9 is replaced by 2, not cut to 9: 9 stays 9, 10 becomes 2.
  if (m_Repeats > 9) m_Repeats = 2;
  m_Mode = sti::kZntModeAcknowledged;
  OnAutomatic();

  OnConnect();
  return true;
}

// The socket is initialised afresh at each connect. If the link cannot be made, m_Connected and
// the buttons stay unchanged, so Connect can be pressed again. The link may wait up to
// kTovalyFindWindowMs for the core's window, and the dialog does not respond meanwhile.
void CTovalyDlg::OnConnect() {
  ZNT_init_socket(&m_Socket, static_cast<int16_t>(m_LocalPort), static_cast<int16_t>(m_ForeignPort), m_Mode,
                  static_cast<int16_t>(m_Repeats), static_cast<int16_t>(m_TimeoutCount));
  if (!m_Link.Connect(kTovalyPeerWindow, kTovalyOwnMailslot, kTovalyPeerMailslot, kTovalyReadId, kTovalyProcessId,
                      kTovalyConnectId))
    return;
  // Both periods are raised to at least 1 ms below: a setting of -5, cast to uint32_t, would
  // otherwise become a wait of weeks.
  const int receivePeriod = m_Settings.GetInt(kTovalyHandlerSection, "ReceiveTimer", 25);
  const int sendPeriod = m_Settings.GetInt(kTovalyHandlerSection, "SendTimer", 25);
  // the timers start with their first work (the core opens the link)
  m_Timer[kTovalyReceiveTimer].period = static_cast<uint32_t>(std::max(receivePeriod, 1));
  m_Timer[kTovalySendTimer].period = static_cast<uint32_t>(std::max(sendPeriod, 1));
  m_Timer[kTovalyAckTimeoutTimer].period = kTovalyAckTimeoutTickMs;
  // Set before WorkArrived, which returns at once while this is false.
  m_Connected = true;
  WorkArrived();
  GetDlgItem(IDC_CONNECT)->setEnabled(false);
  GetDlgItem(IDC_SEND_VYDMSG)->setEnabled(true);
  GetDlgItem(IDC_DISCONNECT)->setEnabled(true);
}

// Close reports whether both mailslot ends were open; if not, the timers, the flag and the buttons
// are left alone. m_Outgoing is not cleared, so messages still waiting are offered to the
// transport after the next connect.
void CTovalyDlg::OnDisconnect() {
  if (!m_Link.Close()) return;
  for (unsigned id : {kTovalyReceiveTimer, kTovalySendTimer, kTovalyAckTimeoutTimer}) {
    m_Window.KillTimer(id);
    m_Timer[id].running = false;
  }
  m_Connected = false;
  GetDlgItem(IDC_CONNECT)->setEnabled(true);
  GetDlgItem(IDC_DISCONNECT)->setEnabled(false);
  GetDlgItem(IDC_SEND_VYDMSG)->setEnabled(false);
}

// Runs at the start and at a click on one of the nine boxes. The whole set is read and passed on
// each time, so m_Answers needs no knowledge of which box changed.
void CTovalyDlg::OnAutomatic() {
  UpdateData(true);
  TovalyAutomatic a;
  a.counter = m_AutoCounter != 0;
  a.resourc = m_AutoResourc != 0;
  a.figname = m_AutoFigname != 0;
  a.conname = m_AutoConname != 0;
  a.figfile = m_AutoFigfile != 0;
  a.confdef = m_AutoConfdef != 0;
  a.figinf = m_AutoFiginf != 0;
  a.coninf = m_AutoConinf != 0;
  a.rconfig = m_AutoRconfig != 0;
  m_Answers.SetAutomatic(a);
}

// The lines join the end of the outgoing list, behind answers that already wait there. An empty
// name or a file that does not open adds nothing, but the log list has been cleared by then.
void CTovalyDlg::OnSendVydMsg() {
  UpdateData(true);
  m_LogList->clear();
  const std::string name(Trim(m_InputFile));
  if (name.empty()) return;
  TextFileReader file;
  if (!file.Open(name)) return;
  for (std::string line; file.ReadString(line);) {
    size_t at = 0;
    // A line of 1200 characters gives messages of 500, 500 and 200. The test stands at the end so
    // that an empty line still gives one empty message, while a line of exactly 500 gives one and
    // no empty rest.
    do {
      m_Outgoing.push_back(line.substr(at, kTovalyInputLine));
      at += kTovalyInputLine;
    } while (at < line.size());
  }
  WorkArrived();
}

// Reads the controls first, so that the chooser starts from a name typed by hand and a cancelled
// choice keeps it.
void CTovalyDlg::OnOpenFile(int editId, std::string& member, const char* filter, bool forReading) {
  UpdateData(true);
  QFileDialog chooser(this);
  chooser.setOption(QFileDialog::DontUseNativeDialog, true);
  chooser.setWindowTitle(ToQString(kTovalyChooserTitle));
  chooser.setDefaultSuffix("txt");
  chooser.setNameFilters(NameFilters(filter));
  if (forReading) {
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
  } else {
    // the log's lines are appended to the output file, so choosing an existing one asks nothing
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, true);
  }
  if (!member.empty()) chooser.selectFile(ToQString(member));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  member = FromQString(chooser.selectedFiles().front());
  // The member's address tells which field was chosen. A new output file may be writable, so its
  // first failure is to be reported again.
  if (&member == &m_OutputFile) m_OutputFailed = false;
  // The edit field must follow the member, or the next UpdateData(true) would bring back the old
  // name.
  platform::SetWindowText(GetDlgItem(editId), member);
}

// Asks the box itself and not m_Backchannel, which changes only with UpdateData, so a click counts
// from the next tick on. Without the control the answer is false.
bool CTovalyDlg::Backchannel() {
  auto* box = platform::FindControlAs<QCheckBox>(this, IDC_BACKCHANNEL);
  return box && box->isChecked();
}

// Takes at most one record in, one message out and one outgoing message per tick. The result is
// false only when there was nothing to do in any of the three steps, which lets AfterTick stop the
// timer.
bool CTovalyDlg::OnReceiveTimer() {
  const bool backchannel = Backchannel();
  bool found = false;
  std::string record;
  // The record is popped before the box is looked at, so with the box unchecked it is dropped and
  // does not pile up in the queue.
  if (m_Link.Pop(&record)) {
    found = true;
    if (backchannel)
      ZNT_receive_text(&m_Socket, record.data(), static_cast<int>(std::min<size_t>(record.size(), 0x7FFFFFFF)));
  }

  ZNT_AppRecord message;
  const int16_t got = ZNT_get_message(&m_Socket, &message);
  if (got != sti::kZntNothing) {
    found = true;
    // The clamp keeps the length within the text buffer; a negative result other than kZntNothing
    // gives an empty text.
    const std::string text(message.text, static_cast<size_t>(std::clamp<int>(got, 0, kZntMessageCapacity)));
    AddLog("-> " + text, true);
    // The answers land in m_Outgoing, so the first message waiting there can go to the transport
    // within this same tick.
    if (backchannel) AnswerStiMessage(text);
  }

  // a message of the list that the transport does not take yet is tried at the next tick
  if (m_Outgoing.empty() || !backchannel) return found;
  // Set before the transport is asked: a message refused for now still counts as work and keeps
  // the timer running for the next try.
  found = true;
  // A reference into the list, so the logging below has to come before pop_front.
  const std::string& next = m_Outgoing.front();
  ZNT_AppRecord out;
  out.localPort = static_cast<uint16_t>(m_LocalPort);
  out.foreignPort = static_cast<uint16_t>(m_ForeignPort);
  // The length is that of the whole message, up to 0x7FFF, while the copied text is cut to the
  // buffer. The transport can so recognise a message that is too long, instead of sending a
  // shortened one.
  out.textLength = static_cast<int16_t>(std::min<size_t>(next.size(), 0x7FFF));
  const size_t copied = std::min<size_t>(next.size(), kZntMessageCapacity);
  std::memcpy(out.text, next.data(), copied);
  out.text[copied] = '\0';
  const int16_t put = ZNT_put_message(&m_Socket, out);
  if (put >= 0) {
    AddLog("<- " + next, false);
    m_Outgoing.pop_front();
  } else if (put != sti::kZntNotEstablished && put != sti::kZntNoRoom) {
    // refused for good (too long for a transport message): waiting would block the list
    LogF(LogLevel::Warning, "the transport refuses a message of %zu characters (%d); it is dropped: %.40s...",
         next.size(), put, next.c_str());
    m_Outgoing.pop_front();
  }
  return found;
}

// Sends at most one frame per tick and flushes at once, with a notice to the core to process it.
// The tick counts as work even if Flush could not deliver the frame.
bool CTovalyDlg::OnSendTimer() {
  if (!Backchannel()) return false;
  char frame[kTovalyFrameBuffer];
  const int16_t n = ZNT_get_frame(&m_Socket, frame, kTovalyFrameBuffer);
  if (n <= 0) return false;
  m_Link.Send(std::string_view(frame, static_cast<size_t>(n)), false);
  m_Link.Flush(true);
  return true;
}

bool CTovalyDlg::OnAckTimeoutTimer() {
  // Asked before the time-out is checked, so the tick reports the state it began with; if the
  // check ends the waiting, the timer runs for one tick more.
  const bool waiting = AckWork();
  sti::ZNT_check_ack_timeout(&m_Socket);
  return waiting;
}

void CTovalyDlg::AnswerStiMessage(const std::string& message) {
  for (std::string& answer : m_Answers.Answer(message)) m_Outgoing.push_back(std::move(answer));
  // Needed for calls from outside a tick, when the receive timer may be stopped.
  WorkArrived();
}

// The file is written first and does not depend on the list control. Received lines are selected,
// sent ones are not.
void CTovalyDlg::AddLog(const std::string& line, bool select) {
  WriteOutputLine(line);
  if (!m_LogList) return;
  m_LogList->addItem(ToQString(line));
  if (select) m_LogList->setCurrentRow(m_LogList->count() - 1);
}

void CTovalyDlg::WriteOutputLine(const std::string& line) {
  const std::string name(Trim(m_OutputFile));
  if (name.empty()) return;
  platform::Clock& clock = m_Clock ? *m_Clock : platform::DefaultClock();
  // The seconds and the milliseconds come from one reading of the clock: 1500 ms gives second 1
  // and ".500". Two readings could fall on either side of a full second.
  const int64_t ms = clock.UnixTimeMs();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[16] = {};
  std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  // The file is tried again for each line, so output resumes once it can be written;
  // m_OutputFailed holds back only the repeated warning.
  if (!AppendTextFile(name, Format("%s.%03d %s\n", stamp, static_cast<int>(ms % 1000), line.c_str())) &&
      !m_OutputFailed) {
    m_OutputFailed = true;  // said once
    LogF(LogLevel::Warning, "the output file %s cannot be written", name.c_str());
  }
}

QTreeWidget* CTovalyDlg::Tree(TovalyStore store) { return store == TovalyStore::Mci ? m_MciTree : m_FigFileTree; }

// For m_Answers' own timers, which keep no state in m_Timer.
void CTovalyDlg::SetTimer(unsigned id, uint32_t elapseMs) { m_Window.SetTimer(id, elapseMs); }

void CTovalyDlg::KillTimer(unsigned id) { m_Window.KillTimer(id); }

// Keeps the tree sorted by the bytes of the name: "B" goes between "A" and "C". A name already
// present is not replaced; the new item is put before the old one.
void CTovalyDlg::AddStoreItem(TovalyStore store, const std::string& name, const std::vector<std::string>& messages) {
  QTreeWidget* tree = Tree(store);
  if (!tree) return;
  auto* root = new QTreeWidgetItem(QStringList(ToQString(name)));
  root->setData(0, kNameRole, QByteArray::fromStdString(name));
  for (const std::string& m : messages) root->addChild(new QTreeWidgetItem(QStringList(ToQString(m))));
  int at = 0;
  while (at < tree->topLevelItemCount() && NameOf(tree->topLevelItem(at)) < name) ++at;
  tree->insertTopLevelItem(at, root);
}

void CTovalyDlg::RemoveStoreItem(TovalyStore store, const std::string& name) {
  QTreeWidget* tree = Tree(store);
  if (!tree) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    if (NameOf(tree->topLevelItem(i)) == name) {
      // Taking the item out only detaches it; the delete frees it together with its message rows.
      // One item is removed per call, the first with that name.
      delete tree->takeTopLevelItem(i);
      return;
    }
  }
}

void CTovalyDlg::ClearStore(TovalyStore store) {
  if (QTreeWidget* tree = Tree(store)) tree->clear();
}

// The set must be complete: an item whose name is missing from it loses its bold type.
void CTovalyDlg::ShowBold(TovalyStore store, const std::set<std::string>& names) {
  QTreeWidget* tree = Tree(store);
  if (!tree) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    QFont font = item->font(0);
    font.setBold(names.count(NameOf(item)) != 0);
    item->setFont(0, font);
  }
}

// GetDlgItem may find no field, and then the count is not shown.
void CTovalyDlg::ShowStoreCount(TovalyStore store, int count) {
  if (QWidget* field = GetDlgItem(store == TovalyStore::Mci ? IDC_MCI_STORES : IDC_FIGFILE_STORES))
    platform::SetWindowText(field, Format("%d", count));
}

void CTovalyDlg::ShowReconfiguration(const std::string& text) {
  if (QWidget* field = GetDlgItem(IDC_RECONFIGURATION)) platform::SetWindowText(field, text);
}

}  // namespace vyd::simulator
