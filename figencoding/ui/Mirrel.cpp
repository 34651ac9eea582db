/*
 * Hosts the label control as a child that fills the window and forwards each property and method
 * to it. CreateControl has to succeed first: until then getters return zero or empty values and
 * setters drop what they are given. The two free functions at the end convert stored hex labels to
 * text and need neither the window nor the control.
 */
#include "figencoding/ui/Mirrel.h"

#include <QResizeEvent>

#include "figencoding/model/ExtLabelSegment.h"
#include "labelcontrol/LabelText.h"
#include "labelcontrol/Mirrel.h"

namespace vyd::figencoding {

CMirrel::CMirrel(QWidget* parent) : QWidget(parent) {}

CMirrel::~CMirrel() = default;

// Any earlier control is deleted first, so a failed call leaves the window without one. A new
// control does not take over the old one's properties, so ApplyTemplateProperties has to be called
// again after it.
bool CMirrel::CreateControl(std::string_view classId) {
  delete m_pControl;
  m_pControl = labelcontrol::CreateMirrelControl(classId, this);
  if (!m_pControl) return false;
  m_pControl->setGeometry(rect());
  // Qt does not show a child that is added to an already visible parent by itself, so the control
  // is shown explicitly.
  m_pControl->show();
  return true;
}

// Call this after CreateControl; without a control the values are not remembered for later.
void CMirrel::ApplyTemplateProperties() {
  if (!m_pControl) return;
  m_pControl->SetShowHexcode(true);
  // 16 characters match the 32 hex digits LabelHexToText expects, at two digits each.
  m_pControl->SetLabelLength(16);
  m_pControl->SetShortLabelLength(8);
  m_pControl->SetCharacterSet(0);
  m_pControl->SetShowToolTip(true);
  m_pControl->SetToolTipText(kMirrelToolTipText);
}

// A resize can arrive before the control exists, hence the test. CreateControl then gives the
// control the window's current size itself.
void CMirrel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_pControl) m_pControl->setGeometry(rect());
}

// A 0 can mean either a real value or a missing control; Control() tells the two apart.
short CMirrel::GetLabelLength() const { return m_pControl ? m_pControl->GetLabelLength() : short{0}; }
void CMirrel::SetLabelLength(short length) {
  if (m_pControl) m_pControl->SetLabelLength(length);
}
short CMirrel::GetShortLabelLength() const { return m_pControl ? m_pControl->GetShortLabelLength() : short{0}; }
void CMirrel::SetShortLabelLength(short length) {
  if (m_pControl) m_pControl->SetShortLabelLength(length);
}
uint32_t CMirrel::GetBackColor() const { return m_pControl ? m_pControl->GetBackColor() : 0u; }
void CMirrel::SetBackColor(uint32_t colour) {
  if (m_pControl) m_pControl->SetBackColor(colour);
}
uint32_t CMirrel::GetForeColor() const { return m_pControl ? m_pControl->GetForeColor() : 0u; }
void CMirrel::SetForeColor(uint32_t colour) {
  if (m_pControl) m_pControl->SetForeColor(colour);
}
std::string CMirrel::GetHexLabel() const { return m_pControl ? m_pControl->GetHexLabel() : std::string(); }
void CMirrel::SetHexLabel(std::string_view hex) {
  if (m_pControl) m_pControl->SetHexLabel(hex);
}
long CMirrel::GetSelctedChars() const { return m_pControl ? m_pControl->GetSelctedChars() : 0L; }
void CMirrel::SetSelctedChars(long mask) {
  // long has 64 bits on some platforms, and only the low 32 bits of the mask reach the control.
  if (m_pControl) m_pControl->SetSelctedChars(static_cast<int32_t>(mask));
}
short CMirrel::GetCharacterSet() const { return m_pControl ? m_pControl->GetCharacterSet() : short{0}; }
void CMirrel::SetCharacterSet(short characterSet) {
  if (m_pControl) m_pControl->SetCharacterSet(characterSet);
}
std::string CMirrel::Get_HexLabel() const { return m_pControl ? m_pControl->Get_HexLabel() : std::string(); }
void CMirrel::Set_HexLabel(std::string_view hex) {
  if (m_pControl) m_pControl->Set_HexLabel(hex);
}
std::string CMirrel::GetStringLabel(std::string_view hex) const {
  return m_pControl ? m_pControl->GetStringLabel(hex) : std::string();
}
std::string CMirrel::GetLabel() const { return m_pControl ? m_pControl->GetLabel() : std::string(); }
std::string CMirrel::GetShortLabel() const { return m_pControl ? m_pControl->GetShortLabel() : std::string(); }
std::u16string CMirrel::GetUnicodeLabel() const { return m_pControl ? m_pControl->GetUnicodeLabel() : std::u16string(); }
std::u16string CMirrel::GetUnicodeShortLabel() const {
  return m_pControl ? m_pControl->GetUnicodeShortLabel() : std::u16string();
}
void CMirrel::AboutBox() {
  if (m_pControl) m_pControl->AboutBox();
}

// Only the length is checked here: 31 or 33 characters give 1, while 32 characters give 0 whatever
// they contain.
int LabelHexToText(std::string& text, std::string_view hexLabel, int characterSet) {
  (void)characterSet;  // the control's text view is the same in every character set
  constexpr size_t kDigits = 32;
  if (hexLabel.size() != kDigits) return 1;
  const labelcontrol::HexLabelCodes label = labelcontrol::ReadHexLabel(hexLabel, kDigits / 2);
  text = labelcontrol::PlainView(label.codes);
  return 0;
}

// Only the value 1 selects UCS-2; any other value, not just 0, is read as UTF-8. The constant
// result says nothing about whether the hex text was well formed.
int ExtLabelHexToText(std::string& text, std::string_view hexSegment, unsigned char ucs2) {
  CExtLabelSegment segment;
  segment.SetUcs2(ucs2 == 1);
  segment.SetHexText(hexSegment);
  text = segment.GetText();
  return 0;
}

}  // namespace vyd::figencoding
