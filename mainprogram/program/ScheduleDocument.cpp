#include "mainprogram/program/ScheduleDocument.h"

#include "platform/Log.h"

namespace vyd::mainprogram {

namespace {

// Without the scheduler window: no schedule document is opened, the scheduler engine of
// the configuration document still runs its list.
class CNoScheduleDocument final : public IScheduleDocumentSide {
 public:
  OpenedDocument OpenDocument() override {
    platform::LogLine(platform::LogLevel::Warning, "no scheduler window in this build: the schedule runs without it");
    return {};
  }
  SchedulerSide WindowParts() override { return {}; }
  void SetConfigDocument(CMavrokDoc*) override {}
};

}  // namespace

std::unique_ptr<IScheduleDocumentSide> MakeScheduleDocumentSide() { return std::make_unique<CNoScheduleDocument>(); }

}  // namespace vyd::mainprogram
