#pragma once
// The two sheets of the FIG checking component, run modally on the component's thread:
//   "Define valid parameters !" (DefineSubSet): the id-range pages of the nine id kinds
//   over the local profile, then the legal-extension pages of FIG 0, FIG 1 and FIG 5;
//   "Halvet State !" (the hidden window's command 5000): the in/out charts of FIG 0,
//   FIG 1 and FIG 5, then the scanned-id pages of the nine kinds. Only one state report
//   is shown at a time: it is a titled window, and a report asked for while a window of
//   that title exists does nothing.
#include <memory>

#include "figverify/FigCheck.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::figverify {

inline constexpr const char* kDefineSheetTitle = "Define valid parameters !";
inline constexpr const char* kStateSheetTitle = "Halvet State !";

// Runs the define sheet; true after OK, with the three pages' masks in masks (Cancel
// leaves them). The id-range pages change the profile while the sheet runs.
bool RunDefineSheet(const std::shared_ptr<profiles::IProviderProfile>& profile, LegalMasks& masks);

// Runs the state report over the engine's tables, unless one is shown already.
void RunStateReport(const CFigCheck& check);

}  // namespace vyd::figverify
