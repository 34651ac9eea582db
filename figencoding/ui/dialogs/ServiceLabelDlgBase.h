#pragma once
// What the programme service label dialog (FIG 1/1, 16-bit SIds) and the data service
// label dialog (FIG 1/5, 32-bit SIds with their ECC) share: the other-ensemble check, the
// service and country combos, the reference edit and the label control with their
// members, the opening steps, the handlers, and the coding and decoding through the
// dialog's label coder. A new label is always an other-ensemble label; the OE flag is
// decided when the window opens and stays while it is open.
#include <QCheckBox>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/NeloDocument.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

class CServiceLabelDlgBase : public CFigDialog {
 public:
  static constexpr int IDC_OTHER_ENSEMBLE = 1269;
  static constexpr int IDC_SERVICE = 1019;
  static constexpr int IDC_COUNTRY = 1272;
  static constexpr int IDC_SERVICE_REF = 1273;
  static constexpr int IDC_LABEL = 1452;

  void ResetFields() override;

  int m_bOtherEnsemble = 0;
  std::string m_szLabel;
  int m_nCharFlags = 0;
  std::string m_strServiceId;
  ServiceSelector m_serviceSelector;
  QLineEdit* m_editServiceRef = nullptr;
  QCheckBox* m_checkOtherEnsemble = nullptr;
  platform::ComboBox* m_comboService = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  std::string m_strServiceRef;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;

 protected:
  // longSId: 0 for the dialog of 16-bit SIds, 1 for that of 32-bit ones.
  CServiceLabelDlgBase(CNeloView* view, int key, platform::DialogTemplate t, int longSId);

  // Binds the shared controls and exchanges the reference and the label.
  void DoDataExchange(platform::DataExchange& dx) override;

  // The opening steps, which the dialogs run in their InitFigDialog: the controls and the
  // selector of service, country and reference (a dialog adds its own controls to the
  // selector after it) ...
  void BuildSelector();
  // ... the service of the label (LabelDialogSupport.h) ...
  void SelectService();
  // ... and the OE flag and the label control's character set and short-label mask.
  void ShowFlagAndLabel();

  void OnSelchangeCountry();
  void OnChangeServiceRef() { OnSelchangeCountry(); }
  void OnSelchangeService();
  void OnOtherEnsemble();

  // EncodeFig with the dialog's coder on its values, the fields of its own (the ECC)
  // already set: the OE flag from the check, the country, reference, label and mask; after
  // the storing the new item becomes the dialog's and its read-back values its members.
  template <class Coder, class Values>
  CFigList* EncodeLabel(Values& v) {
    INeloDocument* doc = Document();
    Coder coder(doc ? &doc->CodingContext() : nullptr);
    v.m_pItem = m_pItem;
    m_bOtherEnsemble = m_checkOtherEnsemble && m_checkOtherEnsemble->isChecked() ? 1 : 0;
    v.m_bOtherEnsemble = m_bOtherEnsemble != 0;
    v.m_strCountryCombo = m_comboCountry ? m_comboCountry->GetWindowText() : std::string();
    v.m_strServiceRef = m_strServiceRef;
    v.m_strLabelHex = m_strLabelHex;
    v.m_nSelectedChars = m_ctlLabel ? static_cast<uint32_t>(m_ctlLabel->GetSelctedChars()) : 0u;
    CFigList* list = coder.Encode(v);
    if (!list) return nullptr;
    m_strServiceRef = v.m_strServiceRef;
    m_szLabel = v.m_szLabel;
    if (v.m_pItem && v.m_pItem != m_pItem) {
      m_pItem = v.m_pItem;
      m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
      m_strServiceId = v.m_strServiceId;
      m_strLabelHex = v.m_strLabelHex;
      m_nCharFlags = static_cast<int>(v.m_nCharFlags);
    }
    return list;
  }
  // DecodeFig with the dialog's coder: 1 when the item does not read, else 0 with the OE
  // flag, SId, label and flag field in the members (and all values in v).
  template <class Coder, class Values>
  int DecodeLabel(Values& v) {
    if (Coder(nullptr).Decode(m_pItem, v) != 0) return 1;
    m_bOtherEnsemble = v.m_bOtherEnsemble ? 1 : 0;
    m_strServiceId = v.m_strServiceId;
    m_strLabelHex = v.m_strLabelHex;
    m_szLabel = v.m_szLabel;
    m_nCharFlags = static_cast<int>(v.m_nCharFlags);
    return 0;
  }

  CDialogPorts m_ports;

 private:
  int m_nLongSId;
};

}  // namespace vyd::figencoding
