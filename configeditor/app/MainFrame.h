#pragma once
// The editor's main window "VYD_GUI": 700 x 600 pixels, always on top, without sizing
// border; menu 128 without a configuration, menu 129 with one; the child frames of the
// configurations in work inside it, each maximised.
#include <QMainWindow>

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

 private:
  QMdiArea* m_pArea;
  QMenuBar* m_pMenu128;
  QMenuBar* m_pMenu129;
  QAction* m_pCancel = nullptr;
  bool m_bSized = false;
};

}  // namespace vyd::configeditor
