#pragma once
// The program's configuration document (CMavrokProgramDoc, on CMavrokDoc) and what the
// windows reach it through: the display and command adapters of the main view, the frame
// and the System Status panel (IUiDocument, IViewCommandDocument, IStreamSheetDocument),
// the views and dialogs the document reaches (IMavrokViews, IMavrokDialogs), and the
// application object's IConfigDocument.
//
// Two seams are left for parts built apart: the settings sheet and its wizard
// (DetectEncoders and the multiplexer configuration, ISettingsSheet) and the scheduler
// window's item sheet and TTL input dialog (SchedulerSide). Without them the encoder
// detection reports that it is not available and the dialogs count as cancelled.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mainprogram/config/MavrokDoc.h"
#include "mainprogram/ui/shell/ShellInterfaces.h"

namespace vyd::mainprogram {


// The settings sheet of the device (OnMultiplexerConfiguration) and its wizard.
class ISettingsSheet {
 public:
  virtual ~ISettingsSheet() = default;
  // The encoder detection of the device start-up; FALSE when it failed or was cancelled.
  virtual bool DetectEncoders(CMavrokDoc& document) = 0;
};

class CMavrokProgramDoc final : public CMavrokDoc, public IConfigDocument {
 public:
  explicit CMavrokProgramDoc(const Context& context) : CMavrokDoc(context) {}

  // IConfigDocument
  bool OpenConfigFile(const std::string& path) override { return OnOpenDocument(path); }
  bool LoadSchedule(const std::string& path) override;
  using CMavrokDoc::OpenConfigFile;

  bool DetectEncoders() override;

  // Where the settings sheet plugs in (none: the detection is not available).
  ISettingsSheet* m_pSettingsSheet = nullptr;
};

}  // namespace vyd::mainprogram
