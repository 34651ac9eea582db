#pragma once
// The work view of the editor's child frame (dialog 132): the configuration in work as
// four trees side by side (Streams, Channels, Components, Services) with the command
// buttons between and below them.
//
// FillTrees builds the trees from the document's configuration object and, in the
// define and modify modes, brings that object into line with the offered streams, the
// profile's id limits and capacity and the editor model's free-id pools: what does not
// fit is removed or renumbered without a message, and renumbered items are drawn blue.
// More capacity units than the profile's MSC capacity end the edit with the capacity
// error to the core. After the fill the selections of the four trees stay coupled, the
// buttons that apply to the selection are shown, and every change goes to the info view
// above (IInfoPanels: the editable info view, or the show view in show mode).
//
// The commands behind the buttons write into the configuration object, the document's
// label records, the trees and the id pools together. A call the configuration object
// refuses shows the object's error text and changes nothing else.
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "configeditor/Trees.h"
#include "configeditor/VYD_GUIDoc.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/TreeWidget.h"
#include "platform/ui/DialogHost.h"

class QToolTip;

namespace vyd::configeditor {

// What the work view needs of the view above it.
class IInfoPanels {
 public:
  virtual ~IInfoPanels() = default;
  virtual void RefreshPanels() = 0;
  // After "Unset": the capacity bar to the used CUs and the channel marked undefined.
  virtual void ChannelUnset() {}
  // The channel panel's "Set" for the selected stream (the quick component).
  virtual void RunChannelSet() {}
};

// What the work view needs of its child frame; by default its own window.
struct WorkViewFrame {
  std::function<void(const std::string&)> setTitle;
  std::function<void(bool)> enable;
  std::function<void()> close;
};

// The work view's messages.
inline constexpr const char* kNotImplemented = "Sorry, this is not implemented in this Release !";
inline constexpr const char* kAskDefineService =
    "You must define a Service or you loose\nall definitions !\nDo you want to define a Service ?";  // 141
inline constexpr const char* kAskDefineServiceComponent =
    "At least one Service Component assigned to a Service is\n needed.\nDo you want to define a Service Component ?";  // 143
inline constexpr const char* kAskExportWithoutComponents =
    "Some Components are not referenced by Service.\nExport of MCI-Config without these Components ?";  // 171

class CSplitter_WorkView : public QWidget, public platform::DialogHost {
 public:
  enum : int {
    IDD = 132,
    IDC_CHANNELS = 1000,
    IDC_STREAMS = 1001,
    IDC_COMPONENTS = 1002,
    IDC_SERVICES = 1003,
    IDC_CREATE = 1004,
    IDC_INSERT = 1005,
    IDC_DELETE_COMPONENT = 1006,
    IDC_UNSET = 1007,
    IDC_DELETE_SERVICE = 1008,
    IDC_ADD_EXT = 1009,
    IDC_NEW_SERVICE = 1065,
    ID_QUICK_COMPONENT = 32774,
  };

  explicit CSplitter_WorkView(CVYD_GUIDoc& doc, QWidget* parent = nullptr);
  ~CSplitter_WorkView() override;
  QWidget* DialogWidget() override { return this; }

  // Makes the controls and runs the initial update (the frame's disable included).
  void OnInitialUpdate();
  void FillTrees(IInfoPanels* info, bool show);
  bool UpdateButtons();
  // Export check: true goes on with the export.
  bool CheckBeforeExport();

  // Commands.
  void OnCreateComponent();
  void OnAddExtComponent();
  void OnNewService();
  void OnInsertComponent();
  void OnUnset() { DeleteSelected(true, false, false); }
  void OnDeleteComponent() { DeleteSelected(false, true, false); }
  void OnDeleteService() { DeleteSelected(false, false, true); }
  void DeleteSelected(bool channel, bool component, bool service);
  void OnQuickComponent();

  // Tooltips: the text of the item under the position of a tree, empty over no item.
  std::string ToolTipAt(int treeId, const QPoint& position) const;

  CVYD_GUIDoc& Doc() const { return m_Doc; }
  CStreamTree m_StreamTree;
  CChannelTree m_ChannelTree;
  CComponentTree m_ComponentTree;
  CServiceTree m_ServiceTree;
  CTreeWidget* m_pStreamWidget = nullptr;
  CTreeWidget* m_pChannelWidget = nullptr;
  CTreeWidget* m_pComponentWidget = nullptr;
  CTreeWidget* m_pServiceWidget = nullptr;
  CImageButton* m_pCreate = nullptr;
  CImageButton* m_pInsert = nullptr;
  CImageButton* m_pDeleteComponent = nullptr;
  CImageButton* m_pUnset = nullptr;
  CImageButton* m_pDeleteService = nullptr;
  CImageButton* m_pAddExt = nullptr;
  CImageButton* m_pNewService = nullptr;

  WorkViewFrame m_Frame;
  // Runs a sheet modally (tests drive it instead); its result.
  std::function<int(CPropertySheetWithLogoDlg&)> m_RunSheet;
  bool IsBusy() const { return m_bBusy; }
  bool IsShowMode() const { return m_bShow; }
  IInfoPanels* InfoPanels() const { return m_pInfo; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSelChangedStreams();
  void OnSelChangedChannels();
  void OnSelChangedComponents();
  void OnSelChangedServices();
  void FillStreams(int& n);
  void RemoveStaleStreams();
  void FillComponents();
  void FillServices(bool data);
  void RemoveServiceLabels(uint32_t sid);
  void RemoveComponent(CComponentNode* node);
  int RunSheet(CPropertySheetWithLogoDlg& sheet);
  bool IsDefineOrModify() const { return !m_bShow; }
  // Shows the object's error text after a refused call; true when the call succeeded.
  bool Succeeded(platform::HRESULT hr);

  CVYD_GUIDoc& m_Doc;
  bool m_bShow = false;
  bool m_bBusy = false;
  bool m_bInitialised = false;
  IInfoPanels* m_pInfo = nullptr;
};

// The label text of a tree item: a 16-blank label gives the stand-in text.
std::string LabelItemText(const std::u16string& label, const char* blankText);

}  // namespace vyd::configeditor
