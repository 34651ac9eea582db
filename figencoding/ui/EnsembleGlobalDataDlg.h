#pragma once
// The Ensemble Global Data dialog (template 189, "Ensemble Global Data"): a modeless
// window of the view that lists, read-only, the FIGs the ensemble provider keeps for the
// whole ensemble with the service provider's profile, one line per "FIGFILE REC" record:
// "%01d/%02d\t%s\t%s" (FIG type, extension, a short decoded parameter, the record's hex
// text). Parameters: FIG 0/9 "ECC= %02x, Int.Tab.= %d", FIG 0/11 and 1/3 "RegId=
// %02x/%02x", FIG 1/2 "PTy= %02d/%03d" or "PTy= %02d"; the other FIGs none. FIG 2
// records show the extension h & 7; records of other types show only their type.
#include <string>
#include <string_view>

#include "figencoding/ui/ToolDialog.h"
#include "figencoding/ui/ToolWindows.h"

namespace vyd::platform {
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

inline constexpr int IDD_ENSEMBLE_GLOBAL_DATA = 189;
inline constexpr int IDC_EGD_LIST = 1456;
inline constexpr int kEgdTabStop1 = 35;
inline constexpr int kEgdTabStop2 = 115;
inline constexpr const char* kNoEgdText = "No Ensemble Global Data available!";
inline constexpr const char* kEgdNoFigsText = "Ensemble Global Data contains no FIGs!";

// The list line of one record (its hex text, trimmed); nothing when its first four
// characters do not read as hex.
bool EgdRecordLine(std::string_view record, std::string& line);

class CEnsembleGlobalDataDlg : public CToolDialog, public IToolWindow {
 public:
  explicit CEnsembleGlobalDataDlg(CNeloView* view);
  ~CEnsembleGlobalDataDlg() override;

  bool HasWindow() const override { return HasToolWindow(); }
  void CreateWindow() override { CreateToolWindow(); }
  void DestroyWindow() override { DestroyToolWindow(); }
  void BringToForeground() override { BringToolWindowToForeground(); }

  // Fills the list box from an EGD text: false for an empty text, a record without its
  // ";" or without a readable header (the lines before it stay); true otherwise (also
  // for a text without records).
  bool ListRecords(std::string_view text);

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  platform::ListBox* m_list = nullptr;
};

}  // namespace vyd::figencoding
