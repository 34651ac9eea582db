/*
 * Extends the component label dialog with a combo for the application type and hands the coding to
 * CXpadLabelCoder. The type travels through m_nXpadAppType: decoding sets it from the stored item,
 * InitFigDialog selects it in the combo, and EncodeFig reads the combo and keeps what the coder
 * returns. A type decoded after InitFigDialog would not show, since nothing else here sets the
 * selection.
 */
#include "figencoding/ui/dialogs/XpadLabelDlg.h"

#include <QFontMetrics>

#include <algorithm>

#include "common/Format.h"
#include "figencoding/model/coders/LabelCoders.h"
#include "figencoding/ui/NeloDocument.h"

namespace vyd::figencoding {

CXpadLabelDlg::CXpadLabelDlg(CNeloView* view)
    : CComponentLabelDlg(view, 106,
                         platform::DialogTemplate{kTemplate, "Nelo: X-PAD User Application Label [1/6]", 286, 253}) {
  ResetFields();
  // Stands after ResetFields so that the base class's reset cannot overrule it.
  m_bComponentLabel = 0;
  m_nXpadAppType = 0;
}

void CXpadLabelDlg::ResetFields() {
  CComponentLabelDlg::ResetFields();
  m_nXpadAppType = 0;
}

void CXpadLabelDlg::CreateExtraControls(platform::DialogBuilder& b) {
  b.Text("X-PAD Application Type :", 52, 135, 81, 12);
  auto* combo = new platform::CItemDataComboBox(b.Dialog(), platform::CBS_DROPDOWNLIST);
  constexpr int kListHeight = 328;  // the dropped list's, as in the resource
  b.Control(combo, IDC_APP_TYPE, 155, 135, 85, kListHeight, platform::WS_TABSTOP);
  // the box itself is one line high
  const int boxHeight = combo->sizeHint().height();
  combo->setGeometry(combo->x(), combo->y(), combo->width(), boxHeight);
  const int lineHeight = std::max(1, QFontMetrics(combo->font()).height() + 2);
  // Turns the height left below the box into whole lines: with 530 pixels in all, a box of 20 and
  // lines of 17, 510 / 17 gives 30.
  combo->setMaxVisibleItems(std::max(1, (b.Units().Y(kListHeight) - boxHeight) / lineHeight));
  // Qt emits activated for a user's choice alone, so SelectByData in InitFigDialog sends no
  // command.
  QObject::connect(combo, &QComboBox::activated, combo, [this] { SendCommand(IDC_APP_TYPE, platform::CBN_SELCHANGE); });
}

void CXpadLabelDlg::DoDataExchange(platform::DataExchange& dx) {
  CComponentLabelDlg::DoDataExchange(dx);
  platform::DDX_Control(dx, IDC_APP_TYPE, m_comboXpadAppType);
}

void CXpadLabelDlg::InitFigDialog() {
  CComponentLabelDlg::InitFigDialog();
  m_comboXpadAppType = GetDlgItemAs<platform::CItemDataComboBox>(IDC_APP_TYPE);
  if (!m_comboXpadAppType) return;
  // the application types of X-PAD: the dynamic label, the MOT, and the others by number
  m_comboXpadAppType->ResetContent();
  m_comboXpadAppType->AddItem("Dynamic Label", 2);
  for (int type = 4; type <= 11; ++type) m_comboXpadAppType->AddItem(Format("App. type %d", type).c_str(), type);
  m_comboXpadAppType->AddItem("MOT", 12);
  m_comboXpadAppType->AddItem("MOT (CA)", 14);
  for (int type = 16; type <= 30; ++type) m_comboXpadAppType->AddItem(Format("App. type %d", type).c_str(), type);
  m_comboXpadAppType->SelectByData(m_nXpadAppType);
}

// Without a combo or a selection the coder gets -1. If it refuses, null is returned and none of
// its values reach the members.
CFigList* CXpadLabelDlg::EncodeFig() {
  INeloDocument* doc = Document();
  CXpadLabelCoder coder(doc ? &doc->CodingContext() : nullptr);
  CXpadLabelValues v;
  FillValues(v);
  // the item data of the selected type, 0 without a selection
  v.m_nXpadTypeSelection =
      m_comboXpadAppType && m_comboXpadAppType->GetCurSel() >= 0 ? static_cast<int>(m_comboXpadAppType->GetSelectedData())
                                                                 : -1;
  CFigList* list = coder.Encode(v);
  if (!list) return nullptr;
  m_strSCIdSEdit = v.m_strSCIdSEdit;
  TakeValues(v);
  m_nXpadAppType = static_cast<unsigned char>(v.m_nXpadAppType);
  return list;
}

int CXpadLabelDlg::DecodeFig() {
  // Decoding works from the item alone, so no coding context is passed.
  CXpadLabelCoder coder(nullptr);
  CXpadLabelValues v;
  if (coder.Decode(m_pItem, v) != 0) return 1;
  TakeValues(v);
  m_nXpadAppType = static_cast<unsigned char>(v.m_nXpadAppType);
  return 0;
}

}  // namespace vyd::figencoding
