#pragma once
// The encoder pages of the settings sheet.
//
// CPPConfigCodec (dialog 116 "Encoder Configuration"): the ten encoder slots of the
// device, one tab per detected codec ("ADR Converter %d", "KORVA QX5 DAB %d", "KORVA QX5
// DAB+ %d", "Encoder %d"): the 64 kbit/s slots reserved for each, whether it is disabled,
// its name and its audio parameters, with the STI capacity left. It follows the page
// protocol of the sheet (StoreBaseline, IsModified, AreEncoderParamsModified,
// NeedsReconnect, SendToDevice) and sends the slot configuration (SM_SET_SLOT_CONFIG, 20
// bytes) and, per changed encoder, ten SM_ENCODER_COMMAND telegrams.
//
// CPPConfigDetectEnc (dialog 187 "Encoder Detection"): the first page of the first-start
// wizard, with the result of the last detection and "Detect".
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "mainprogram/config/CodecData.h"
#include "mainprogram/ui/sheets/ConfigPages.h"

namespace vyd::mainprogram {

class CDisabledTabCtrl;
class CGroupCheckBox;
class CSpinButtonCtrl;
class CValueComboBox;

inline constexpr int IDD_PP_CODEC = 116;
enum CodecPageControl : int {
  IDC_CODEC_TABS = 1156,
  IDC_CODEC_DISABLE = 1202,
  IDC_CODEC_XPAD = 1239,
  IDC_CODEC_XPAD_SPIN = 1179,
  IDC_CODEC_COPYBIT = 1281,
  IDC_CODEC_INPUT = 1280,
  IDC_CODEC_COPYRIGHT = 1283,
  IDC_CODEC_LCI = 1282,
  IDC_CODEC_LCI_SPIN = 1180,
  IDC_CODEC_IMPEDANCE = 1292,
  IDC_CODEC_PAD = 1318,
  IDC_CODEC_NAME = 1428,
  IDC_CODEC_NAME_LABEL = 1429,
  IDC_CODEC_LEVEL = 1284,
  IDC_CODEC_LEVEL_LABEL = 1285,
  IDC_CODEC_LEVEL_UNIT = 1286,
  IDC_CODEC_IMPEDANCE_LABEL = 1293,
  IDC_CODEC_OHM = 1294,
  IDC_CODEC_COPYBIT_LABEL = 1296,
  IDC_CODEC_MAX_RATE = 1158,
  IDC_CODEC_SLOTS_SPIN = 1177,
  IDC_CODEC_MONO = 1157,
  IDC_CODEC_MONO_SPIN = 1176,
  IDC_CODEC_CAPACITY = 1178,
  IDC_CODEC_OLD_HW = 1427,
};

class CPPConfigCodec : public CConfigPage {
 public:
  CPPConfigCodec();
  ~CPPConfigCodec() override;

  // The STI input page of the sheet: its back channel takes one slot of the capacity.
  void SetStiInputPage(const CPPConfigSTIInput* page) { m_pStiInput = page; }

  void StoreBaseline() { m_stored = m_codecs; }
  bool IsModified() const;
  bool AreEncoderParamsModified() const;
  bool NeedsReconnect() const { return false; }
  void SendToDevice(bool force);

  // The capacity left in kbit/s; may lower the reserved slots of the last slots.
  int ComputeCapacityLeft();
  // A step of the reserved-slots spin (1177): false when it was refused.
  bool StepReservedSlots(int direction);
  int CurrentTab() const { return m_nCurrent; }
  void SelectTab(int index);

  CCodecTable m_codecs{};
  int m_nCodecs = 0;

  // The fields of the current tab.
  int m_bDisable = 0;
  unsigned m_nXpad = 0;
  int m_nCopyBit = 0;
  int m_nLevel = -1;
  int m_nInput = 0;
  int m_bCopyright = 0;
  int m_nLci = 60;
  int m_nImpedance = 0;
  int m_bPad = 0;
  std::string m_strName;
  int m_nMaxRate = 0;
  int m_nCapacity = 0;

  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnApply() override;
  int OnWizardBack() override;
  int OnWizardNext() override;
  bool OnWizardFinish() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  static bool IsQx5(const CCodecData& c) { return c.IsDabEncoder() || c.IsDabPlusEncoder(); }
  void LoadSlot(int index);
  bool SaveSlot();
  void FillLevelList(bool qx5);
  void ApplyDisableRule();
  void ApplyInputRule();
  void OnTabChange();
  int TotalSlots() const;

  CCodecTable m_stored{};
  int m_nCurrent = 0;
  const CPPConfigSTIInput* m_pStiInput = nullptr;
  CDisabledTabCtrl* m_tabs = nullptr;
  CValueComboBox* m_level = nullptr;
  CGroupCheckBox* m_oldHw = nullptr;
  CSpinButtonCtrl* m_spinSlots = nullptr;
  CSpinButtonCtrl* m_spinXpad = nullptr;
  CSpinButtonCtrl* m_spinLci = nullptr;
  CSpinButtonCtrl* m_spinMono = nullptr;
};

inline constexpr int IDD_PP_DETECT = 187;
inline constexpr int IDC_DETECT_BUTTON = 1185;
inline constexpr int IDC_DETECT_RESULT = 1187;
inline constexpr int IDC_DETECT_GROUP = 1188;

class CPPConfigDetectEnc : public CConfigPage {
 public:
  CPPConfigDetectEnc();
  std::string m_strCaption;
  std::string m_strResult;
  // Sets the sheet's detection request (the sheet's SetDetectRequest).
  std::function<void(bool)> setDetectRequest;

  bool OnSetActive() override;
  int OnWizardNext() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;

 private:
  void OnDetect();
};

}  // namespace vyd::mainprogram
