#pragma once
// The rename of a profile (dialog 218 "Change Profile Name"): the edit 207 with the name,
// at most 16 characters, and OK. OK keeps the dialog open, with a message, for a name
// the profile database could not store (empty, with blanks or "}", or "CURRENT").
#include <string>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Dialog.h"

namespace vyd::profiles {

inline constexpr int IDD_CHANGE_PROFILE_NAME = 218;
inline constexpr int IDC_PROFILE_NAME = 207;
// The longest name the dialog takes.
inline constexpr int kEditedNameLength = 16;

class CChangeProfileNameDlg final : public platform::Dialog {
 public:
  CChangeProfileNameDlg();

  std::string m_ProfileName;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void DoDataExchange(platform::DataExchange& dx) override;
};

}  // namespace vyd::profiles
