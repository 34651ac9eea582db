#pragma once
// The pages of the settings sheet (CPSConfiguration) that hold the provider ids and the
// STI output and input of the KORVA device: CPPIDs (dialog 113 "Provider IDs"),
// CPPConfigSTIOutput (114 "STI Output") and CPPConfigSTIInput (115 "STI Input").
//
// The pages only hold and check values; the document fills them before the sheet runs
// and reads them afterwards. Each follows the page protocol of the sheet:
//   StoreBaseline     the values as they were given (before the sheet runs)
//   IsModified        the page was shown and a value differs from the baseline
//   NeedsStore        the device must store its settings (ids: never)
//   NeedsReconnect    the command handler must be reconnected (ids: when modified; STI
//                     output: the control-file length changed; STI input: never)
//   SendToDevice(f)   the page's device commands, when modified or forced (f)
// A page never shown reports no modification and sends nothing unless forced.
#include <cstdint>
#include <string>

#include "mainprogram/config/FIGFileData.h"
#include <vector>

#include "platform/ui/PropertyPage.h"

class QAbstractButton;

namespace vyd::mainprogram {

class CSpinButtonCtrl;
class IDeviceLink;

// What the pages ask of the document through the sheet.
class IConfigSheetDocument {
 public:
  virtual ~IConfigSheetDocument() = default;
  // The device has the LSD and HSD inputs (bit 1 of its option byte).
  virtual bool HasLsdHsdInputOption() = 0;
  // Reads a FIG file description file into the record; TRUE on success.
  virtual bool ReadFigFile(const std::string& path, CFIGFileData& record) = 0;
};

// What the pages have in common: the sheet's document, the device link, the shown flag.
class CConfigPage : public platform::PropertyPage {
 public:
  explicit CConfigPage(platform::DialogTemplate t) : PropertyPage(std::move(t)) {}
  void SetSheetDocument(IConfigSheetDocument* document) { m_pDocument = document; }
  // The device link the page sends through (the application's when none is given).
  void SetDeviceLink(IDeviceLink* link) { m_pLink = link; }
  bool WasShown() const { return m_bShown; }

 protected:
  IDeviceLink* Link() const;
  void Send(unsigned code, const void* data);
  // Back and Next in wizard mode.
  void SetWizardBackNext();

  IConfigSheetDocument* m_pDocument = nullptr;
  IDeviceLink* m_pLink = nullptr;
  bool m_bShown = false;
};

inline constexpr int IDD_PP_IDS = 113;
inline constexpr int IDC_SPP_ID = 1084;
inline constexpr int IDC_EP_ID = 1194;

class CPPIDs : public CConfigPage {
 public:
  CPPIDs();
  void StoreBaseline();
  bool IsModified() const;
  bool NeedsStore() const { return false; }
  bool NeedsReconnect() const { return IsModified(); }
  void SendToDevice(bool force);

  uint32_t m_nSppId = 0;
  uint32_t m_nEpId = 0;

  bool OnSetActive() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  uint32_t m_nSppIdBase = 0;
  uint32_t m_nEpIdBase = 0;
};

inline constexpr int IDD_PP_STI_OUTPUT = 114;
enum StiOutputControl : int {
  IDC_LINE_2MBIT = 1137,
  IDC_LINE_X21 = 1138,
  IDC_LINE_RS449 = 1139,
  IDC_OUT_CLOCK = 1179,
  IDC_OUT_FRAME_FORMAT = 1207,
  IDC_OUT_FIRST_SLOT = 1019,
  IDC_OUT_FIRST_SLOT_SPIN = 1159,
  IDC_OUT_USED_SLOTS = 1140,
  IDC_OUT_USED_SLOTS_SPIN = 1150,
  IDC_OUT_CF_LENGTH = 1141,
};

class CPPConfigSTIOutput : public CConfigPage {
 public:
  CPPConfigSTIOutput();
  void StoreBaseline();
  bool IsModified() const;
  bool NeedsStore() const { return IsModified(); }
  bool NeedsReconnect() const { return m_nCfLength != m_base.cfLength; }
  void SendToDevice(bool force);

  // Device code 0, 2 or 5 (another code leaves the choice) and back.
  void SetLineInterface(uint8_t code);
  uint8_t GetLineInterface() const;
  // The most used slots for a first slot.
  static int MaxUsedSlots(int firstSlot) { return firstSlot < 16 ? 31 - firstSlot : 32 - firstSlot; }

  unsigned m_nCfLength = 33;
  int m_nLineInterface = 0;
  int m_nFirstSlot = 1;
  int m_nUsedSlots = 1;
  int m_nClock = 0;
  int m_nFrameFormat = 0;
  int m_bTwoDevices = 0;
  int m_nMaxUsedSlots = 30;
  bool m_bInitialising = true;

  bool OnSetActive() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  struct Values {
    unsigned cfLength = 0;
    int line = 0, first = 0, used = 0, clock = 0, frame = 0;
  };
  Values Current() const { return {m_nCfLength, m_nLineInterface, m_nFirstSlot, m_nUsedSlots, m_nClock, m_nFrameFormat}; }
  void EnableSlotControls();
  void OnFirstSlotChanged();

  Values m_base;
  std::vector<QWidget*> m_slotControls;
  CSpinButtonCtrl* m_spinFirst = nullptr;
  CSpinButtonCtrl* m_spinUsed = nullptr;
};

inline constexpr int IDD_PP_STI_INPUT = 115;
enum StiInputControl : int {
  IDC_IN_BACKCHANNEL = 1146,
  IDC_IN_SLOT = 1154,
  IDC_IN_SLOT_SPIN = 1160,
  IDC_IN_RATE_TEXT = 1164,
  IDC_IN_TTL = 1233,
  IDC_IN_LPT = 1235,
  IDC_IN_LPT_PORT = 1155,
  IDC_IN_LPT_SPIN = 1161,
  IDC_IN_HSD_ACTIVE = 1370,
  IDC_IN_HSD_RATE = 1153,
  IDC_IN_LSD_ACTIVE = 1369,
  IDC_IN_LSD_BAUD = 1371,
  IDC_IN_LIST_1152 = 1152,
};

class CPPConfigSTIInput : public CConfigPage {
 public:
  CPPConfigSTIInput();
  void StoreBaseline();
  bool IsModified() const;
  bool NeedsStore() const { return IsModified(); }
  bool NeedsReconnect() const { return false; }
  void SendToDevice(bool force);

  void SetHsdInput(uint8_t on) { m_bHsdInput = on != 0 ? 1 : 0; }
  bool IsHsdInput() const { return m_bHsdInput != 0; }
  bool GetBackchannel() const { return m_bBackchannel != 0; }
  bool GetE1Input() const { return false; }
  int GetUsedInputSlots() const { return 1; }

  int m_bBackchannel = 0;
  int m_nSlot = 1;
  int m_bHsdInput = 1;
  int m_nHsdRate = 0;
  int m_bLsdInput = 0;
  int m_nLsdBaud = -1;

  bool OnSetActive() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  struct Values {
    int back = 0, slot = 0, hsd = 0, hsdRate = 0, lsd = 0, lsdBaud = 0;
    bool operator==(const Values&) const = default;
  };
  Values Current() const { return {m_bBackchannel, m_nSlot, m_bHsdInput, m_nHsdRate, m_bLsdInput, m_nLsdBaud}; }
  void EnableGroups();
  void OnToggle();

  Values m_base;
  std::vector<QWidget*> m_backControls, m_hsdControls, m_lsdControls;
};

}  // namespace vyd::mainprogram
