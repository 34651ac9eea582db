/*
 * Turns each editor call into one modal dialog that lives for the length of the call, and hands
 * the operator's answer back through the out parameters. Both ShowSPP calls build a CProfileSheet,
 * which makes the pages over one profile object, gives them to the logo sheet and runs it. A
 * cancelled dialog still returns S_OK, so a caller has to look at the returned strings to learn
 * what happened.
 */
#include "profiles/kestrin_gui/CtrlGUIKestrin.h"

#include <QApplication>

#include "platform/MessageService.h"
#include "platform/Status.h"
#include "profiles/database/SppRecord.h"
#include "profiles/kestrin_gui/ChangeProfileNameDlg.h"
#include "profiles/kestrin_gui/DlgOpenProfile.h"
#include "profiles/kestrin_gui/PP_ANNSEND.h"
#include "profiles/kestrin_gui/PP_FIGBlock.h"
#include "profiles/kestrin_gui/PP_IdPage.h"
#include "profiles/kestrin_gui/PP_LinkagePage.h"
#include "profiles/kestrin_gui/PP_OtherLimits.h"
#include "profiles/kestrin_gui/PP_StreamLimits.h"
#include "profiles/kestrin_gui/SelectProfileDlg.h"

namespace vyd::profiles {

using platform::E_POINTER;
using platform::S_OK;

CProfileSheet::CProfileSheet(std::string_view caption, Profile profile, std::optional<UsageCounts> usage) {
  // Without usage counts the id pages get nullopt rather than 0: a count of 0 would still show the
  // bar, while nullopt makes FillIdPage hide it.
  const auto count = [&](uint32_t UsageCounts::*member) -> std::optional<uint32_t> {
    if (!usage) return std::nullopt;
    return (*usage).*member;
  };
  pages_.push_back(std::make_unique<CPP_OtherLimits>(profile));
  pages_.push_back(std::make_unique<CPP_StreamLimits>(profile));
  pages_.push_back(std::make_unique<CPP_SUB>(profile, count(&UsageCounts::sub)));
  pages_.push_back(std::make_unique<CPP_SC>(profile, count(&UsageCounts::sc)));
  pages_.push_back(std::make_unique<CPP_FIDC>(profile, count(&UsageCounts::fidc)));
  pages_.push_back(std::make_unique<CPP_PS>(profile, count(&UsageCounts::ps)));
  pages_.push_back(std::make_unique<CPP_DS>(profile, count(&UsageCounts::ds)));
  pages_.push_back(std::make_unique<CPP_LIH>(profile));
  pages_.push_back(std::make_unique<CPP_LIS>(profile));
  pages_.push_back(std::make_unique<CPP_LNH>(profile));
  pages_.push_back(std::make_unique<CPP_LNS>(profile));
  pages_.push_back(std::make_unique<CPP_ANNSEND>(profile));
  pages_.push_back(std::make_unique<CPP_FIGBlock>(profile));
  sheet_ = std::make_unique<CPropertySheetWithLogoDlg>(caption);
  // The sheet gets plain pointers, in the order that Page() indexes; ownership stays with pages_.
  for (const auto& page : pages_) sheet_->AddPage(page.get());
  sheet_->SetLogoText(kProfileLogo);
}

CProfileSheet::~CProfileSheet() {
  // The sheet has to go while the pages it points to still exist, so it is destroyed before
  // pages_.
  sheet_.reset();
}

HRESULT CCtrlGUIKestrin::InterfaceSupportsErrorInfo(std::string_view interfaceName) {
  return interfaceName == component::InterfaceTraits<ICtrlGUIKestrin>::Name() ? S_OK : platform::S_FALSE;
}

HRESULT CCtrlGUIKestrin::SelectProfile(const std::string& PSPPs, std::string* PSPP) {
  if (!PSPP) return E_POINTER;
  CSelectProfileDlg dlg;
  dlg.SetProfiles(PSPPs);
  const int result = dlg.DoModal();
  *PSPP = result == platform::IDOK ? dlg.Chosen() : std::string(kCurrentProfileName);
  return S_OK;
}

HRESULT CCtrlGUIKestrin::GetLocalProfileFile(std::string* Path, std::string* FileName) {
  if (!Path || !FileName) return E_POINTER;
  CDlgOpenProfile dlg;
  // The result can be ignored because DoModal empties both strings first and fills them only for
  // an accepted file.
  dlg.DoModal();
  *Path = dlg.GetPathName();
  *FileName = dlg.GetFileName();
  return S_OK;
}

HRESULT CCtrlGUIKestrin::ShowSPP(const std::string& PName, const std::shared_ptr<component::IUnknown>& PSPP) {
  if (!PSPP) return E_POINTER;
  CProfileSheet sheet(PName, PSPP);
  sheet.DoModal();
  return S_OK;
}

HRESULT CCtrlGUIKestrin::ShowSPP_Usage(const std::string& PName,
                                       const std::shared_ptr<component::IUnknown>& PSPP, uint32_t PSUBUse,
                                       uint32_t PDSUse, uint32_t PPSUse, uint32_t PSCUse, uint32_t PFIDCUse) {
  if (!PSPP) return E_POINTER;
  UsageCounts usage;
  // The parameters come in the order SUB, DS, PS, SC, FIDC, which is not the order of the pages;
  // filling the fields by name keeps the counts from being swapped.
  usage.sub = PSUBUse;
  usage.ds = PDSUse;
  usage.ps = PPSUse;
  usage.sc = PSCUse;
  usage.fidc = PFIDCUse;
  CProfileSheet sheet(PName, PSPP, usage);
  sheet.DoModal();
  return S_OK;
}

HRESULT CCtrlGUIKestrin::ChangeProfileName(std::string* PProfileName) {
  if (!PProfileName) return E_POINTER;
  CChangeProfileNameDlg dlg;
  dlg.m_ProfileName = *PProfileName;
  if (dlg.DoModal() == platform::IDOK) *PProfileName = dlg.m_ProfileName;
  return S_OK;
}

HRESULT CreateCtrlGUIKestrin(std::shared_ptr<ICtrlGUIKestrin>* object) {
  if (!object) return E_POINTER;
  // Emptied before the check below, so a failed creation never leaves the caller with an earlier
  // object.
  object->reset();
  // A bare QCoreApplication is not enough, since widgets need a QApplication; the cast gives null
  // for both a missing and a non-GUI application.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return platform::Error("The profile editor needs the program's QApplication for its dialogs.",
                           platform::E_FAIL);
  *object = std::make_shared<CCtrlGUIKestrin>();
  return S_OK;
}

}  // namespace vyd::profiles
