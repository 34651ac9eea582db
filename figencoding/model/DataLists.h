#pragma once
// The document's container of id and label lists, from which the FIG dialogs fill their
// combos and which the FIG checker consults:
//
//  1 sub-channels of the configuration          "SUBCHAN DEF" lines
//  2 services of the configuration              "SERVICE DEF" lines
//  3 local default services                     [LocalDefault] "Service%02d"
//  4 other-ensemble default services            [LocalDefault] "OE_Service%02d"
//  5 service components of the configuration    "SERVICE DEF" lines
//  6 other-ensemble default components          [LocalDefault] "OE_ServComp%02d"
//  7 region labels                              the profile's ensemble global data, FIGs
//  8 linkage sets                               the profile
//  9 local RDS PI codes                         [LocalDefault] "RDSPI%02d"
// 10 other-ensemble RDS PI codes                [LocalDefault] "OE_RDSPI%02d"
// 11 clusters the profile allows                the profile
// 12 local default clusters                     [LocalDefault] "Cluster%02d"
// 13 other-ensemble ensemble ids                [LocalDefault] "OE_Ensemble%02d"
// 14 local dummy ids                            [LocalDefault] "Dummy%02d"
// 15 other-ensemble dummy ids                   [LocalDefault] "OE_Dummy%02d"
// 16 user application types                     [LocalDefault] "AppId%02d"
// 17 MCI components                             "CMPNENT DEF" lines
// 18 programme type labels                      the profile's ensemble global data
// 19 service user groups                        [LocalDefault] "SUG%02d"
//
// and the MCI byte rate, the bytes per second that the configuration's own FIGs (the MCI
// FIGs) take in the FIC, estimated from the configuration text.
//
// The configuration text is the import file's [MCI] section: a CONFDEF block of STI-C
// configuration lines. Both readers take it line by line, whole lines, skipping empty
// ones; they start at the first line holding "CONFDEF DEF" and stop at the first line
// holding "CONFDEF END" (or the end of the text). A line counts as a "SUBCHAN DEF",
// "SERVICE DEF" or "CMPNENT DEF" line, tested in this order, when it holds the keyword
// anywhere. Neither reader empties anything: entries and byte rate add up until the next
// Reset.
//
// The lookups of the dialogs' combos (fill, select, read) are declared below with their
// selectors in LookupCombos.h; they take their INI tables ([ECCs], [ECC_%02X],
// [IntTables], [IntTable_%02X]) from the settings file that LoadFromIni was given.
#include <filesystem>
#include <string>
#include <string_view>

#include "figencoding/model/AppIdList.h"
#include "figencoding/model/ClusterList.h"
#include "figencoding/model/ComponentLabelList.h"
#include "figencoding/model/ComponentList.h"
#include "figencoding/model/DummyIdList.h"
#include "figencoding/model/EnsembleIdList.h"
#include "figencoding/model/LinkageSetList.h"
#include "figencoding/model/LookupCombos.h"
#include "figencoding/model/PtyLabelList.h"
#include "figencoding/model/RdsPiList.h"
#include "figencoding/model/RegionLabelList.h"
#include "figencoding/model/ServiceLabelList.h"
#include "figencoding/model/SubChannelList.h"
#include "figencoding/model/SugList.h"

namespace vyd::figencoding {

// Flags of FillServiceCombo.
inline constexpr int kServiceTyped = 0x01;
inline constexpr int kServiceConf16 = 0x02;
inline constexpr int kServiceConf32 = 0x04;
inline constexpr int kServiceLocal16 = 0x08;
inline constexpr int kServiceLocal32 = 0x10;
inline constexpr int kServiceOe16 = 0x20;
inline constexpr int kServiceOe32 = 0x40;
// Flags of FillComponentCombo.
inline constexpr int kComponentFreeInput = 0x01;
inline constexpr int kComponentConf16 = 0x02;
inline constexpr int kComponentConf32 = 0x04;
inline constexpr int kComponentOe16 = 0x08;
inline constexpr int kComponentOe32 = 0x10;
// Flags of FillRdsPiCombo.
inline constexpr int kRdsPiLocal = 0x01;
inline constexpr int kRdsPiOe = 0x02;
// Flags of FillRegionCombo.
inline constexpr int kRegionEditable = 0x01;
inline constexpr int kRegionLabels = 0x02;
inline constexpr int kRegionNoBlank = 0x04;
inline constexpr int kRegionUpperZero = 0x08;

class CDataLists {
 public:
  CDataLists() { Reset(); }
  ~CDataLists() { Reset(); }
  CDataLists(const CDataLists&) = delete;
  CDataLists& operator=(const CDataLists&) = delete;

