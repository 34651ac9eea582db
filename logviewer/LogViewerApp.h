#pragma once
// The log viewer Lanthe: the application object. It starts the program (on the offscreen
// platform where there is no display), works in the station folder, runs the "Message
// Browser" dialog modally, findable by its title for the main program, and ends with it.
// The program takes no arguments.
namespace vyd::logviewer {

class CLogViewerApp {
 public:
  int Run(int argc, char** argv);
};

}  // namespace vyd::logviewer
