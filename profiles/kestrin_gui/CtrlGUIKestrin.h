#pragma once
// The profile editor (coclass CtrlGUIKestrin, libkestrin_gui.so): the dialogs of the
// profile database, shown for the database's server from its own thread. Every dialog is
// modal, has no owner and stays on top of other windows:
//
//   SelectProfile        the profile choice (CSelectProfileDlg)
//   GetLocalProfileFile  the file-open dialog for profile files (CDlgOpenProfile)
//   ShowSPP              the profile sheet: 13 read-only pages of one profile object
//   ShowSPP_Usage        the same, with used/free bars on the pages SUB, DS, PS, SC, FIDC
//   ChangeProfileName    the rename dialog (CChangeProfileNameDlg)
//
// The object keeps nothing between calls. It needs the process's QApplication.
//
//   std::shared_ptr<vyd::profiles::ICtrlGUIKestrin> editor;
//   if (vyd::profiles::CreateCtrlGUIKestrin(&editor) == S_OK) editor->ShowSPP("A", profile);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component/Interface.h"
#include "profiles/kestrin_gui/KestrinGuiInterfaces.h"
#include "profiles/kestrin_gui/PageView.h"
#include "profiles/kestrin_gui/ProfilePage.h"
#include "profiles/kestrin_gui/PropertySheetWithLogoDlg.h"

namespace vyd::profiles {

// Registration names and identifiers of the class and its interfaces.
inline constexpr const char* kCtrlGUIKestrinProgId = "Kestrin_Gui.CtrlGUIKestrin.1";
inline constexpr const char* kCtrlGUIKestrinVersionIndependentProgId = "Kestrin_Gui.CtrlGUIKestrin";
inline constexpr const char* kCtrlGUIKestrinDescription = "CtrlGUIKestrin Class";
inline constexpr const char* kCLSID_CtrlGUIKestrin = "{7E5B2C41-93D8-4F0A-B6E1-2A4C8D90F317}";
inline constexpr const char* kLIBID_Kestrin_Gui = "{C3A91E06-5D27-4B8F-9A40-61E2F7B5D8C9}";
inline constexpr const char* kIID_ICtrlGUIKestrin = "{5F0D84B2-1C6E-4A97-8E3B-D92A7F41C065}";
inline constexpr const char* kDIID__ICtrlGUIKestrinEvents = "{A84E13C7-6B2F-4D59-9C81-3E7F05B2A6D4}";

// The logo of the profile sheet.
inline constexpr const char* kProfileLogo = "SPP";

// The counts of ShowSPP_Usage for the id pages.
struct UsageCounts {
  uint32_t sub = 0, ds = 0, ps = 0, sc = 0, fidc = 0;
};

// The sheet that ShowSPP shows: the 13 pages in their order (Limits, Stream Limits, SUB,
// SC, FIDC, PS, DS, LIH, LIS, LNH, LNS, Annsend, Valid FIGs) in a sheet with the caption
// and the logo "SPP". It owns its pages.
class CProfileSheet {
 public:
  CProfileSheet(std::string_view caption, Profile profile, std::optional<UsageCounts> usage = std::nullopt);
  ~CProfileSheet();
  CProfileSheet(const CProfileSheet&) = delete;
  CProfileSheet& operator=(const CProfileSheet&) = delete;

  CPropertySheetWithLogoDlg& Sheet() { return *sheet_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CProfilePage* Page(int index) const { return pages_.at(index).get(); }
  int DoModal() { return sheet_->DoModal(); }

 private:
  std::vector<std::unique_ptr<CProfilePage>> pages_;
  std::unique_ptr<CPropertySheetWithLogoDlg> sheet_;
};

class CCtrlGUIKestrin final : public ICtrlGUIKestrin,
                              public component::ConnectionPoint<_ICtrlGUIKestrinEvents> {
 public:
  // S_OK for ICtrlGUIKestrin.
  static HRESULT InterfaceSupportsErrorInfo(std::string_view interfaceName);

  // The chosen name, or "CURRENT" when none was chosen or the dialog was closed.
  HRESULT SelectProfile(const std::string& PSPPs, std::string* PSPP) override;
  // Both empty when the operator cancels.
  HRESULT GetLocalProfileFile(std::string* Path, std::string* FileName) override;
  // E_POINTER without a profile object.
  HRESULT ShowSPP(const std::string& PName, const std::shared_ptr<component::IUnknown>& PSPP) override;
  HRESULT ShowSPP_Usage(const std::string& PName, const std::shared_ptr<component::IUnknown>& PSPP,
                        uint32_t PSUBUse, uint32_t PDSUse, uint32_t PPSUse, uint32_t PSCUse,
                        uint32_t PFIDCUse) override;
  // The name edited with OK, unchanged otherwise.
  HRESULT ChangeProfileName(std::string* PProfileName) override;
};

// The in-process factory of the class. E_FAIL (with the error info) when the process has
// no QApplication for the dialogs.
HRESULT CreateCtrlGUIKestrin(std::shared_ptr<ICtrlGUIKestrin>* object);

}  // namespace vyd::profiles
