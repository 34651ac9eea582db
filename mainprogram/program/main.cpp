// mavrok: the main program of the service-provider station. The application object
// (CMavrokApp) brings up the device link library, registers the configuration and the
// schedule document types and opens one document of each; the configuration document's
// start-up starts the control-file core and the FIG-encoding program and opens the
// serial ports to the KORVA devices.
#include <memory>
#include <string>
#include <vector>

#include "mainprogram/program/ProgramAdapters.h"
#include "mainprogram/program/ScheduleDocument.h"
#include "mainprogram/ui/shell/MainFrame.h"
#include "mainprogram/ui/shell/MavrokApp.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/component/Runtime.h"
#include "platform/qt/Application.h"
#include "platform/qt/QtMessagePump.h"

int main(int argc, char** argv) {
  using namespace vyd;
  using namespace vyd::mainprogram;
  platform::SetLogProgramName("mavrok");
  auto qt = platform::StartApplication(argc, argv, {platform::ApplicationKind::Gui, "Mavrok"});
  platform::EnterStationFolder();
  platform::QtMessagePump::Install();

  // the local servers (the profile database) are reached on the session bus
  component::Runtime::Options options;
  options.apartment = component::Apartment::Single;
  std::shared_ptr<component::Runtime> runtime;
  if (component::Runtime::Create(options, &runtime) != platform::S_OK)
    platform::LogLine(platform::LogLevel::Error, "the component runtime cannot be made: no profile database");

  std::vector<std::string> arguments(argv + 1, argv + argc);
  int result;
  {
    std::unique_ptr<CMavrokProgram> program;
    std::unique_ptr<IScheduleDocumentSide> schedules = MakeScheduleDocumentSide();
    CMavrokApp::Environment environment;
    environment.configDocument = [&] {
      CMavrokProgram::Options o;
      o.scheduler = schedules->WindowParts();
      program = std::make_unique<CMavrokProgram>(std::move(o));
      OpenedDocument opened = program->OpenConfigDocument();
      if (opened.document) schedules->SetConfigDocument(program->Document(), program->Frame());
      return opened;
    };
    environment.scheduleDocument = [&] { return schedules->OpenDocument(); };
    CMavrokApp app(std::move(environment));
    result = app.RunProgram(arguments);
    // the windows and the document go while the application object still exists
    schedules.reset();
    program.reset();
  }
  if (runtime) runtime->Shutdown();
  platform::LogLine(platform::LogLevel::Info, "mavrok ended");
  return result;
}