  // Empties every list, sets the MCI byte rate to 0 and forgets the settings path.
  void Reset();
  // The same, under the name the document uses on its way out.
  void Clear() { Reset(); }
  // Reset, keeps the path, then loads from [LocalDefault] of that file: lists 3, 4, 6, 9,
  // 10, 12, 13, 14, 15, 16, 19 in this order.
  void LoadFromIni(const std::filesystem::path& settingsPath);
  // Fills lists 1, 2, 5 and 17 from a configuration text: "SUBCHAN DEF" lines to list 1,
  // "SERVICE DEF" lines to lists 2 and 5, "CMPNENT DEF" lines to list 17. 0; 1 when the
  // text could not be taken for want of memory.
  int TakeConfDef(std::string_view text);
  // Adds the FIC byte rate of the configuration text's MCI FIGs to the stored one. A FIG 0
  // extension e with repetition period p (GetRepeatRate) contributes n x 1000 / p bytes
  // per second for n bytes. 0; 1 for a malformed line (what was added before it stays),
  // or for a component pair left without its first word that no later line put right.
  int ParseConfDef(std::string_view text);
  double GetMciByteRate() const { return m_dMciByteRate; }
  const std::filesystem::path& GetSettingsPath() const { return m_settingsPath; }

  // The lists, by number (see above).
  CSubChannelList& ConfSubChannels() { return m_confSubChannels; }    // 1
  CServiceLabelList& ConfServices() { return m_confServices; }        // 2
  CServiceLabelList& LocalServices() { return m_localServices; }      // 3
  CServiceLabelList& OeServices() { return m_oeServices; }            // 4
  CComponentLabelList& ConfComponents() { return m_confComponents; }  // 5
  CComponentLabelList& OeComponents() { return m_oeComponents; }      // 6
  CRegionLabelList& RegionLabels() { return m_regionLabels; }         // 7
  CLinkageSetList& LinkageSets() { return m_linkageSets; }            // 8
  CRdsPiList& LocalRdsPis() { return m_localRdsPis; }                 // 9
  CRdsPiList& OeRdsPis() { return m_oeRdsPis; }                       // 10
  CClusterList& ProfileClusters() { return m_profileClusters; }       // 11
  CClusterList& LocalClusters() { return m_localClusters; }           // 12
  CEnsembleIdList& OeEnsembles() { return m_oeEnsembles; }            // 13
  CDummyIdList& LocalDummyIds() { return m_localDummyIds; }           // 14
  CDummyIdList& OeDummyIds() { return m_oeDummyIds; }                 // 15
  CAppIdList& AppIds() { return m_appIds; }                           // 16
  CComponentList& MciComponents() { return m_mciComponents; }         // 17
  CPtyLabelList& PtyLabels() { return m_ptyLabels; }                  // 18
  CSugList& Sugs() { return m_sugs; }                                 // 19
  const CSubChannelList& ConfSubChannels() const { return m_confSubChannels; }
  const CServiceLabelList& ConfServices() const { return m_confServices; }
  const CServiceLabelList& LocalServices() const { return m_localServices; }
  const CServiceLabelList& OeServices() const { return m_oeServices; }
  const CComponentLabelList& ConfComponents() const { return m_confComponents; }
  const CComponentLabelList& OeComponents() const { return m_oeComponents; }
  const CRegionLabelList& RegionLabels() const { return m_regionLabels; }
  const CLinkageSetList& LinkageSets() const { return m_linkageSets; }
  const CRdsPiList& LocalRdsPis() const { return m_localRdsPis; }
  const CRdsPiList& OeRdsPis() const { return m_oeRdsPis; }
  const CClusterList& ProfileClusters() const { return m_profileClusters; }
  const CClusterList& LocalClusters() const { return m_localClusters; }
  const CEnsembleIdList& OeEnsembles() const { return m_oeEnsembles; }
  const CDummyIdList& LocalDummyIds() const { return m_localDummyIds; }
  const CDummyIdList& OeDummyIds() const { return m_oeDummyIds; }
  const CAppIdList& AppIds() const { return m_appIds; }
  const CComponentList& MciComponents() const { return m_mciComponents; }
  const CPtyLabelList& PtyLabels() const { return m_ptyLabels; }
  const CSugList& Sugs() const { return m_sugs; }

