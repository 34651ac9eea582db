#pragma once
// The editing dialog of FIG 0/11 region definition (template 161): one region (upper and
// lower part of its id, the G/E flag) and its area, either a list of transmitter groups
// (a TII main id with its sub ids per group) or a spherical rectangle, with a calculator
// between degrees, minutes and seconds and the coded coordinates. The coding is
// CRegionDefinitionCoder's.
#include <memory>
#include <string>

#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CRegionList;

inline constexpr const char* kSubIdListEmptyText = "SubId List is empty !";

// The transmitter group entry of a main id and its sub ids (hex: main id byte, count
// byte, the sub ids packed 5 bits each), and the sub ids read back from one.
std::string BuildTransmitterGroup(int mainId, const std::vector<int>& subIds);
bool ReadTransmitterGroup(std::string_view entry, int& mainId, std::vector<int>& subIds);

class CRegionDefinitionDlg : public CFigDialog {
 public:
  enum : int {
    IDC_CONTINUATION = 1150,
    IDC_AREA_KIND = 1205,
    IDC_GE_FLAG = 1316,
    IDC_REGION = 1206,
    IDC_REGION_UPPER = 1151,
    IDC_REGION_LOWER = 1152,
    IDC_GROUP_BOX = 1156,
    IDC_GROUP_LIST = 1157,
    IDC_GROUP_INSERT = 1158,
    IDC_GROUP_DELETE = 1159,
    IDC_MAIN_ID_CAPTION_MODE3 = 1190,
    IDC_MAIN_ID_CAPTION = 1191,
    IDC_MAIN_ID = 1164,
    IDC_SUBID_BOX = 1165,
    IDC_SUBID_LIST = 1162,
    IDC_SUBID_CAPTION = 1189,
    IDC_SUBID = 1163,
    IDC_SUBID_INSERT = 1166,
    IDC_SUBID_DELETE = 1167,
    IDC_CODED_BOX = 1326,
    IDC_LAT_COARSE = 1168,
    IDC_LAT_EXTENT = 1169,
    IDC_LONG_COARSE = 1171,
    IDC_LONG_EXTENT = 1170,
    IDC_LAT_COARSE_TEXT = 1194,
    IDC_LAT_EXTENT_TEXT = 1195,
    IDC_LONG_COARSE_TEXT = 1196,
    IDC_LONG_EXTENT_TEXT = 1197,
    IDC_CALC_BOX = 1172,
    IDC_SELECT_CAPTION = 1188,
    IDC_ROW_LAT_COARSE = 1177,
    IDC_ROW_LAT_EXTENT = 3,
    IDC_ROW_LONG_COARSE = 1182,
    IDC_ROW_LONG_EXTENT = 1183,
    IDC_DEGREE_89 = 1178,
    IDC_DEGREE_10 = 1192,
    IDC_DEGREE_179 = 1181,
    IDC_DEGREE_21 = 1193,
    IDC_DEGREES = 1174,
    IDC_MINUTES_CAPTION = 1179,
    IDC_MINUTES = 1175,
    IDC_SECONDS_CAPTION = 1180,
    IDC_SECONDS = 1176,
    IDC_NEGATIVE = 1173,
    IDC_CALC_TO_CODED = 1000,
    IDC_CALC_TO_DEGREES = 1001,
    IDC_OK = 1160,
    IDC_CANCEL = 1161,
  };

  CRegionDefinitionDlg();
  explicit CRegionDefinitionDlg(CNeloView* view);
  ~CRegionDefinitionDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bNewFig = 1;
  int m_nAreaKind = 0;
  std::string m_strLatCoarse, m_strLongCoarse, m_strLatExtent, m_strLongExtent;
  std::string m_strTiiList;
  int m_bContinuation = 0;
  std::string m_strRegionLower;
  std::string m_strRegionUpper;
  int m_nGeFlag = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_GROUP_LIST, IDC_SUBID_LIST}; }

 private:
  void MapHandlers();
  const CRegionList* Regions() const;
  int MainIdLimit() const;
  void ShowControl(int id, bool show);
  std::string Text(int id) const;
  void SetText(int id, const std::string& text);
  int SelectedRow() const;  // 0 latitude coarse, 1 latitude extent, 2 longitude coarse, 3 longitude extent
  void OnAreaKind();
  void OnRow(int row);
  void OnSubIdInsert();
  void OnSubIdDelete();
  void OnSubIdSelchange();
  void OnGroupInsert();
  void OnGroupDelete();
  void OnGroupSelchange();
  void OnRegionSelchange();
  void OnRegionPartChange();
  void OnCalcToCoded();
  void OnCalcToDegrees();

  std::unique_ptr<CComboPort> m_regionPort;
};

}  // namespace vyd::figencoding
