// lanthe: the log viewer. Lists, filters and prints the main program's daily logs.
#include "logviewer/LogViewerApp.h"

int main(int argc, char** argv) {
  vyd::logviewer::CLogViewerApp app;
  return app.Run(argc, argv);
}
