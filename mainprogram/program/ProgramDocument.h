#pragma once
// The program's configuration document (CMavrokProgramDoc, on CMavrokDoc) and what the
// windows reach it through: the display and command adapters of the main view, the frame
// and the System Status panel (IUiDocument, IViewCommandDocument, IStreamSheetDocument),
// the views and dialogs the document reaches (IMavrokViews, IMavrokDialogs), and the
// application object's IConfigDocument.
//
// The settings sheet and its wizard come through CMavrokSheetDocument (the document's
// m_pConfigSheets); the scheduler window's item sheet and TTL input dialog through
// SchedulerSide.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"

namespace vyd::mainprogram {


class CMavrokProgramDoc final : public CMavrokDoc, public IConfigDocument {
 public:
  explicit CMavrokProgramDoc(const Context& context) : CMavrokDoc(context) {}

  // IConfigDocument
  bool OpenConfigFile(const std::string& path) override { return OnOpenDocument(path); }
  bool LoadSchedule(const std::string& path) override;
  bool ConnectedDuringStartup() override { return !m_bStartupPending; }
  using CMavrokDoc::OpenConfigFile;

};

}  // namespace vyd::mainprogram
