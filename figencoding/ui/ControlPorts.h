#pragma once
// The dialog kit's widgets as the model's control ports (figencoding/model/ComboPort.h):
// the lookups of the model fill and read a dialog's combo boxes, list boxes, edits,
// statics and check boxes through these adapters. An adapter does not own its widget;
// a missing widget (null) makes every call do nothing and read as empty.
#include <QPointer>
#include <QWidget>

#include "figencoding/model/ComboPort.h"

class QCheckBox;

namespace vyd::platform {
class ComboBox;
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

// Any control: an edit, a static, a button.
class CControlPort : public virtual IControlPort {
 public:
  explicit CControlPort(QWidget* control) : m_control(control) {}
  void Enable(bool enable) override;
  bool IsEnabled() const override;
  void Show(bool show) override;
  bool IsVisible() const override;
  std::string GetText() const override;
  void SetText(std::string_view text) override;
  QWidget* Widget() const { return m_control.data(); }

 protected:
  QPointer<QWidget> m_control;
};

class CCheckPort : public CControlPort, public ICheckPort {
 public:
  explicit CCheckPort(QCheckBox* check);
  int GetCheck() const override;
  void SetCheck(int state) override;
};

class CComboPort : public CControlPort, public IComboPort {
 public:
  explicit CComboPort(platform::ComboBox* combo);
  void ResetContent() override;
  int AddString(std::string_view text) override;
  int GetCount() const override;
  std::string GetLBText(int index) const override;
  int GetCurSel() const override;
  int SetCurSel(int index) override;
  void SetTopIndex(int index) override;

 private:
  platform::ComboBox* Combo() const;
};

// A list box behind the same port as a combo box (its lines and its selection).
class CListPort : public CControlPort, public IComboPort {
 public:
  explicit CListPort(platform::ListBox* list);
  void ResetContent() override;
  int AddString(std::string_view text) override;
  int GetCount() const override;
  std::string GetLBText(int index) const override;
  int GetCurSel() const override;
  int SetCurSel(int index) override;
  void SetTopIndex(int index) override;

 private:
  platform::ListBox* List() const;
};

}  // namespace vyd::figencoding
