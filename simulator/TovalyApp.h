#pragma once
// The program tovaly: the application start, the station folder as the working
// directory, and the dialog run modally until it closes.
namespace vyd::simulator {

class CTovalyApp {
 public:
  int Run(int argc, char** argv);
};

}  // namespace vyd::simulator
