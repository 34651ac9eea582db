#pragma once
// The profile choice (dialog 201 "Select SPP", no system menu): a sorted list box 201 of
// the profile names and the button "SELECT", which ends the dialog with the selected
// name, or with "CURRENT" when no name is selected. The name given first (the current
// profile's) is selected at the start when it is in the list: the entry equal to it, not
// merely one that begins with it.
#include <QListWidget>
#include <QPointer>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Dialog.h"

namespace vyd::profiles {

inline constexpr int IDD_SELECT_PROFILE = 201;
inline constexpr int IDC_PROFILE_LIST = 201;

class CSelectProfileDlg final : public platform::Dialog {
 public:
  CSelectProfileDlg();

  // The list: names each followed by "\n", the current name first (empty pieces are
  // passed over).
  void SetProfiles(std::string_view list);
  // The entries as the list box sorts them (case-insensitive, as a sorted list box does).
  std::vector<std::string> Entries() const;
  // The selected entry's text, "" when none.
  std::string Selection() const;
  // What "SELECT" gave: the selected name or "CURRENT"; empty before.
  const std::string& Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> names_;
  std::string first_;
  std::string chosen_;
  QPointer<QListWidget> list_;
};

}  // namespace vyd::profiles
