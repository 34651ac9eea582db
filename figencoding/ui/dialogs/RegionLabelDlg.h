#pragma once
// The region label dialog, FIG 1/3 (template 163, "Nelo: Region Label [1/3]"): the lower
// part of a region id, a 16-character label and its short-label mask. Each region has at
// most one FIG 1/3 in the Ensemble Info library: choosing a region loads its stored label,
// and coding replaces it. OK and Cancel have ids of their own (1192, 1193). The coding is
// CRegionLabelCoder's.
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

class CRegionLabelDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 163;
  static constexpr int IDC_REGION_CAPTION = 1455;
  static constexpr int IDC_REGION = 1255;
  static constexpr int IDC_LOWER_PART = 1157;
  static constexpr int IDC_LABEL = 1452;
  static constexpr int IDC_OK = 1192;
  static constexpr int IDC_CANCEL = 1193;

  explicit CRegionLabelDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  // The stored FIG 1/3 of the region's lower part in the Ensemble Info library, or null.
  CFigItem* FindRegionLabelItem(int lowerPart) const;
  // Label text, label hex and character flags of a FIG 1/3 item; false for an item of
  // another key.
  bool DecodeRegionLabelItem(const CFigItem* item, std::string& label, std::string& hex, int& flags) const;

  std::string m_szLabel;
  int m_nCharFlags = 0;
  std::string m_strRegionId;
  RegionSelector m_regionSelector;
  QLineEdit* m_editLowerPart = nullptr;
  QLabel* m_staticRegion = nullptr;
  platform::ComboBox* m_comboRegion = nullptr;
  std::string m_strLowerPart;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }

  void OnOk() { OnOK(); }
  void OnCancelButton() { OnCancel(); }
  void OnSelchangeRegion();
  void OnChangeLowerPart();

 private:
  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
