#pragma once
// The programme type downloading dialog, FIG 1/2 (template 184, "Nelo: Programme Type
// Downloading (1/2)"): the label of a coarse code (32 to 63) or of a fine code (0 to 255)
// under a coarse code (0 to 63), the language it is meant for, optionally an ECC and a
// country id, and a 16-character label with its short-label mask. The coding is
// CPtyDownloadCoder's. The two language lists are also the service component language
// dialog's (FIG 0/5).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <string>

#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/LabelDialogSupport.h"

namespace vyd::figencoding {

// The European languages: line i is language code i (0x00 to 0x2B).
inline constexpr int kEuropeanLanguageCount = 44;
extern const char* const kEuropeanLanguages[kEuropeanLanguageCount];
// The other languages: line i is code 0x7F - i for lines 0 to 58 (0x7F down to 0x45),
// line 59 is code 0x40.
inline constexpr int kOtherLanguageCount = 60;
extern const char* const kOtherLanguages[kOtherLanguageCount];
// The language code of a line of the other list, and the line of a code (-1: none).
int OtherLanguageCode(int line);
int OtherLanguageLine(int code);

class CPtyDownloadDlg : public CFigDialog {
 public:
  static constexpr int kTemplate = 184;
  static constexpr int IDC_CODE_KIND = 1316;
  static constexpr int IDC_COARSE_HIGH_CAPTION = 1439;
  static constexpr int IDC_COARSE_ALL_CAPTION = 1440;
  static constexpr int IDC_COARSE_CODE = 1441;
  static constexpr int IDC_FINE_CODE_CAPTION = 1442;
  static constexpr int IDC_FINE_CODE = 1001;
  static constexpr int IDC_EUROPEAN = 1443;
  static constexpr int IDC_EUROPEAN_CAPTION = 1444;
  static constexpr int IDC_OTHER_CAPTION = 1445;
  static constexpr int IDC_EUROPEAN_LANGUAGE = 1006;
  static constexpr int IDC_OTHER_LANGUAGE = 1007;
  static constexpr int IDC_LANGUAGE_CODE = 1233;
  static constexpr int IDC_LABEL = 1438;
  static constexpr int IDC_ECC_PRESENT = 1446;
  static constexpr int IDC_ECC_CAPTION = 1447;
  static constexpr int IDC_ECC = 1448;
  static constexpr int IDC_COUNTRY_CAPTION = 1449;
  static constexpr int IDC_COUNTRY = 1450;

  explicit CPtyDownloadDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  QLineEdit* m_editFineCode = nullptr;
  QLabel* m_staticCoarseCodeHigh = nullptr;
  QLabel* m_staticCoarseCodeAll = nullptr;
  QLabel* m_staticCountry = nullptr;
  platform::ComboBox* m_comboCountry = nullptr;
  QLabel* m_staticEcc = nullptr;
  platform::ComboBox* m_comboEcc = nullptr;
  platform::ComboBox* m_comboOtherLanguage = nullptr;
  platform::ComboBox* m_comboEuropeanLanguage = nullptr;
  QLabel* m_staticOther = nullptr;
  QLabel* m_staticEuropean = nullptr;
  QLabel* m_staticFineCode = nullptr;
  platform::ComboBox* m_comboCoarseCode = nullptr;
  platform::ComboBox* m_comboCodeKind = nullptr;
  CMirrel* m_ctlLabel = nullptr;
  std::string m_strLabelHex = kBlankLabelHex;
  std::string m_strFineCode;
  int m_bEuropean = 1;
  std::string m_strLanguageCode;
  int m_bEccPresent = 0;
  std::string m_strEcc;
  std::string m_strCoarseCode;
  int m_bFineCode = 0;
  int m_nCode = -1;
  int m_nLanguage = 8;
  int m_nEcc = -1;
  int m_nCountryId = -1;
  int m_nCharFlags = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

  void OnEuropeanLanguage();
  void OnSelchangeEuropeanLanguage();
  void OnSelchangeOtherLanguage();
  void OnChangeLanguageCode();
  void OnEccPresent();
  void OnSelchangeEcc();
  void OnSelchangeCodeKind();

 private:
  void ShowLanguageList(bool european);
  void ShowEccControls(bool shown);
  void ShowCodeKind(bool fine);

  CDialogPorts m_ports;
};

}  // namespace vyd::figencoding