  // --- Services and countries ---------------------------------------------------------
  // Empties the service combo, adds "(Service not defined)" and the services the flags
  // name for the SId width (kServiceConf*: list 2 in parentheses, kServiceLocal*: list 3
  // in angle brackets, both only when otherEnsemble is 0; kServiceOe*: list 4 in angle
  // brackets, only when it is not), selects line 0, enables the typing controls with
  // kServiceTyped, shows the ECC controls and the 32-bit caption for 32-bit SIds (else
  // the 16-bit caption), fills ECC and country combos for the default ECC and empties the
  // reference text.
  int FillServiceCombo(int flags, int longSId, int otherEnsemble, const ServiceSelector* selector) const;
  // Selects the last line of the SId whose bracket is "(" (configuration non-zero) or "<"
  // (0), line 0 when none; then ECC, country and reference of the SId.
  int SelectService(unsigned long sid, int longSId, int configuration, const ServiceSelector* selector) const;
  // The SId read from the text ("%lx"; 32-bit when above 0xFFFF), the bracket after the
  // text's first blank, then SelectService.
  int SelectServiceText(std::string_view text, const ServiceSelector* selector) const;
  // Selects the last line of the SId whatever its bracket; ECC (32-bit), country and
  // reference as SelectService; captions and check box stay.
  int SelectServiceEcc(unsigned long sid, const ServiceSelector* selector) const;
  // The SId of the controls: width from the check box (else the ECC combo's visibility),
  // ECC text, selected country line, reference text; configuration from the selected
  // service line's bracket. 1 without a selected country line, or (sid and longSId
  // written) without a selected service line.
  int ReadServiceId(const ServiceSelector* selector, unsigned long& sid, int& longSId,
                    int& configuration) const;
  // Fills the ECC combo from [ECCs] "ecc%02d" and sets the ECC text to the ECC ("%02X"), or
  // for -1 to "default_ecc" (emptied, result -1, when there is none); the ECC the text
  // reads as, or -1. No line is selected.
  int FillEccCombo(IComboPort* eccCombo, std::string* eccText, int ecc) const;
  // Fills the 16 country lines from [ECC_%02X] "country%02d" ("%01X" of the id when
  // missing) of the ECC (-1: "default_ecc", 0 when missing) and selects the country
  // (-1: "default_country"); the selected line, -1 for none or no combo.
  int FillCountryCombo(IComboPort* countryCombo, int ecc, int country) const;

  // --- Components -----------------------------------------------------------------------
  int FillComponentCombo(int flags, int longSId, int otherEnsemble, const ComponentSelector* selector) const;
  int SelectComponent(unsigned long sid, int scids, int configuration,
                      const ComponentSelector* selector) const;

  // --- Ensembles, RDS PI, regions ----------------------------------------------------------
  int FillEnsembleCombo(const EnsembleSelector* selector, int ecc) const;
  int FillRdsPiCombo(int flags, const RdsPiSelector* selector, int ecc) const;
  int FillRegionCombo(int flags, const RegionSelector* selector) const;

  // --- Programme types ---------------------------------------------------------------------
  // "(Coarse C. not defined)" and the 30 programme types of [IntTable_%02X] "progtype%02d"
  // of the table (-1: [IntTables] "default_tab", 1 when missing); selects the line after
  // "default_progtype", else line 0.
  int FillProgrammeTypeCombo(IComboPort* combo, int table) const;
  int FillCoarseCodeCombo(IComboPort* combo, std::string* text) const;
  int FillFineCodeCombo(IComboPort* combo, std::string* text) const;

  // Kept for the test window; does nothing.
  void EmptyTest() const {}

 private:
  std::string IniValue(const std::string& section, const std::string& key) const;

  CSubChannelList m_confSubChannels;
  CServiceLabelList m_confServices;
  CServiceLabelList m_localServices;
  CServiceLabelList m_oeServices;
  CComponentLabelList m_confComponents;
  CComponentLabelList m_oeComponents;
  CRegionLabelList m_regionLabels;
  CLinkageSetList m_linkageSets;
  CRdsPiList m_localRdsPis;
  CRdsPiList m_oeRdsPis;
  CClusterList m_profileClusters;
  CClusterList m_localClusters;
  CEnsembleIdList m_oeEnsembles;
  CDummyIdList m_localDummyIds;
  CDummyIdList m_oeDummyIds;
  CAppIdList m_appIds;
  CComponentList m_mciComponents;
  CPtyLabelList m_ptyLabels;
  CSugList m_sugs;

  double m_dMciByteRate = 0.0;
  std::filesystem::path m_settingsPath;
};

}  // namespace vyd::figencoding
