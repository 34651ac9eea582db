#pragma once
// The scanned-id page of the state report, one per id kind: the ids of the kind checked so
// far, in ascending order, under "Valid IDs:" (list 226) or "False IDs:" (list 227) by the
// verdict of their first check. Filled when shown and, while the page is active, every
// second (timer 5005); an id already listed is not added again.
#include <QPointer>
#include <QTimer>

#include <string>

#include "figverify/FigCheck.h"
#include "platform/ui/PropertyPage.h"

#include <QListWidget>

namespace vyd::figverify {

inline constexpr int IDC_LIST_VALID_IDS = 226;
inline constexpr int IDC_LIST_FALSE_IDS = 227;
inline constexpr int ID_TIMER_FILL = 5005;
inline constexpr int kFillElapseMs = 1000;

class CPP_Scanned_IDs final : public platform::PropertyPage {
 public:
  // title: "\"SUB\" - IDs", ...
  CPP_Scanned_IDs(const ScannedIds& scanned, std::string kind, std::string format);

  const std::string& Kind() const { return m_Kind; }
  bool TimerRunning() const { return m_Timer.isActive(); }
  int TimerInterval() const { return m_Timer.interval(); }
  void OnTimer(int id);

  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnReset() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;

 private:
  void Fill();

  const ScannedIds& m_Scanned;
  std::string m_Kind;
  std::string m_Format;
  QPointer<QListWidget> m_Valid;
  QPointer<QListWidget> m_False;
  QTimer m_Timer;
};

}  // namespace vyd::figverify
