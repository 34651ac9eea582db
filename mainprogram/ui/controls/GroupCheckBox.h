#pragma once
// Small reusable controls of the main program.
//
// CGroupCheckBox: a check box on the frame of a group box, in place of its caption, that
// switches the controls of the group on and off: without a control list those that lie
// inside the group box (a control that covers the whole group box is left alone), with
// a list the controls it names. With the show-hide flag an unchecked box also hides them.
// A click applies the new state and then reaches the dialog's own click handler.
//
// CDisabledTabCtrl: a tab bar whose tabs can be disabled: a disabled tab is drawn in the
// grey-text colour and, when the operator selects it, the selection snaps back to the
// tab selected before (posted, so the tab shows for a moment); the dialog still gets the
// change (TCN_SELCHANGE with the control's id). Tabs are at least 130 pixels wide when
// the owner says so (SetMinTabWidth).
//
// CListHeaderCtrl: the header over a list of the main view or the scheduler view. For
// the lists 998, 999 and 1010 column resizing is blocked; a left click on column 0 to 3
// of header 999 sends WM_COMMAND 1034 + column to the header's dialog, of header 1010
// 33123 + column; any other click is taken without a command. Other ids: the header's
// ordinary behaviour.
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QPointer>
#include <QTabBar>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class QGroupBox;
class QStandardItemModel;

namespace vyd::platform {
class DialogHost;
}

namespace vyd::mainprogram {

// The notification codes of the tab control (as WM_NOTIFY codes).
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;

// The dialog of a control (the nearest dialog or page among its parents), or nullptr.
platform::DialogHost* DialogHostOf(QWidget* control);

class CGroupCheckBox : public QCheckBox {
 public:
  explicit CGroupCheckBox(QWidget* parent = nullptr);
  ~CGroupCheckBox() override;

  void AttachToGroupBox(QGroupBox* groupBox, bool showHide, bool groupBoxFlag, bool move);
  // The group box is a control of the dialog; always moves.
  void AttachToGroupBoxById(int groupBoxId, bool showHide, bool groupBoxFlag);
  // At most 255 ids.
  void SetControlList(int count, const int* ids, bool showHide, bool groupBoxFlag);
  void SetCheck(int state);
  int GetCheck() const { return isChecked() ? 1 : 0; }
  QGroupBox* GroupBox() const { return group_; }

  // Applies the check state to the controls of the group.
  void ApplyState();

 private:
  void OnClicked();

  QPointer<QGroupBox> group_;
  bool showHide_ = false;
  bool groupBoxFlag_ = false;
  bool hasList_ = false;
  std::vector<int> ids_;
};

class CDisabledTabCtrl : public QTabBar {
 public:
  explicit CDisabledTabCtrl(QWidget* parent = nullptr);
  ~CDisabledTabCtrl() override;

  void EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const { return disabled_.count(index) == 0; }
  // The tab selected before the current change (-1 at first).
  int PreviousSelection() const { return previous_; }
  void SetMinTabWidth(int pixels) { minWidth_ = pixels; }
  // The image of each tab (in the order of the tabs); a tab without one has a null one.
  void SetImage(int index, const QPixmap& image);
  // TCM_SETCURSEL: selects without a notification to the dialog.
  void SetCurSel(int index);
  int GetCurSel() const { return currentIndex(); }
  // How many times a selection snapped back (tests).
  int SnapBacks() const { return snapBacks_; }

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;
  // The operator's selections (mouse, keys, wheel) notify the dialog; the program's
  // (insertions, SetCurSel) do not, as TCM_INSERTITEM and TCM_SETCURSEL do not.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void OnCurrentChanged(int index);

  std::set<int> disabled_;
  std::vector<QPixmap> images_;
  int previous_ = -1;
  int selected_ = -1;
  int minWidth_ = 0;
  int snapBacks_ = 0;
  bool programmatic_ = false;
  bool byOperator_ = false;
};

class CListHeaderCtrl : public QHeaderView {
 public:
  // The id is the list's header id (998, 999, 1010 or another).
  explicit CListHeaderCtrl(int id, QWidget* parent = nullptr);
  ~CListHeaderCtrl() override;

  // HDM_INSERTITEM: a column with its text, width in pixels and alignment.
  void InsertItem(int index, const std::string& text, int width, Qt::Alignment alignment = Qt::AlignCenter);
  int ItemCount() const;
  std::string ItemText(int index) const;
  int ItemWidth(int index) const { return sectionSize(index); }
  int HeaderId() const { return id_; }
  bool BlocksResize() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The command of a left click on the column, 0 for none; -1 when the id is not handled.
  int ClickCommand(int column) const;

  int id_;
  QStandardItemModel* model_;
  int pressedSection_ = -1;
  Qt::MouseButton pressedButton_ = Qt::NoButton;
};

}  // namespace vyd::mainprogram
