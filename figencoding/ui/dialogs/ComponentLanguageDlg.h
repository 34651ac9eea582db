#pragma once
// The editing dialog of FIG 0/5, service component language (template 167): one
// component, named by its sub-channel (stream mode), FIDC id or SCId (packet mode), and
// its language, chosen from the European or the other language list or typed as a code;
// the dialog switches between the lists by the code. The coding is CComponentLanguageCoder's.
#include <string>

#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class CComponentLanguageDlg : public CInfoFigDialog {
 public:
  explicit CComponentLanguageDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  // Empties the id combo and fills it for the kind (1 stream, 2 packet, 3 FIDC).
  void FillIdCombo(int kind);

  int m_nKind = 1;
  int m_nId = -1;
  int m_bEuropean = 1;
  std::string m_strLanguageCode;

 protected:
  int OkButtonId() const override { return 1266; }
  int CancelButtonId() const override { return 1265; }
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void ShowKindCaption(int kind);
  void OnKind(int kind);
  void OnEuropeanLanguage();
  void OnSelchangeEuropeanLanguage();
  void OnSelchangeOtherLanguage();
  void OnChangeLanguageCode();
};

}  // namespace vyd::figencoding
