#pragma once
// The editor's main window "VYD_GUI": 700 x 600 pixels, without sizing border, made
// always on top; once a configuration has brought it up, it stays above the other
// windows only as the one last brought forward. Menu 128 without a configuration, menu
// 129 with one; the child frames of the configurations in work inside it, each maximised.
// Closing it ends the program (m_OnClosed), whether it is shown or hidden.
#include <QMainWindow>

#include <functional>
#include <vector>

class QMdiArea;

namespace vyd::configeditor {

class CChildFrame;

class CMainFrame : public QMainWindow {
 public:
  explicit CMainFrame(QWidget* parent = nullptr);
  void AddChildFrame(CChildFrame* frame);
  CChildFrame* ActiveChildFrame() const;
  int ChildFrameCount() const;
  // Shows the menu of the state: 129 with a child frame, else 128.
  void UpdateMenus();
  void OnAbout();
  // Shown and brought to the top: from now on an ordinary window above the others (not
  // always on top), neither moved nor sized.
  void LeaveTopmost();

  // Called when the frame has been closed (the program ends there).
  std::function<void()> m_OnClosed;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QMdiArea* m_pArea;
  QMenuBar* m_pMenu128;
  QMenuBar* m_pMenu129;
  QAction* m_pCancel = nullptr;
  bool m_bSized = false;
};

}  // namespace vyd::configeditor
