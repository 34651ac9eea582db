#pragma once
// The editing dialog of FIG 0/13, user application information (template 181): for one
// service component (SId of a programme or data service and SCIdS) a list of user
// applications, each an 11-bit application type with up to 23 bytes of data; for X-PAD
// applications of programme services the data begin with the X-PAD header. The list lines
// are the working copy; m_apps holds the coded entries (entry i belongs to line i) and is
// rebuilt from the lines before the coding, which is CUserApplicationCoder's. A stored
// FIG keeps its key: the view disables the data-service box and the component combo.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class CGroupCheckBox;

inline constexpr const char* kOnlyApplicationsText = "Only %d Applications can be defined for one Service Component!";
inline constexpr const char* kInvalidAppTypeText = "Invalid Application Type";
inline constexpr const char* kCaOrgIllegalText = "Condidional Access Org. contains illegal characters!";
inline constexpr const char* kEvenAppDataText = "You have to specify even number of hex chars for Application data!";
inline constexpr const char* kAppDataIllegalText = "Application data contains illegal characters!";
inline constexpr const char* kAppDataTooLongText = "Length of Application data to high!";
inline constexpr const char* kAppTypeExistsText =
    "There exists already an Application with same Application Type for this Service Component!";

class CUserApplicationDlg : public CInfoFigDialog {
 public:
  static constexpr int kMaxApps = 64;

  explicit CUserApplicationDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  void AfterCreate() override;
  void EnableKeyControls();
  void DisableKeyControls();

  // "%03x / %s": the type and its name from the type list, else "Rfd" (6..0x3ff),
  // "prop. user apps." (0x400..0x7ff) or nothing.
  std::string FormatAppTypeText(int type) const;
  // The entry of a list line ("%04x" of type x 32 + data bytes, then the data); empty
  // when the line has no data part or its data exceed 46 digits.
  std::string ApplicationLineToEntry(const std::string& line) const;
  // The list line of an entry; empty for an entry longer than 50 characters.
  std::string ApplicationEntryToLine(const std::string& entry) const;

  std::string m_strAppType, m_strAppData, m_strServiceRef;
  int m_bDataService = 0;
  std::string m_strEcc;
  int m_bCaFlag = 0, m_bCaOrgFlag = 0, m_bDgFlag = 0;
  std::string m_strCaOrg;
  std::string m_strServiceId, m_strSCIdS;
  std::array<std::string, kMaxApps> m_apps;
  int m_nApps = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void OnOK() override;
  std::vector<QWidget*> ServerModeAllowed() override { return {GetDlgItem(1387)}; }
  std::vector<int> ServerModeReturnLists() override { return {1387}; }

 private:
  void OnInsert();
  void OnSelchangeAppList();
  void OnDelete();
  void OnDataService();
  void OnSelchangeAppType();
  void OnSelchangeComponent();
  void SetXpad(bool on);
  void ShowDataLimit();
  int TypeOfLine(const std::string& line) const;
  int SelectTypeLine(int type);

  CGroupCheckBox* m_checkXpadData = nullptr;
  std::unique_ptr<CComboPort> m_serviceCombo, m_eccCombo, m_countryCombo, m_componentCombo;
  std::unique_ptr<CControlPort> m_eccCaption, m_referenceEdit, m_caption16, m_caption32, m_componentCaption;
  std::unique_ptr<CCheckPort> m_longSIdCheck;
  ServiceSelector m_serviceSelector;
  ComponentSelector m_componentSelector;
};

}  // namespace vyd::figencoding
