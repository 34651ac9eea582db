#pragma once
// The editing dialog of FIG 0/20, service component trigger (template 183): one service
// component in the short form (a stream sub-channel by its SubChId or a FIC component by
// its FIDCId) or the long form (a packet-mode component by its SCId, for the long
// description also with its sub-channel and packet address), the beginning or end of its
// broadcast, and optionally a logical frame number, a time with its conditional access id
// and SCCA, and a service user group. Components come from the MCI component list, SUGs
// from the SUG list; a stored component or SUG that they do not hold shows as a read-only
// text beside its combo. The coding is CComponentTriggerCoder's.
#include <cstdint>
#include <string>

#include "figencoding/ui/dialogs/InfoFigDialog.h"

namespace vyd::figencoding {

class CComponentTriggerDlg : public CInfoFigDialog {
 public:
  explicit CComponentTriggerDlg(CNeloView* view);

  void ResetFields() override;
  CFigList* EncodeFig() override;
  int DecodeFig() override;

  // kind 1 short form MSC, 2 short form FIC, 3 long form short packet description, 4 long
  // form long packet description.
  void FillScIdCombo(int kind);
  void SelectScId(int subChId, int scId, int packetAddress);
  // The values of the selected SC identifier line (-1 each when not found or out of range);
  // subChId takes "SubCh=" or "FIDCId=", fidc tells which.
  void ParseComponentLine(int& subChId, int& scId, int& packetAddress, bool* fidc = nullptr);
  void FillSugCombo();
  void SelectSug(uint32_t value, int valid);
  // The value of the selected SUG line read as hex; false when it does not read.
  bool GetSelectedSug(uint32_t& value);

  int m_bLongForm = 0;
  std::string m_strScTy, m_strLfn;
  int m_bTimePresent = 0, m_bTimeEffective = 0;
  std::string m_strHours, m_strMinutes, m_strScca;
  int m_bSugPresent = 0;
  std::string m_strComponentText, m_strSugText;
  int m_bFic = 0, m_bLongPacket = 0, m_bEndOfService = 0;
  int m_nSubChId = -1, m_nScId = -1, m_nPacketAddress = -1, m_nCaId = -1;
  uint32_t m_nSug = 0;
  int m_bSugValid = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  void InitFigDialog() override;

 private:
  void ShowScTy();
  void OnLongForm();
  void OnSelchangePacketFlag();
  void OnSelchangeMscFic();
  void OnTimePresent();
  void OnSugPresent();
  int ComboLine(int id);
};

}  // namespace vyd::figencoding
