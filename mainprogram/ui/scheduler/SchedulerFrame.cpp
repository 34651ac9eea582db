/*
 * Shows the scheduler window with its toolbar, menus, status bar and time field, and routes their
 * commands to whoever can carry them out. Clicks, menu items and WM_COMMAND messages to the
 * window's endpoint meet in SendCommand, which drops disabled commands and then tries the view,
 * the document and the application in turn. The enabling rules come from the document, and
 * UpdateCommandUi copies them to the controls after a routed command and on each clock tick.
 * OpenSchedulerDocument builds document, frame and view in a fixed order, because the frame refers
 * to its document and must be destroyed before it.
 */
#include "mainprogram/ui/scheduler/SchedulerFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindowStateChangeEvent>

#include <ctime>

#include "common/QtText.h"
#include "mainprogram/config/ProgramContext.h"
#include "mainprogram/ui/MavrokMenus.h"
#include "mainprogram/ui/scheduler/SchedulerView.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/ui/DialogBuilder.h"

namespace vyd::mainprogram {
namespace {

// Menu 136.
MenuItemDef SchedulerMenu() {
  // File has to stay the first popup, because Create takes the first one as m_fileMenu. The empty
  // entry at its end comes before the recent files, which UpdateRecentMenu appends.
  MenuItemDef menu;
  menu.items = {
      {"&File",
       0,
       {{"&New", ID_SCL_NEW, {}},
        {"&Open...", ID_SCL_OPEN, {}},
        {"&Save", ID_SCL_SAVE, {}},
        {"Save &As...", ID_SCL_SAVE_AS, {}},
        {},
        {"Convert Scheduler List to Current Profile", ID_SCL_CONVERT, {}},
        {}}},
      {"&Configuration", 0, {{"&Add", ID_SCL_ADD, {}}, {"&Delete", ID_SCL_DELETE, {}}, {"&Edit", ID_SCL_EDIT, {}}}},
      {"Scheduler", 0, {{"&Start", ID_SCL_START, {}}, {"S&top", ID_SCL_STOP, {}}}},
      {"&?", 0, {{"&About Mavrok...", ID_APP_ABOUT, {}}}},
  };
  return menu;
}

// An id of 0 marks a separator, and the other fields are then unused.
struct Tool {
  int id;
  const char* glyph;
  unsigned colour;
  const char* tip;
};
// Toolbar 206.
constexpr Tool kTools[] = {
    {ID_SCL_NEW, "N", 0xF0F0F0, "New scheduler list"},
    {ID_SCL_OPEN, "O", 0xE8C860, "Open a scheduler list"},
    {ID_SCL_SAVE, "S", 0x6080E0, "Save the scheduler list"},
    {0, nullptr, 0, nullptr},
    {ID_SCL_ADD, "+", 0x40B040, "Add an item"},
    {ID_SCL_DELETE, "-", 0xD04040, "Delete the selected item"},
    {IDC_SCL_CANCEL, "X", 0xE08030, "Cancel the next item"},
    {0, nullptr, 0, nullptr},
    {ID_SCL_START, ">", 0x30A030, "Start the scheduler"},
    {ID_SCL_STOP, "#", 0xB03030, "Stop the scheduler"},
};

QPixmap ToolImage(const Tool& t) {
  QPixmap pixmap(16, 15);
  pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The colour is packed as 0xRRGGBB: 0xE8C860 gives red 0xE8, green 0xC8 and blue 0x60.
  p.setBrush(QColor((t.colour >> 16) & 0xFF, (t.colour >> 8) & 0xFF, t.colour & 0xFF));
  p.drawRoundedRect(QRectF(1, 1, 14, 13), 3, 3);
  QFont f("Arial");
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, t.glyph);
  return pixmap;
}

}  // namespace

// m_profile is initialised from m_ctx, so m_ctx has to be declared before it in the class. The
// document must outlive the frame, whose destructor still calls it.
CSchedulerFrame::CSchedulerFrame(CSchedulerDoc& doc, Context context)
    : m_doc(doc), m_ctx(std::move(context)), m_profile(m_ctx.profile ? *m_ctx.profile : ProgramProfile()),
      m_endpoint(this) {
  // caption, system menu and minimise box: no sizing border, no maximise box, no Close
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint);
  m_barVisible = {true, true, true};
  m_bFirstRestore = true;
  m_doc.SetFrame(this);
}

CSchedulerFrame::~CSchedulerFrame() {
  // The place is saved before m_bDestroyed is set, since SavePlace does nothing afterwards.
  SavePlace();
  m_bDestroyed = true;
  if (m_doc.Frame() == this) m_doc.SetFrame(nullptr);
}

