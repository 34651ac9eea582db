#pragma once
// Nelo's group check box: a check box laid on the frame of a group box in place of its
// caption, which switches the controls inside the group on and off. The controls of the
// group are always found by their rectangles: every sibling whose rectangle meets the
// group box's with its centre inside it (but not the check box, the group box, nor a
// control that covers the whole group box) is enabled while the box is ticked and disabled otherwise; with show/hide on
// it is also shown or hidden, and so is the group box. When the check box itself is
// hidden, the group box is enabled or disabled with the state. A click applies the state
// and then reaches the dialog as the box's BN_CLICKED.
#include <QCheckBox>
#include <QPointer>

class QGroupBox;

namespace vyd::figencoding {

class CGroupCheckBox : public QCheckBox {
 public:
  // No group box, show/hide off.
  explicit CGroupCheckBox(QWidget* parent = nullptr);

  // Finds the group box among the parent's controls, empties its caption when the check
  // box is visible, sizes the check box to its text (text width + 25 pixels, text height)
  // and places it 10 pixels right of the group box's top-left corner, then applies the
  // state.
  void AttachToGroupBox(int groupBoxId, bool showHide);
  void SetCheck(int state);
  int GetCheck() const { return isChecked() ? 1 : 0; }
  QGroupBox* GroupBox() const { return m_group.data(); }
  void ApplyState();

 private:
  QPointer<QGroupBox> m_group;
  bool m_bShowHide = false;
};

}  // namespace vyd::figencoding
