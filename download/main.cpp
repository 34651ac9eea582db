// download: the device software download program. Identifies a KORVA device and its
// boards over a serial port and loads software into its interface board, S0 unit and
// audio boards.
#include "download/DownloadApp.h"

int main(int argc, char** argv) {
  vyd::download::CDownloadApp app;
  return app.Run(argc, argv);
}