// Fails only if the message endpoint cannot be created, and at that point no control has been
// built yet. The window handle is registered as the last step.
bool CSchedulerFrame::Create(std::string* error) {
  platform::Window& window = m_endpoint.Endpoint();
  if (!window.Create({}, error)) return false;
  // Messages posted to the window take the same path as clicks, including the check for disabled
  // commands. The id is the low word of wParam.
  window.OnMessage(platform::WM_COMMAND, [this](const platform::Message& m) -> platform::LRESULT {
    SendCommand(platform::LOWORD(m.wParam));
    return 0;
  });
  // 1. the toolbar 206
  m_toolBar = addToolBar("Standard");
  m_toolBar->setObjectName(QString::number(IDR_SCHEDULER_TOOLBAR));
  m_toolBar->setIconSize(QSize(16, 15));
  m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
  for (const Tool& t : kTools) {
    if (t.id == 0) {
      m_toolBar->addSeparator();
      continue;
    }
    QAction* a = m_toolBar->addAction(QIcon(ToolImage(t)), t.tip);
    a->setObjectName(QString::number(t.id));
    a->setStatusTip(t.tip);
    const int id = t.id;
    QObject::connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
  }
  // 2. the status bar with the standard indicators
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(false);
  bar->showMessage("Ready");
  for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
    auto* pane = new QLabel(indicator);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(indicator) + 10);
    // The panes are fixed, greyed labels; they are not tied to the state of the keys.
    pane->setEnabled(false);
    bar->addPermanentWidget(pane);
  }
  // 3. the menu (no Close in the system menu: the frame has no close button)
  const MenuItemDef menu = SchedulerMenu();
  for (const MenuItemDef& popup : menu.items) {
    QMenu* m = menuBar()->addMenu(ToQString(popup.text));
    FillMenu(*m, popup, [this](int id) { SendCommand(id); });
    // Only the first popup gets the recent files. Its list is connected ahead of UpdateCommandUi,
    // and Qt calls slots in the order of connection, so the entries are rebuilt before the
    // enabling is refreshed.
    if (!m_fileMenu) {
      m_fileMenu = m;
      QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateRecentMenu(); });
    }
    QObject::connect(m, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
  }
  UpdateRecentMenu();
  // 4. the time-info bar (dialog 106) beside the toolbar
  m_timeBar = new QToolBar("Timeinfo Bar", this);
  m_timeBar->setObjectName(QString::number(IDD_TIMEINFO_BAR));
  m_timeBar->setAllowedAreas(Qt::BottomToolBarArea | Qt::TopToolBarArea);
  auto* info = new QWidget(m_timeBar);
  auto* row = new QHBoxLayout(info);
  row->setContentsMargins(6, 0, 6, 0);
  row->addWidget(new QLabel("Current Time:", info));
  m_timeEdit = new QLineEdit(info);
  m_timeEdit->setObjectName(QString::number(IDC_TIMEINFO_TIME));
  m_timeEdit->setReadOnly(true);
  m_timeEdit->setFixedWidth(m_timeEdit->fontMetrics().horizontalAdvance("00:00:00") + 16);
  row->addWidget(m_timeEdit);
  info->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_timeBar->addWidget(info);
  addToolBar(Qt::TopToolBarArea, m_timeBar);
  // 5. timer 2
  m_clock = new QTimer(this);
  QObject::connect(m_clock, &QTimer::timeout, this, [this] { OnClockTimer(); });
  m_clock->start(1000);
  // The timer first fires after a second, so the field is filled once by hand.
  OnClockTimer();
  // the title without the document's name
  setWindowTitle(kSchedulerFrameTitle);
  // a top-level window: found by its title (the frame works on without it)
  if (std::string titleError; !window.SetTitle(kSchedulerFrameTitle, &titleError))
    platform::LogLine(platform::LogLevel::Warning,
                      std::string("the scheduler window cannot be found by other programs: ") + titleError);
  setWindowIcon(SchedulerIcon(IDI_SCHEDULER_STOPPED));
  // The window keeps to the size its layout asks for, and the operator cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // 6. the place
  move(m_profile.GetProfileInt(kSchedulerPlaceSection, "X", 160),
       m_profile.GetProfileInt(kSchedulerPlaceSection, "Y", 272));
  // the application object posts 32819 here
  if (m_ctx.registerWindow)
    m_ctx.registerWindow(window.Handle());
  else if (CMavrokApp* app = CMavrokApp::Current())
    app->SetSchedulerWindow(window.Handle());
  return true;
}

// setCentralWidget makes the frame the owner of the view, so m_view must not be deleted
// separately.
void CSchedulerFrame::SetView(CSchedulerView* view) {
  m_view = view;
  setCentralWidget(view);
}

void CSchedulerFrame::RecalcLayout() {
  if (QLayout* l = layout()) l->activate();
  adjustSize();
}

