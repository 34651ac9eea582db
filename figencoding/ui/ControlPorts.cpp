/*
 * Passes each port call on to the widget behind it, as long as that widget exists. The pointer is
 * a QPointer, which Qt clears when the widget is deleted, so a port may outlive its dialog and
 * each call looks at the pointer afresh. The check, combo and list ports first cast the plain
 * QWidget back to its own class and give up when the cast yields null.
 */
#include "figencoding/ui/ControlPorts.h"

#include <QCheckBox>

#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ListBox.h"

namespace vyd::figencoding {

void CControlPort::Enable(bool enable) {
  if (m_control) m_control->setEnabled(enable);
}
bool CControlPort::IsEnabled() const { return m_control && m_control->isEnabled(); }
void CControlPort::Show(bool show) {
  if (m_control) m_control->setVisible(show);
}
// WS_VISIBLE of the control itself: shown unless hidden, whether its dialog is on screen or not
bool CControlPort::IsVisible() const { return m_control && !m_control->isHidden(); }
std::string CControlPort::GetText() const { return m_control ? platform::GetWindowText(m_control) : std::string(); }
void CControlPort::SetText(std::string_view text) {
  if (m_control) platform::SetWindowText(m_control, text);
}

CCheckPort::CCheckPort(QCheckBox* check) : CControlPort(check) {}
int CCheckPort::GetCheck() const {
  auto* check = qobject_cast<QCheckBox*>(m_control.data());
  return check && check->isChecked() ? 1 : 0;
}
// Any state but 0 checks the box, so SetCheck(2) is read back as 1.
void CCheckPort::SetCheck(int state) {
  if (auto* check = qobject_cast<QCheckBox*>(m_control.data())) check->setChecked(state != 0);
}

CComboPort::CComboPort(platform::ComboBox* combo) : CControlPort(combo) {}
// Casting a null pointer gives null, so the callers need only one test.
platform::ComboBox* CComboPort::Combo() const { return dynamic_cast<platform::ComboBox*>(m_control.data()); }
void CComboPort::ResetContent() {
  if (auto* c = Combo()) c->ResetContent();
}
int CComboPort::AddString(std::string_view text) {
  auto* c = Combo();
  return c ? c->AddString(text) : kComboNone;
}
// Without a widget the result is kComboNone, so a caller has to check it before using it as a
// size.
int CComboPort::GetCount() const {
  auto* c = Combo();
  return c ? c->GetCount() : kComboNone;
}
std::string CComboPort::GetLBText(int index) const {
  auto* c = Combo();
  return c ? c->GetLBText(index) : std::string();
}
int CComboPort::GetCurSel() const {
  auto* c = Combo();
  return c ? c->GetCurSel() : kComboNone;
}
int CComboPort::SetCurSel(int index) {
  auto* c = Combo();
  return c ? c->SetCurSel(index) : kComboNone;
}
// Does nothing for a combo box; only the list box port scrolls.
void CComboPort::SetTopIndex(int) {}

CListPort::CListPort(platform::ListBox* list) : CControlPort(list) {}
platform::ListBox* CListPort::List() const { return dynamic_cast<platform::ListBox*>(m_control.data()); }
void CListPort::ResetContent() {
  if (auto* l = List()) l->ResetContent();
}
int CListPort::AddString(std::string_view text) {
  auto* l = List();
  return l ? l->AddString(text) : kComboNone;
}
int CListPort::GetCount() const {
  auto* l = List();
  return l ? l->GetCount() : kComboNone;
}
// The list box calls this GetText; the port keeps the combo box name so that a lookup can treat
// both alike.
std::string CListPort::GetLBText(int index) const {
  auto* l = List();
  return l ? l->GetText(index) : std::string();
}
int CListPort::GetCurSel() const {
  auto* l = List();
  return l ? l->GetCurSel() : kComboNone;
}
int CListPort::SetCurSel(int index) {
  auto* l = List();
  return l ? l->SetCurSel(index) : kComboNone;
}
void CListPort::SetTopIndex(int index) {
  if (auto* l = List()) l->SetTopIndex(index);
}

}  // namespace vyd::figencoding
