#pragma once
// The editing dialog of FIG 0/9, country, local time offset and international table
// (template 169): the ensemble LTO, one or several time zones, the ensemble ECC and the
// international table, and, with the extended field present, its sub-fields: each a group
// of up to three services (all 16-bit programme SIds or all 32-bit data SIds) that share
// one LTO and, for programme services, one ECC. Only SIds of the ensemble's services go
// into a sub-field, each at its own width. List 1307 holds the sub-fields as hex
// texts; list 1302 is the scratch list of the sub-field being built. The coding is
// CCountryLtoCoder's; the library takes one FIG 0/9 only.
#include <string>
#include <vector>

#include "figencoding/model/coders/LanguageLinkingLtoCoders.h"
#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

inline constexpr const char* kTooManySIdsText = "Number of Service Id's >3!";
inline constexpr const char* kSIdListEmptyText = "Service Id List is empty!";
inline constexpr const char* kSubfieldListFullText = "SubField List is full!";
inline constexpr const char* kEitherProgrammeOrDataText = kProgrammeOrDataServicesText;
// An SId Insert of an id that is no service of the ensemble's service list ("%s": the SId).
inline constexpr const char* kNoServiceOfSIdText = "Service Id %s is no Service of the Ensemble!";

class CCountryLtoDlg : public CInfoFigDialog {
 public:
  explicit CCountryLtoDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  // The FIG values.
  int m_bNewFig = 1;
  int m_bPdFlag = 0;
  int m_nLtoUnique = 0;
  std::string m_strLtoCode;
  std::string m_strEcc;
  int m_nIntTableId = 1;
  std::vector<std::string> m_subfields;
  int m_nSubfields = 0;
  // Exchanged with the controls.
  int m_bContinuation = 0;
  std::string m_strLto;
  int m_bExtended = 0;
  std::string m_strDataEcc;      // combo 1295
  std::string m_strSubfieldEcc;  // combo 1289

 protected:
  int OkButtonId() const override { return 1305; }
  int CancelButtonId() const override { return 1306; }
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;
  std::vector<QWidget*> ServerModeAllowed() override;
  std::vector<int> ServerModeReturnLists() override { return {1307, 1302}; }

 private:
  void ShowExtended(bool show);
  void ShowSubfield();
  void ShowSId();
  void SetUpDataServices();
  // The kind of the listed sub-fields (SubfieldKind of the first), -1 without any.
  int SubfieldsKind();
  void OnSelchangeService();
  void OnInsertSId();
  // True when the SId built for the scratch list is that of a service of the list at its
  // own width; else the reason is shown.
  bool IsServiceOfTheEnsemble(const std::string& sid, bool data);
  void OnInsertSubfield();
  void OnExtended();
  void OnDelete(int listId);
  void OnSelchangeEcc(int comboId, bool forDataServices);
  void RefillCountries(int ecc);
};

}  // namespace vyd::figencoding
