#pragma once
// The property pages for a new service (type and id, local flag and CA id, label) and
// for putting a component into a service (service and SCIdS). Values stay in the pages
// for the caller to read after OK; ids leave the model's pools only on OK.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "configeditor/Trees.h"
#include "configeditor/VYD_GUIDoc.h"
#include "configeditor/ui/EditorControls.h"
#include "platform/ui/PropertyPage.h"

namespace vyd::labelcontrol {
class CMirrelCtrl;
}

namespace vyd::configeditor {

class CPictureLabel;

class CPP_Service_Type_Id : public platform::PropertyPage {
 public:
  explicit CPP_Service_Type_Id(CVYD_GUIDoc& doc);
  uint8_t m_Type = 0;
  uint32_t m_SId = 0;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnTypeChanged();
  void OnEccChanged();
  void OnCountryChanged();
  void OnReferenceChanged();
  platform::ComboBox* List(int id) { return GetDlgItemAs<platform::ComboBox>(id); }
  CVYD_GUIDoc& m_Doc;
};

class CPP_Service_Local_CAId : public platform::PropertyPage {
 public:
  CPP_Service_Local_CAId();
  uint8_t m_Local = 0;
  uint8_t m_CAId = 0;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
};

class CPP_Service_Label : public platform::PropertyPage {
 public:
  CPP_Service_Label();
  ~CPP_Service_Label() override;
  std::string m_HexLabel = kBlankHexLabel;
  std::u16string m_UnicodeLabel = u"                ";
  uint32_t m_Mask = 0;
  // 0: the label must not stay 16 blanks.
  uint8_t m_bMayBeBlank = 1;
  bool OnKillActive() override;
  bool OnApply() override;
  labelcontrol::CMirrelCtrl* LabelControl() const { return m_pLabel; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void TakeFromControl();
  labelcontrol::CMirrelCtrl* m_pLabel = nullptr;
  struct Sink;
  std::shared_ptr<Sink> m_pSink;
};

class CPP_InsertComponenteInService : public platform::PropertyPage {
 public:
  CPP_InsertComponenteInService(CVYD_GUIDoc& doc, CServiceTree& services, CComponentTree& components);
  uint8_t m_SCIdS = 255;
  uint16_t m_CompId = 0;
  uint32_t m_SId = 0;
  HTREEITEM m_hService = nullptr;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  void OnServiceChanged();
  CVYD_GUIDoc& m_Doc;
  CServiceTree& m_Services;
  CComponentTree& m_Components;
};

}  // namespace vyd::configeditor
