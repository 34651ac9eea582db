#pragma once
// The info view of the show mode (dialog 155): the same four groups as the editable
// info view, read-only. It shows what the configuration object, the stream records and
// the document's labels hold for the item selected in each tree of the work view, and
// changes nothing but the label maps' empty entries for labels the document lacks.
#include <QWidget>

#include "configeditor/Trees.h"
#include "configeditor/VYD_GUIDoc.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/WorkView.h"
#include "platform/ui/DialogHost.h"

namespace vyd::configeditor {

class CSplitter_InfoViewShow : public QWidget, public platform::DialogHost, public IInfoPanels {
 public:
  enum : int { IDD = 155 };
  explicit CSplitter_InfoViewShow(CVYD_GUIDoc& doc, QWidget* parent = nullptr);
  QWidget* DialogWidget() override { return this; }

  void OnInitialUpdate();
  void AttachWorkView(CSplitter_WorkView* work);
  void RefreshPanels() override;
  CCapacityBar* CapacityBar() const { return m_pCapacity; }
  std::string ExtLabelTip(int id) const;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowChannel();
  void ShowStream();
  void ShowComponent();
  void ShowService();
  void Text(int id, const std::string& text);
  CVYD_GUIDoc& m_Doc;
  CSplitter_WorkView* m_pWork = nullptr;
  HTREEITEM m_Remembered[4];
  CCapacityBar* m_pCapacity = nullptr;
  bool m_bInitialised = false;
  CControlGroup m_ChannelAll, m_ChannelShort, m_ChannelLong, m_Stream;
  CControlGroup m_ComponentAll, m_CompA, m_CompS, m_CompP, m_CompF, m_CompE;
  CControlGroup m_Service, m_ServiceComponent;
};

}  // namespace vyd::configeditor
