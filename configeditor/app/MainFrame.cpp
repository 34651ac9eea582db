/*
 * Holds the editor's child frames in an MDI area and shows one of two menu bars, depending on
 * whether a sub-window is open. The actions meant for a configuration look up the active child
 * frame at the moment they fire and do nothing without one. AddChildFrame wraps a frame in a
 * sub-window and replaces the frame's m_Close, so that closing the frame closes the sub-window;
 * UpdateMenus has to run after each change in the number of sub-windows. Closing the main window
 * itself is reported through m_OnClosed.
 */
#include "configeditor/app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>

#include "configeditor/EditorApp.h"
#include "configeditor/app/ChildFrame.h"
#include "configeditor/app/PrintReport.h"
#include "configeditor/app/VYD_GUIApp.h"
#include "configeditor/ui/WorkView.h"

namespace vyd::configeditor {

namespace {
void AddHelp(QMenuBar* bar, QMainWindow* owner, CMainFrame* frame) {
  QMenu* help = bar->addMenu("&Help");
  help->addAction("&Help Topics");  // 57667: help does nothing here
  QAction* about = help->addAction("&About VYD...");
  QObject::connect(about, &QAction::triggered, owner, [frame] { frame->OnAbout(); });
}
}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(kEditorTitle);
  // CustomizeWindowHint turns off the default title bar buttons; only the title itself is asked
  // for.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
  setFixedSize(700, 600);
  m_pArea = new QMdiArea(this);
  setCentralWidget(m_pArea);
  // Menu 128: no configuration open.
  m_pMenu128 = new QMenuBar(this);
  QMenu* window = m_pMenu128->addMenu("&Fenster");
  connect(window->addAction("Über&lappend"), &QAction::triggered, m_pArea, &QMdiArea::cascadeSubWindows);
  connect(window->addAction("&Nebeneinander"), &QAction::triggered, m_pArea, &QMdiArea::tileSubWindows);
  window->addAction("&Symbole anordnen");
  AddHelp(m_pMenu128, this, this);
  // Menu 129: a configuration open.
  m_pMenu129 = new QMenuBar(this);
  QMenu* view = m_pMenu129->addMenu("&View");
  QAction* spp = view->addAction("Service Provider Profile");
  QAction* print = view->addAction("Print");
  print->setShortcut(QKeySequence("Ctrl+P"));
  QMenu* config = m_pMenu129->addMenu("&Config");
  QAction* exp = config->addAction("&Export");
  QAction* cancel = config->addAction("&Cancel");
  m_pCancel = cancel;
  AddHelp(m_pMenu129, this, this);
  connect(spp, &QAction::triggered, this, [this] {
    if (CChildFrame* f = ActiveChildFrame()) f->OnShowProfile();
  });
  connect(print, &QAction::triggered, this, [this] {
    if (CChildFrame* f = ActiveChildFrame()) OnViewPrint(*f);
  });
  connect(exp, &QAction::triggered, this, [this] {
    if (CChildFrame* f = ActiveChildFrame()) f->OnExport();
  });
  connect(cancel, &QAction::triggered, this, [this] {
    if (CChildFrame* f = ActiveChildFrame()) f->OnCancel();
  });
  // Ctrl+S and Ctrl+Shift+S: the quick component of the work view.
  for (const char* keys : {"Ctrl+S", "Ctrl+Shift+S"}) {
    auto* quick = new QAction(this);
    quick->setShortcut(QKeySequence(keys));
    connect(quick, &QAction::triggered, this, [this] {
      if (CChildFrame* f = ActiveChildFrame()) f->GetWorkView()->OnQuickComponent();
    });
    // No menu holds this action, so it is added to the window itself; otherwise its shortcut would
    // not work.
    addAction(quick);
  }
  UpdateMenus();
}

void CMainFrame::LeaveTopmost() {
  // Later calls return here and do not raise the window again.
  if (!(windowFlags() & Qt::WindowStaysOnTopHint)) return;
  const QPoint at = pos();
  // changing a flag hides the window: shown again where it was, and on top of the others
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  move(at);
  show();
  raise();
  activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (event->isAccepted() && m_OnClosed) m_OnClosed();
}

void CMainFrame::AddChildFrame(CChildFrame* frame) {
  QMdiSubWindow* sub = m_pArea->addSubWindow(frame);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  frame->m_Close = [this, sub] {
    sub->close();
    UpdateMenus();
  };
  // Covers sub-windows that go by another way than m_Close, and the moment after deletion, when
  // the count has changed.
  connect(sub, &QObject::destroyed, this, [this] { UpdateMenus(); });
  sub->showMaximized();
  if (!m_bSized) {
    // The first child frame sizes the main window so that both views fit.
    m_bSized = true;
    const QSize need = frame->minimumSizeHint().expandedTo(frame->sizeHint()) + QSize(40, 120);
    // Hints of 680 x 500 give a need of 720 x 620, which becomes the window size; hints of 600 x
    // 400 leave it at 700 x 600.
    setFixedSize(std::max(700, need.width()), std::max(600, need.height()));
  }
  UpdateMenus();
}

CChildFrame* CMainFrame::ActiveChildFrame() const {
  QMdiSubWindow* sub = m_pArea->activeSubWindow();
  // With no sub-window active the last in the list stands in, so commands still reach a
  // configuration. An empty area gives null.
  if (!sub && !m_pArea->subWindowList().isEmpty()) sub = m_pArea->subWindowList().last();
  return sub ? dynamic_cast<CChildFrame*>(sub->widget()) : nullptr;
}

int CMainFrame::ChildFrameCount() const { return static_cast<int>(m_pArea->subWindowList().size()); }

void CMainFrame::UpdateMenus() {
  // Cancel is greyed in SHOW, where nothing is cancelled.
  if (m_pCancel) m_pCancel->setEnabled(!(EditorApp() && EditorApp()->GetMode() == kModeShow));
  QMenuBar* bar = ChildFrameCount() > 0 ? m_pMenu129 : m_pMenu128;
  QMenuBar* other = bar == m_pMenu129 ? m_pMenu128 : m_pMenu129;
  // Both bars stay the frame's; only the one of the state is shown at the top.
  if (!bar->isVisible() || other->isVisible()) {
    other->hide();
  }
  bar->show();
  bar->setGeometry(0, 0, width(), bar->sizeHint().height());
  bar->raise();
  // The bars are placed by hand rather than by setMenuBar, so the top margin has to keep the
  // central widget clear of the bar.
  setContentsMargins(0, bar->sizeHint().height(), 0, 0);
}

void CMainFrame::OnAbout() {
  QMessageBox::about(this, "About VYD_GUI", "VYD_GUI\nVersion 1.0 (" __DATE__ ")\nCopyright " + QString(__DATE__).right(4));
}

}  // namespace vyd::configeditor