// Layout and enabling are brought up to date before the window becomes visible.
void CSchedulerFrame::ActivateFrame(bool showNormal) {
  RecalcLayout();
  UpdateCommandUi();
  if (showNormal)
    show();
  else
    showMinimized();
}

void CSchedulerFrame::SavePlace() {
  // A minimised or hidden window has no useful position, so the last stored one is kept.
  if (m_bDestroyed || isMinimized() || !isVisible()) return;
  m_profile.WriteProfileInt(kSchedulerPlaceSection, "X", pos().x());
  m_profile.WriteProfileInt(kSchedulerPlaceSection, "Y", pos().y());
}

void CSchedulerFrame::OnClockTimer() {
  platform::Clock& clock = m_doc.ClockPointer() ? *m_doc.ClockPointer() : platform::DefaultClock();
  const std::time_t now = clock.UnixTime();
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[16] = {};
  std::strftime(text, sizeof text, "%H:%M:%S", &tm);
  if (m_timeEdit) m_timeEdit->setText(text);
  // The tick also refreshes the enabling, as the reconfiguration state can change without a
  // command passing through this frame. Buttons therefore follow such a change within about a
  // second.
  UpdateCommandUi();
}

// Disables the popup as a whole by its menu action; the entries inside keep their own state.
void CSchedulerFrame::EnableFileMenu(bool enable) {
  if (m_fileMenu) m_fileMenu->menuAction()->setEnabled(enable);
  menuBar()->update();
}

// Rebuilds the recent entries at the end of the File menu. Old ones are recognised by their object
// name, a number in the id range of the list, so the fixed entries stay. With no list, or a
// disabled one, a single greyed placeholder takes the first id, and the next call removes it
// again.
void CSchedulerFrame::UpdateRecentMenu() {
  if (!m_fileMenu) return;
  // actions() returns a copy of the list, so taking actions out of the menu does not disturb the
  // loop.
  for (QAction* a : m_fileMenu->actions()) {
    bool number = false;
    const int id = a->objectName().toInt(&number);
    if (number && id >= ID_SCL_MRU_FIRST && id < ID_SCL_MRU_FIRST + static_cast<int>(kRecentListSize)) {
      m_fileMenu->removeAction(a);
      a->deleteLater();
    }
  }
  CMavrokApp::RecentMenu recent;
  if (m_ctx.recentSchedules)
    recent = m_ctx.recentSchedules();
  else if (CMavrokApp* app = CMavrokApp::Current())
    recent = app->OnUpdateRecentFileMenu(true);
  if (!recent.enabled || recent.entries.empty()) {
    QAction* placeholder = m_fileMenu->addAction("Last File");
    placeholder->setObjectName(QString::number(ID_SCL_MRU_FIRST));
    placeholder->setEnabled(false);
    return;
  }
  for (const CRecentFileList::MenuEntry& e : recent.entries) {
    QAction* a = m_fileMenu->addAction(ToQString(e.text));
    a->setObjectName(QString::number(e.id));
    const int id = e.id;
    QObject::connect(a, &QAction::triggered, this, [this, id] { SendCommand(id); });
  }
}

bool CSchedulerFrame::IsFileMenuEnabled() const { return m_fileMenu && m_fileMenu->menuAction()->isEnabled(); }

// Searches the popups below the menu bar as well and returns the first action whose object name is
// the decimal id, or null if there is none.
QAction* CSchedulerFrame::MenuAction(int id) const {
  for (QAction* a : menuBar()->findChildren<QAction*>(QString::number(id))) return a;
  return nullptr;
}

// A command can have a menu action, a toolbar action and a control in the view. These are separate
// objects linked only by the id, so each is set on its own.
void CSchedulerFrame::UpdateCommandUi() {
  for (int id : {ID_SCL_NEW, ID_SCL_OPEN, ID_SCL_SAVE, ID_SCL_SAVE_AS, ID_SCL_CONVERT, ID_SCL_ADD, ID_SCL_DELETE,
                 ID_SCL_START, ID_SCL_STOP, IDC_SCL_CANCEL, IDC_SCL_SET_TIMES, IDC_SCL_CHECK}) {
    const std::optional<bool> enabled = m_doc.IsCommandEnabled(id);
    // No rule means that the current state of the controls is left alone.
    if (!enabled) continue;
    if (QAction* a = MenuAction(id)) a->setEnabled(*enabled);
    if (m_toolBar)
      for (QAction* a : m_toolBar->actions())
        if (a->objectName() == QString::number(id)) a->setEnabled(*enabled);
    if (m_view)
      if (QWidget* w = m_view->GetDlgItem(id)) w->setEnabled(*enabled);
  }
}

