#pragma once
// The id-range page of the define sheet, one per id kind: the kind's locked ranges of the
// local profile on the left ("This IDs are not allowed:", list 204), its valid ranges on
// the right ("This IDs are allowed:", list 205), each row a range From - To in the page's
// format. Selecting a row puts its range into that side's up-down pair (From 206/208 and
// To 211/212 on the left, 207/209 and 213/214 on the right); ">>" (210) allows the range
// chosen on the left (Unlock_IDs), "<<" (215) forbids the one chosen on the right
// (Lock_IDs). The profile changes at once; Cancel puts the kind's locking back as it was
// when the page was made.
//
// The up-down controls hold 15 bits: a range's ends go into them as their low 15 bits,
// and the bits above come back from the selected row.
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/component/VariantArray.h"
#include "platform/ui/PropertyPage.h"
#include "profiles/profile/ProfileInterfaces.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "figverify/UpDownCtrl.h"

namespace vyd::figverify {


inline constexpr int IDD_PP_IDALOC = 107;
inline constexpr int IDC_LIST_LOCKED = 204;
inline constexpr int IDC_LIST_VALID = 205;
inline constexpr int IDC_EDIT_LOCKED_FROM = 206;
inline constexpr int IDC_EDIT_VALID_FROM = 207;
inline constexpr int IDC_SPIN_LOCKED_FROM = 208;
inline constexpr int IDC_SPIN_VALID_FROM = 209;
inline constexpr int IDC_ALLOW = 210;
inline constexpr int IDC_EDIT_LOCKED_TO = 211;
inline constexpr int IDC_SPIN_LOCKED_TO = 212;
inline constexpr int IDC_EDIT_VALID_TO = 213;
inline constexpr int IDC_SPIN_VALID_TO = 214;
inline constexpr int IDC_FORBID = 215;

class CPP_IDALOC final : public platform::PropertyPage {
 public:
  // kind: "SUB", "SC", "FIDC", "PS", "DS", "LIH", "LIS", "LNH" or "LNS", which is also the
  // page's title; format: how ids are written ("%.2X", ...).
  CPP_IDALOC(std::shared_ptr<profiles::IProviderProfile> profile, std::string kind, std::string format,
             int base = 16);

  const std::string& Kind() const { return m_Kind; }

  bool OnSetActive() override;
  void OnReset() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  bool OnInitDialog() override;

 private:
  struct Side {
    QPointer<QTreeWidget> list;
    QPointer<QLineEdit> from;
    QPointer<QLineEdit> to;
    QPointer<CUpDownCtrl> fromSpin;
    QPointer<CUpDownCtrl> toSpin;
    QPointer<QPushButton> button;
  };

  void Fill();
  void FillList(QTreeWidget* list, const component::VariantArray& ranges, uint32_t number);
  void EnableSide(Side& side, bool enable);
  void OnSelect(bool left);
  // ">>" (left, Unlock_IDs) and "<<" (right, Lock_IDs).
  void OnMove(bool left);

  std::shared_ptr<profiles::IProviderProfile> m_Profile;
  std::string m_Kind;
  std::string m_Format;
  int m_Base;
  component::VariantArray m_LockedAtStart;
  uint32_t m_LockedCount = 0;
  Side m_Left;
  Side m_Right;
};

}  // namespace vyd::figverify
