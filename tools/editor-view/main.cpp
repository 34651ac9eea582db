// editor-view CONFDEF STREAMS LABELS PROFILE [--show] [--picture FILE]
// Opens a configuration (a CONFDEF block), the stream list offered for it and its label
// block with a service-provider profile (an SPP text block) in the configuration editor's
// views, without the control-file core: the info view (or with --show the show view) above
// the work view, filled as for a modify (or show) request. The configuration object lives
// in this process. With --picture the window is drawn into FILE (PNG) and the tool ends;
// otherwise it runs until the window is closed, then prints the configuration's CONFDEF
// block and label block as the editor would export them.
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "configeditor/EditorApp.h"
#include "configeditor/VYD_GUIDoc.h"
#include "configeditor/ui/EditorControls.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/InfoViewShow.h"
#include "configeditor/ui/WorkView.h"
#include "mci/Tavrin.h"
#include "platform/qt/Application.h"
#include "profiles/profile/ProviderProfile.h"

namespace {

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Without a core: the mode of the views, the capacity error printed, no own SPId.
class ToolApp : public vyd::configeditor::IEditorApp {
 public:
  explicit ToolApp(bool show) : m_bShow(show) {}
  std::string GetMode() const override { return m_bShow ? vyd::configeditor::kModeShow : vyd::configeditor::kModeModify; }
  void SendErrorToCore(std::string_view name) override {
    std::printf("capacity error %.*s\n", static_cast<int>(name.size()), name.data());
  }
  uint16_t GetOwnSPId() const override { return 0; }

 private:
  bool m_bShow;
};

}  // namespace

int main(int argc, char** argv) {
  const char* files[4] = {};
  int nFiles = 0;
  bool show = false;
  const char* picture = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--show") == 0) {
      show = true;
    } else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc) {
      picture = argv[++i];
    } else if (nFiles < 4 && argv[i][0] != '-') {
      files[nFiles++] = argv[i];
    } else {
      nFiles = -1;
      break;
    }
  }
  if (nFiles != 4) {
    std::fprintf(stderr, "usage: editor-view CONFDEF STREAMS LABELS PROFILE [--show] [--picture FILE]\n");
    return 2;
  }
  std::string texts[4];
  for (int i = 0; i < 4; ++i) {
    if (!ReadFile(files[i], &texts[i])) {
      std::fprintf(stderr, "cannot read %s\n", files[i]);
      return 1;
    }
  }
  auto app = vyd::platform::StartApplication(argc, argv, {vyd::platform::ApplicationKind::Gui, "editor-view"});
  using namespace vyd::configeditor;
  ToolApp editorApp(show);
  SetEditorApp(&editorApp);

  std::shared_ptr<vyd::profiles::IProviderProfile> profile;
  if (vyd::profiles::CreateProviderProfile(&profile) != vyd::platform::S_OK || profile->Set(texts[3]) != vyd::platform::S_OK) {
    std::fprintf(stderr, "the profile block cannot be read\n");
    return 1;
  }
  CVYD_GUIDoc::Services services;
  services.createConfiguration = [](std::shared_ptr<vyd::mci::IMCIConfiguration>* object) {
    std::shared_ptr<vyd::mci::CTavrin> tavrin;
    const vyd::platform::HRESULT hr = vyd::mci::CTavrin::CreateInstance(&tavrin);
    *object = tavrin;
    return hr;
  };
  CVYD_GUIDoc doc(services);
  doc.BeginModify(texts[0], texts[1], texts[2], profile);
  if (!doc.m_pTavrin) {
    std::fprintf(stderr, "the configuration block cannot be read\n");
    return 1;
  }

  QWidget frame;
  auto* layout = new QVBoxLayout(&frame);
  auto* splitter = new CSplitter(Qt::Vertical, &frame);
  layout->addWidget(splitter);
  auto* work = new CSplitter_WorkView(doc);
  work->m_Frame.setTitle = [&frame](const std::string& title) { frame.setWindowTitle(QString::fromStdString(title)); };
  work->m_Frame.enable = [&frame](bool on) { frame.setEnabled(on); };
  work->m_Frame.close = [&frame] { frame.close(); };
  IInfoPanels* info = nullptr;
  QWidget* upper = nullptr;
  if (show) {
    auto* view = new CSplitter_InfoViewShow(doc);
    view->OnInitialUpdate();
    upper = view;
    info = view;
    splitter->addWidget(view);
    splitter->addWidget(work);
    work->OnInitialUpdate();
    view->AttachWorkView(work);
  } else {
    auto* view = new CSplitter_InfoView(doc);
    view->OnInitialUpdate();
    upper = view;
    info = view;
    splitter->addWidget(view);
    splitter->addWidget(work);
    work->OnInitialUpdate();
    view->AttachWorkView(work);
  }
  work->FillTrees(info, show);
  upper->setMinimumSize(upper->childrenRect().bottomRight().x() + 8, upper->childrenRect().bottomRight().y() + 8);
  work->setMinimumSize(work->childrenRect().bottomRight().x() + 8, work->childrenRect().bottomRight().y() + 8);
  frame.adjustSize();
  if (picture) {
    frame.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    if (!frame.grab().save(QString::fromLocal8Bit(picture), "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", picture);
      return 1;
    }
    std::printf("picture %s\n", picture);
  } else {
    frame.show();
    app->exec();
  }
  std::printf("%s\n%s\n", doc.GetMCIText().c_str(), doc.GetLabelBlock().c_str());
  // The views go before the document they show.
  delete splitter;
  SetEditorApp(nullptr);
  return 0;
}
