#pragma once
// The info view of the editor's child frame in the define and modify modes (dialog 131):
// the groups "Stream", "Channel", "Component" and "Service" beside each other, following
// the trees of the work view below. The stream group is shown by the view itself; the
// other three are driven by the panels CChannelPanel, CComponentPanel and
// CServicePanel, which hold no windows of their own: they use the view's controls, show
// and hide them in control groups, and write into the configuration object, the
// document's labels and the editor model's pools.
//
// The panels post the selection changes of their lists to the view; they run after the
// current handler, in the order posted (protection type, then option, then level), so
// that one selection in a tree settles the whole group.
#include <QWidget>

#include <memory>
#include <string>

#include "configeditor/Trees.h"
#include "configeditor/VYD_GUIDoc.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/WorkView.h"
#include "platform/ui/DialogHost.h"

namespace vyd::labelcontrol {
class CMirrelCtrl;
}

namespace vyd::configeditor {

class CSplitter_InfoView;
class CLabelRichEdit;

// The panels' messages (string resources 137 to 139 and 164 to 170).
inline constexpr const char* kNotEnoughCUs = "Not enough CUs !";
inline constexpr const char* kSetText = "Set";
inline constexpr const char* kModifyText = "Modify";
inline constexpr const char* kSubChIdNeeded = "SubChId needed\nbut not available !";
inline constexpr const char* kNoSubchannelSelected = "No Subchannel selected !";
inline constexpr const char* kNotEnoughCUsForNew = "Not enough CU's to\nset a new Subchannel !";
inline constexpr const char* kNoComponentSelected = "No Component selected !";
inline constexpr const char* kNoServiceSelected = "No Service selected !";
// A service id typed wider than its kind: 4 hex digits for a program service, 8 for a
// data service.
inline constexpr const char* kProgramSIdTooWide = "A program service id has at most 4 hex digits !";
inline constexpr const char* kDataSIdTooWide = "A data service id has at most 8 hex digits !";
inline constexpr const char* kChannelNotDefined = "This Channel is not defined !";
inline constexpr const char* kNoMoreSubchannels = "No more Subchannels possible.";
inline constexpr const char* kTryAnotherSubChId = "Error!\nPlease try again with a different subchannel ID.";

// What the three panels share: the view, its work view, the document.
class CInfoPanel {
 public:
  CInfoPanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc)
      : m_View(view), m_Work(work), m_Doc(doc) {}
  virtual ~CInfoPanel() = default;

 protected:
  QWidget* Item(int id) const;
  platform::ComboBox* List(int id) const;
  void Post(int id) const;
  void Message(int id, const char* text) const;
  // Shows the object's error text after a refused call; true when it succeeded.
  bool Succeeded(platform::HRESULT hr) const;
  uint16_t UsedCUs() const;
  int32_t Msc() const;
  CSplitter_InfoView& m_View;
  CSplitter_WorkView& m_Work;
  CVYD_GUIDoc& m_Doc;
};

class CChannelPanel : public CInfoPanel {
 public:
  CChannelPanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc);
  bool Show();
  void OnIdChanged();
  void OnTypeChanged();
  void OnOptionChanged();
  void OnLevelChanged();
  bool OnSetModify();
  bool Unset();
  uint8_t SubChId() const { return m_SubChId; }
  int16_t Size() const { return m_Size; }

 private:
  bool IsPending();
  void UpdateSetButton();
  CControlGroup m_All, m_Short, m_Long;
  uint8_t m_SubChId = 255;
  mci::_TE_CHANNEL m_Form = mci::_TE_CHANNEL::SHORT_FORM;
  mci::_TU_CHANNEL m_Channel{};
  int16_t m_Size = 0;
  int16_t m_BitRate = 0;
};

