/*
 * Connects the scheduler window and the configuration document, which need each other but start at
 * different times. The callbacks handed out capture this object and look up the document and main
 * frame when called, not when created. WindowParts can therefore run before SetConfigDocument, but
 * no callback may be called after this object is destroyed.
 */
#include "mainprogram/program/ScheduleDocument.h"

#include <QWidget>

#include "mainprogram/ui/dialogs/TtlInputDlg.h"
#include "mainprogram/ui/scheduler/SchedulerDoc.h"
#include "mainprogram/ui/scheduler/SchedulerFrame.h"
#include "mainprogram/ui/scheduler/SchedulerSheet.h"
#include "platform/Clock.h"

namespace vyd::mainprogram {

namespace {

// The scheduler document with its frame and view; the item sheet of the main view's
// reconfiguration commands and the TTL input dialog run over the configuration document.
class CProgramScheduleDocument final : public IScheduleDocumentSide {
 public:
  ~CProgramScheduleDocument() override {
    // the view and frame go before the document
    set_.frame.reset();
    set_.document.reset();
  }

  OpenedDocument OpenDocument() override {
    CSchedulerDoc::Context context;
    context.mainDocument = [this] { return doc_; };
    context.mainFrame = [this] { return mainFrame_; };
    return OpenSchedulerDocument(set_, context);
  }

  SchedulerSide WindowParts() override {
    SchedulerSide side;
    // The runner is made anew on each call because Parent() is evaluated at that moment; one made
    // here could keep a null parent.
    side.schedulerSheet = [this](const IViewSheets::SchedulerSheet& sheet) {
      return MakeViewSchedulerSheetRunner([this] { return MaxFigFiles(); }, Parent())(sheet);
    };
    side.ttlInputDialog = [this](FigInputSettings& settings, CTtlInputSettings& input4, CTtlInputSettings& input5) {
      CTtlInputDlg::Context context;
      if (doc_) {
        // The lock covers just these two reads and is released before the dialog runs, so m_cs is
        // not held while the operator types.
        std::lock_guard<std::recursive_mutex> g(doc_->m_cs);
        context.currentProfile = doc_->m_cfgCurrent.GetProfileName();
        context.ficCapacity = doc_->m_cfgShown.GetFicCapacity();
      }
      context.maxFigFiles = MaxFigFiles();
      context.now = platform::DefaultClock().UnixTime();
      return RunTtlInputDialog(settings, input4, input5, context, Parent());
    };
    return side;
  }

  void SetConfigDocument(CMavrokDoc* document, IFrameWindow* mainFrame) override {
    doc_ = document;
    mainFrame_ = mainFrame;
  }

 private:
  int MaxFigFiles() const { return doc_ ? doc_->m_ffMap.GetCapacity() : 0; }
  QWidget* Parent() const { return mainFrame_ ? mainFrame_->Widget() : nullptr; }

  SchedulerDocumentSet set_;
  // Borrowed, like mainFrame_: the destructor deletes neither, and both stay null until
  // SetConfigDocument.
  CMavrokDoc* doc_ = nullptr;
  IFrameWindow* mainFrame_ = nullptr;
};

}  // namespace

std::unique_ptr<IScheduleDocumentSide> MakeScheduleDocumentSide() {
  return std::make_unique<CProgramScheduleDocument>();
}

}  // namespace vyd::mainprogram
