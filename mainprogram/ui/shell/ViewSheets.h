#pragma once
// The program's sheets and dialogs of the main view's commands (IViewSheets): the stream
// sheet CPSStreamCfg, the profile dialog 229, the name dialog 217 and the box of message
// 7019. The scheduler item sheet belongs to the scheduler; the program hands it in as a
// function (none: the reconfiguration commands end as if the sheet were cancelled).
#include <functional>

#include "mainprogram/ui/shell/ViewCommands.h"

class QWidget;

namespace vyd::mainprogram {

class IStreamSheetDocument;

class CProgramViewSheets final : public IViewSheets {
 public:
  using SchedulerSheetRunner = std::function<std::optional<SchedulerChoice>(const SchedulerSheet&)>;

  CProgramViewSheets(IStreamSheetDocument* streamDocument, QWidget* parent, SchedulerSheetRunner scheduler = {})
      : m_streamDocument(streamDocument), m_parent(parent), m_scheduler(std::move(scheduler)) {}

  std::optional<CStreamData> RunStreamSheet(const StreamSheet& sheet) override;
  std::optional<SchedulerChoice> RunSchedulerSheet(const SchedulerSheet& sheet) override;
  std::optional<std::string> SelectProfile(const std::vector<std::string>& profiles, const std::string& currentProfile,
                                           const std::string& preset) override;
  std::optional<std::string> AskName(const std::string& item) override;
  void ShowOtherProfileBox() override;

 private:
  IStreamSheetDocument* m_streamDocument;
  QWidget* m_parent;
  SchedulerSheetRunner m_scheduler;
};

}  // namespace vyd::mainprogram
