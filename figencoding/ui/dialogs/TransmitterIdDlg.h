#pragma once
// The editing dialog of FIG 0/22 transmitter identification information (template 162):
// the transmitters of one TII main identifier, either the reference point (coarse and fine
// latitude and longitude) or up to four subfields (sub identifier, time delay, latitude
// and longitude offset), with a calculator between degrees, minutes and seconds and the
// coded fields. The coding is CTransmitterIdCoder's.
#include <string>
#include <string_view>
#include <vector>

#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

inline constexpr const char* kSubIdFieldListFullText = "SubId Field List is full!";
inline constexpr const char* kSigned16TooHighText = "Warning: This value is too high for a signed 16b number!";

// A subfield entry (12 hex digits) of its four values, and the values read back.
std::string BuildSubfield(int subId, int timeDelay, unsigned latOffset, unsigned longOffset);
bool ReadSubfield(std::string_view entry, int& subId, int& timeDelay, std::string& latOffset,
                  std::string& longOffset);

class CTransmitterIdDlg : public CFigDialog {
 public:
  enum : int {
    IDC_CONTINUATION = 1245,
    IDC_MAIN_ID_CAPTION_MODE3 = 1224,
    IDC_MAIN_ID_CAPTION = 1207,
    IDC_MAIN_ID = 1208,
    IDC_SUB_IDENTIFIER = 1206,
    IDC_LAT_COARSE = 1225,
    IDC_LAT_FINE = 1230,
    IDC_LONG_COARSE = 1228,
    IDC_LONG_FINE = 1231,
    IDC_SUBFIELD_LIST = 1233,
    IDC_INSERT = 1238,
    IDC_DELETE = 1239,
    IDC_SUBID = 1244,
    IDC_TIME_DELAY = 1164,
    IDC_LAT_OFFSET = 1234,
    IDC_LONG_OFFSET = 1236,
    IDC_ROW1_TEXT = 1273,
    IDC_ROW2_TEXT = 1275,
    IDC_ROW3_TEXT = 1274,
    IDC_ROW4_TEXT = 1276,
    IDC_SELECT_MAIN = 1209,
    IDC_ROW_LATITUDE = 1211,
    IDC_ROW_THREE = 1212,
    IDC_ROW_FOUR = 1214,
    IDC_DEGREE_89 = 1220,
    IDC_DEGREE_179 = 1219,
    IDC_DEGREE_4 = 1248,
    IDC_DEGREE_10 = 1249,
    IDC_DEGREES = 1221,
    IDC_MINUTES_CAPTION = 1218,
    IDC_MINUTES = 1222,
    IDC_SECONDS_CAPTION = 1217,
    IDC_SECONDS_9 = 1250,
    IDC_SECONDS_19 = 1251,
    IDC_SECONDS = 1223,
    IDC_NEGATIVE = 1216,
    IDC_CALC_TO_CODED = 1215,
    IDC_CALC_TO_DEGREES = 1247,
    IDC_OK = 1240,
    IDC_CANCEL = 1241,
  };

  explicit CTransmitterIdDlg(CNeloView* view);
  ~CTransmitterIdDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  int m_bNewFig = 1;
  int m_bContinuation = 0;
  int m_bSubIdentifier = 0;
  std::string m_strMainId;
  std::string m_strSubfields;
  std::string m_strLatCoarse, m_strLongCoarse, m_strLatFine, m_strLongFine;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  int OkButtonId() const override { return IDC_OK; }
  int CancelButtonId() const override { return IDC_CANCEL; }
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_SUBFIELD_LIST}; }

 private:
  void MapHandlers();
  void ShowControl(int id, bool show);
  std::string Text(int id);
  void SetText(int id, const std::string& text);
  bool Checked(int id);
  void Check(int id, bool checked);
  void OnFormSwitch();
  void OnRow(int id);
  void OnInsert();
  void OnDelete();
  void OnSubfieldSelchange();
  void OnCalcToCoded();
  void OnCalcToDegrees();
};

}  // namespace vyd::figencoding