class CComponentPanel : public CInfoPanel {
 public:
  CComponentPanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc);
  bool Show();
  void OnSCTyChanged();
  void OnFieldChanged();
  bool OnModify();
  uint16_t CmpId() const { return m_CmpId; }

 private:
  // The values as Modify reads them; false (after its message) when one is refused.
  struct Fields {
    uint32_t spid = 0xFFFF, pa = 0xFFFF, extDscty = 0xFFFF, scca = 0xFFFFFFFF, extCmpId = 0;
    int scty = -1, scid = -1, fidcOrDg = -1;
  };
  bool ReadFields(Fields& f, bool messages);
  CControlGroup m_All, m_Scca, m_Packet, m_Fidc, m_ExtDscty, m_Id;
  uint16_t m_CmpId = 0xFFFF;
  mci::_TE_COMPONENT m_Kind = mci::_TE_COMPONENT::A;
  mci::_TU_COMPONENT m_Value{};
};

class CServicePanel : public CInfoPanel {
 public:
  CServicePanel(CSplitter_InfoView& view, CSplitter_WorkView& work, CVYD_GUIDoc& doc);
  bool Show();
  void OnTypeTextChanged();
  void OnEccChanged();
  void OnCountryChanged();
  void OnReferenceChanged();
  void OnFieldChanged() { UpdateModify(); }
  void OnComponentLabelChanged();
  void OnServiceLabelChanged() { UpdateModify(); }
  bool OnModify();
  bool IsComponentRow() const { return m_bComponent; }
  uint32_t SId() const { return m_SId; }
  uint8_t SCIdS() const { return m_SCIdS; }
  bool HasSId() const { return m_bHasSId; }

 private:
  void UpdateModify();
  bool IsPending();
  labelcontrol::CMirrelCtrl* Label(int id) const;
  CControlGroup m_ServiceGroup, m_ComponentGroup;
  bool m_bComponent = false;
  bool m_bHasSId = false;
  uint32_t m_SId = 0;
  std::string m_SIdText, m_Ecc, m_Reference;
  char m_Country = 0;
  mci::_TE_SERVICE m_Type = mci::_TE_SERVICE::PROG;
  mci::_TU_SERVICE m_Service{};
  uint8_t m_SCIdS = 0;
};

class CSplitter_InfoView : public QWidget, public platform::DialogHost, public IInfoPanels {
 public:
  enum : int { IDD = 131, IDC_CAPACITY = 1100 };
  explicit CSplitter_InfoView(CVYD_GUIDoc& doc, QWidget* parent = nullptr);
  ~CSplitter_InfoView() override;
  QWidget* DialogWidget() override { return this; }

  void OnInitialUpdate();
  void AttachWorkView(CSplitter_WorkView* work);
  // IInfoPanels
  void RefreshPanels() override;
  void ChannelUnset() override;
  void RunChannelSet() override { SendCommand(1008); }
  void ShowStreamInfo();
  void OnEditExtendedLabel();
  void OnEditExtendedSCLabel();

  CChannelPanel* ChannelPanel() const { return m_pChannel.get(); }
  CComponentPanel* ComponentPanel() const { return m_pComponent.get(); }
  CServicePanel* ServicePanel() const { return m_pService.get(); }
  CCapacityBar* CapacityBar() const { return m_pCapacity; }
  CSplitter_WorkView* WorkView() const { return m_pWork; }
  CVYD_GUIDoc& Doc() const { return m_Doc; }
  // Runs a sheet modally (tests drive it instead); its result.
  std::function<int(CPropertySheetWithLogoDlg&)> m_RunSheet;
  // The tip of an extended-label rich edit (1216 or 1218), empty without text.
  std::string ExtLabelTip(int id) const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CVYD_GUIDoc& m_Doc;
  CSplitter_WorkView* m_pWork = nullptr;
  std::unique_ptr<CChannelPanel> m_pChannel;
  std::unique_ptr<CComponentPanel> m_pComponent;
  std::unique_ptr<CServicePanel> m_pService;
  HTREEITEM m_Remembered[4];
  CCapacityBar* m_pCapacity = nullptr;
  bool m_bInitialised = false;
};

}  // namespace vyd::configeditor
