// tovaly: the ensemble-provider simulator. Plays the ensemble provider's end of the STI-C
// link to the control-file core, for tests and as the station's embedded default.
#include "simulator/TovalyApp.h"

int main(int argc, char** argv) {
  vyd::simulator::CTovalyApp app;
  return app.Run(argc, argv);
}
