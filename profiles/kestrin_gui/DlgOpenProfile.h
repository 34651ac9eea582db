#pragma once
// The file-open dialog for profile files: "Open Profile Data Base !", the files "*.spp"
// of the station folder, "Profile.spp" proposed, the file required to exist; it stays on
// top of other windows. (The desktop's own dialog is not used, so that it looks and
// behaves the same everywhere; it has no read-only box and no Help.)
#include <QFileDialog>
#include <string>

namespace vyd::profiles {

inline constexpr const char* kOpenProfileTitle = "Open Profile Data Base !";
inline constexpr const char* kProfileFilter = "Profile Files (*.spp)";
inline constexpr const char* kDefaultProfileFile = "Profile.spp";

class CDlgOpenProfile final {
 public:
  CDlgOpenProfile();

  QFileDialog& Dialog() { return dialog_; }
  // IDOK or IDCANCEL.
  int DoModal();
  // The chosen file's full path and its name with extension; empty after a cancel.
  const std::string& GetPathName() const { return path_; }
  const std::string& GetFileName() const { return name_; }

 private:
  QFileDialog dialog_;
  std::string path_;
  std::string name_;
};

}  // namespace vyd::profiles
