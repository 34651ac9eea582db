#pragma once
// The editing dialog of FIG 0/19 announcement switching (template 140): for one
// announcement cluster its switching flags, kept in step with the types the service-
// provider profile allows for the cluster, the sub-channel of the announcement, the New
// flag and an optional region; in a conditional FIG file also the external trigger or the
// condition number. The coding is CAnnouncementSwitchingCoder's.
#include <memory>
#include <string>
#include <vector>

#include "figencoding/model/LookupCombos.h"
#include "figencoding/ui/ControlPorts.h"
#include "figencoding/ui/FigDialog.h"

namespace vyd::figencoding {

class CDataLists;

inline constexpr const char* kNoSubChannelLine = "(no Subch)";

class CAnnouncementSwitchingDlg : public CFigDialog {
 public:
  enum : int {
    IDC_TRIGGER_GROUP = 1377,
    IDC_EXTERNAL_TRIGGER = 1370,
    IDC_CONDITION_CAPTION = 1372,
    IDC_CONDITION = 1371,
    IDC_CLUSTER = 1316,
    IDC_SUBCHANNEL = 1028,
    IDC_NEW_FLAG = 1029,
    IDC_TYPES = 1019,
    IDC_ASW_FLAGS = 1015,
    IDC_REGION_PRESENT = 1033,
    IDC_REGION_GROUP = 1261,
    IDC_REGION_CAPTION = 1257,
    IDC_REGION = 1259,
    IDC_REGION_LOWER_CAPTION = 1258,
    IDC_REGION_LOWER = 1260,
  };

  CAnnouncementSwitchingDlg();
  explicit CAnnouncementSwitchingDlg(CNeloView* view);
  ~CAnnouncementSwitchingDlg() override;

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  // Appends a type line carrying its bit; empties the list and adds the types of a mask in
  // bit order; selects the lines whose bit is in the flags (never deselects).
  void AddType(const char* text, unsigned bit);
  void FillTypes(unsigned mask);
  void SelectTypes(unsigned flags);

  int m_bTriggerAllowed = 0;
  std::string m_strSubChId;
  std::string m_strClusterId;
  int m_bNewFlag = 0;
  std::string m_strRegionId;
  int m_bRegionPresent = 0;
  std::string m_strAswFlags;
  std::string m_strCondition;
  int m_bExternalTrigger = 0;
  std::string m_strRegionLower;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void MapHandlers();
  const CDataLists* Lists() const;
  void ShowRegionControls(bool show);
  void OnSelchangeTypes();
  void OnRegionPresent();
  void OnChangeAswFlags();
  void OnSelchangeRegion();
  void OnExternalTrigger();
  void OnSelchangeClusterCombo();

  std::unique_ptr<CComboPort> m_regionPort;
  std::unique_ptr<CControlPort> m_lowerPort;
  RegionSelector m_regionSelector;
};

}  // namespace vyd::figencoding
