#pragma once
// The editing dialog of FIG 0/18 announcement support (template 135): for one programme
// service of the ensemble (a 16-bit SId) its announcement support flags, kept in step
// with the list of the eleven announcement types, and the announcement clusters it
// belongs to. The service of a stored FIG cannot be changed. The coding, with the split of
// a long cluster list over several FIGs, is CAnnouncementSupportCoder's.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"
#include "figencoding/ui/dialogs/SelectorSteps.h"

namespace vyd::platform {
class ListBox;
}  // namespace vyd::platform

namespace vyd::figencoding {

class CDataLists;

inline constexpr const char* kOnly1024ClustersText = "Only 1024 Cluster Ids are allowed !";
inline constexpr int kAnnouncementTypeCount = 11;
// The announcement types; line i stands for bit i of the flags.
extern const char* const kAnnouncementTypes[kAnnouncementTypeCount];

// The type lists of the announcement dialogs (multiple selection, line i for bit i): the
// eleven lines; the flags of the selected lines; the lines of the flags' bits 0..10
// selected and every other line deselected (no notification).
void FillAnnouncementTypeList(platform::ListBox* types);
unsigned SelectedAnnouncementFlags(const platform::ListBox* types);
void SelectAnnouncementFlags(platform::ListBox* types, unsigned flags);
// The flags of the selected lines as a flags edit shows them ("%04x").
std::string SelectedAnnouncementFlagsText(const platform::ListBox* types);
// A flags edit changed: every line deselected, then, when its text is a 16-bit hex number,
// the lines of its flags selected; false when it is not (the dialog then leaves its
// controls as they are).
bool SelectAnnouncementFlagsText(platform::ListBox* types, const std::string& flagsText);

class CAnnouncementSupportDlg : public CFigDialog {
 public:
  enum : int {
    IDC_SERVICE = 1236,
    IDC_COUNTRY = 1018,
    IDC_SERVICE_REF = 1235,
    IDC_TYPES = 1019,
    IDC_ASU_FLAGS = 1015,
    IDC_CLUSTER_LIST = 1016,
    IDC_INSERT = 1000,
    IDC_DELETE = 1012,
    IDC_CLUSTER = 1316,
  };

  // The template without a view: the coding dispatcher's object that only decodes.
  CAnnouncementSupportDlg();
  explicit CAnnouncementSupportDlg(CNeloView* view);
  ~CAnnouncementSupportDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;
  // The view opens a new FIG with the service combo enabled, a stored one with it disabled.
  void AfterCreate() override;
  void EnableServiceCombo();
  void DisableServiceCombo();

  std::string m_strAsuFlags;    // edit 1015, hex 0..ffff
  std::string m_strServiceRef;  // edit 1235, hex 0..fff
  std::string m_strClusterId;   // text of combo 1316
  std::string m_strServiceId;   // 4 hex digits once decoded
  std::vector<std::string> m_szClusterIds;
  int m_nClusterCount = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  void OnOK() override;
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {IDC_CLUSTER_LIST}; }

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void SelectTypes(unsigned flags);
  void OnChangeAsuFlags();
  void OnSelchangeTypes();
  void OnInsertCluster();
  void OnDeleteCluster();
  void OnSelchangeClusterList();
  void OnSelchangeClusterCombo();
  void OnSelchangeCountry();
  void OnSelchangeService();

  CServiceControls m_service;
};

}  // namespace vyd::figencoding
