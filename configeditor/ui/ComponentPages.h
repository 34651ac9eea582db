#pragma once
// The property pages from which the work view builds its sheets for a new component
// (audio, stream mode, packet mode, FIDC, external). Each page keeps its values as
// members, checks its own input when it is left (the page then stays active) and takes
// ids out of the editor model's pools only on OK; Cancel leaves the model untouched.
#include <cstdint>
#include <string>

#include "configeditor/EditorModel.h"
#include "configeditor/ui/EditorControls.h"
#include "platform/ui/PropertyPage.h"

namespace vyd::configeditor {

// The pages' and panels' refusals (string resources 148 to 153).
inline constexpr const char* kOwnSPIdRefused = "It is not allowed to use SPId of your own!";
inline constexpr const char* kPacketAddressRange =
    "The Packet Address is valid in range [000,3FF] only !\nPlease change !";
inline constexpr const char* kExtDSCTyRange = "The ExtDSCTy is valid in range [000,3FF] only !\nPlease change !";
inline constexpr const char* kExtCmpIdRange = "The ExtCmpId is valid in range [000,9999] only !\nPlease change !";
inline constexpr const char* kDefineLabel = "Define a Label please !";
inline constexpr const char* kPacketAddressUsed =
    "The Packet Address is already used in the stream !\nPlease change !";

class CPP_ASCTy : public platform::PropertyPage {
 public:
  CPP_ASCTy();
  // 0 not DAB+, 1 DAB+, 2 no stream data; set by the caller.
  int32_t m_nDabPlus = 2;
  uint8_t m_ASCTy = 0;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
};

// The data service component type (dialog 138), or its FIDC form (dialog 139).
class CPP_DSCTy : public platform::PropertyPage {
 public:
  CPP_DSCTy();
  uint8_t m_DSCTy = 0;
  int16_t m_ExtDSCTy = -1;
  bool OnKillActive() override;
  bool OnApply() override;

 protected:
  struct Row {
    int id;
    const char* text;
    uint8_t dscty;
  };
  CPP_DSCTy(platform::DialogTemplate t, std::vector<Row> rows, int editId);
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnRow(const Row& row);
  // The edit's value: -1 empty, -2 beyond 0x3FF (after the message).
  int ReadExtDSCTy();
  std::vector<Row> m_Rows;
  int m_nEditId;
};

class CPP_FIDC_DSCTy : public CPP_DSCTy {
 public:
  CPP_FIDC_DSCTy();
};

class CPP_FIDCId : public platform::PropertyPage {
 public:
  explicit CPP_FIDCId(CEditorModel& model);
  uint8_t m_FIDCId = 0;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  CEditorModel& m_Model;
};

class CPP_PComponent : public platform::PropertyPage {
 public:
  explicit CPP_PComponent(CEditorModel& model);
  uint16_t m_Stream = 0;
  uint16_t m_SCId = 0;
  uint16_t m_PA = 1;
  uint16_t m_DG = 0;
  bool OnKillActive() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  // The typed address: -1 empty, -2 refused (after the message), else the address.
  long CheckAddress();
  CEditorModel& m_Model;
};

class CPP_SCCA : public platform::PropertyPage {
 public:
  CPP_SCCA();
  int m_nChecked = 0;
  int32_t m_SCCA = -1;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void Evaluate();
};

class CPP_EComponent : public platform::PropertyPage {
 public:
  CPP_EComponent();
  int32_t m_Type = 0;
  uint16_t m_SPId = 0x0100;
  uint32_t m_ExtCmpId = 0;
  bool OnKillActive() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  unsigned m_nExtCmpIdText = 0;
  std::string m_SPIdText;
};

}  // namespace vyd::configeditor
