#pragma once
// The application object of the download program: the main window (CDownloadMainDlg),
// run modally; the program ends when it closes. The command line names the INI file of
// the default software files (else "version.ini" in the station folder).
#include <string>

namespace vyd::download {

class CDownloadApp {
 public:
  int Run(int argc, char** argv);
  // The command line after the program's name, its arguments joined by blanks.
  static std::string CommandLine(int argc, char** argv);
};

}  // namespace vyd::download