// which must be 0 (toolbar), 1 (status bar) or 2 (time-info bar), as it also indexes m_barVisible.
// The layout is redone because the fixed window size depends on the bars shown.
void CSchedulerFrame::ToggleBar(int which) {
  QWidget* bar = which == 0 ? static_cast<QWidget*>(m_toolBar)
                 : which == 1 ? static_cast<QWidget*>(statusBar())
                              : static_cast<QWidget*>(m_timeBar);
  bool& visible = m_barVisible[static_cast<size_t>(which)];
  visible = !visible;
  if (bar) bar->setVisible(visible);
  RecalcLayout();
}

// The bar and layout commands are handled by the frame itself, before the enabling check. The
// result is true for a disabled command too, so that callers do not look for another handler.
bool CSchedulerFrame::SendCommand(int id) {
  switch (id) {
    case ID_VIEW_TOOLBAR_SCL:
      ToggleBar(0);
      return true;
    case ID_VIEW_STATUS_BAR_SCL:
      ToggleBar(1);
      return true;
    case ID_VIEW_TIMEINFO_BAR:
      ToggleBar(2);
      return true;
    case ID_SCL_RECALC_LAYOUT:
      RecalcLayout();
      return true;
    default:
      break;
  }
  // a disabled command does nothing, wherever it came from
  if (const std::optional<bool> enabled = m_doc.IsCommandEnabled(id); enabled && !*enabled) return true;
  // The view comes first and can take a command before the document sees it. The application
  // object is asked only if the context supplies no applicationCommand; a supplied one that
  // declines ends the search.
  bool handled = m_view && m_view->SendCommand(id);
  if (!handled) handled = m_doc.OnCommand(id);
  if (!handled && m_ctx.applicationCommand) handled = m_ctx.applicationCommand(id);
  if (!handled)
    if (CMavrokApp* app = CMavrokApp::Current(); app && !m_ctx.applicationCommand) handled = app->OnCommand(id);
  UpdateCommandUi();
  return handled;
}

// Reaches the view directly, without the enabling check or the document. The result is 1 only for
// a WM_COMMAND that the view handled.
platform::LRESULT CSchedulerFrame::SendToActiveView(platform::UINT message, platform::WPARAM wParam,
                                                    platform::LPARAM) {
  if (!m_view) return 0;
  if (message == platform::WM_COMMAND) return m_view->SendCommand(platform::LOWORD(wParam)) ? 1 : 0;
  return 0;
}

void CSchedulerFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  auto* change = static_cast<QWindowStateChangeEvent*>(event);
  // Only the first return from the minimised state counts; the flag keeps later ones from moving
  // the bar again.
  if (m_bFirstRestore && (change->oldState() & Qt::WindowMinimized) && !isMinimized()) {
    m_bFirstRestore = false;
    // the time-info bar goes back beside the toolbar, and the layout follows
    if (m_timeBar && m_toolBar) addToolBar(Qt::TopToolBarArea, m_timeBar);
    // The zero timer puts the layout off until control is back in the event loop, when the window
    // state change has been dealt with.
    QTimer::singleShot(0, this, [this] { SendCommand(ID_SCL_RECALC_LAYOUT); });
  }
}

// The place is saved before the base class handles the close, because SavePlace ignores a window
// that is already hidden.
void CSchedulerFrame::closeEvent(QCloseEvent* event) {
  // the operator has no Close; a request from outside closes the frame
  SavePlace();
  QMainWindow::closeEvent(event);
}

// Replaces whatever the set held. If the window cannot be created, the set is left empty and an
// empty result is returned; otherwise the set owns document and frame, and the result only points
// to them.
OpenedDocument OpenSchedulerDocument(SchedulerDocumentSet& set, CSchedulerDoc::Context doc,
                                     CSchedulerFrame::Context frame) {
  // The old frame goes first, as its destructor still uses the document. The view pointer is
  // merely cleared, since the frame destroyed the view with itself.
  set.frame.reset();
  set.document.reset();
  set.view = nullptr;
  set.document = std::make_unique<CSchedulerDoc>(std::move(doc));
  set.frame = std::make_unique<CSchedulerFrame>(*set.document, std::move(frame));
  std::string error;
  if (!set.frame->Create(&error)) {
    platform::LogF(platform::LogLevel::Error, "scheduler window not made: %s", error.c_str());
    set.frame.reset();
    set.document.reset();
    return {};
  }
  // The view is made only after Create has succeeded, so the failure path above has no view to
  // clean up. SetView then hands it to the frame.
  set.view = new CSchedulerView(*set.document);
  set.frame->SetView(set.view);
  // The document is initialised before the view's first update, and the frame is shown last, once
  // its content can be laid out.
  set.document->OnNewDocument();
  set.view->OnInitialUpdate();
  set.frame->ActivateFrame();
  return {set.document.get(), set.frame.get()};
}

}  // namespace vyd::mainprogram
