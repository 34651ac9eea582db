#pragma once
// The in/out pages of the state report: a bar chart (219) of the in and out counts of one
// FIG type per extension, the bar sets "Incomming" and "Outgoing" over the value axis
// "Count". FIG 0 shows the extensions between its two sliders (220 from, 221 to; either may
// stand higher), FIG 1 the extensions 0 to 5 and FIG 5 0 to 2. A page draws when it is
// shown and, while it is the active page, every 5 s (timer 1).
#include <QPointer>
#include <QTimer>

#include <cstdint>

#include "figverify/FigCheck.h"
#include "platform/ui/PropertyPage.h"

#include <QSlider>

#include "figverify/MSChart.h"

namespace vyd::figverify {


inline constexpr int IDC_CHART = 219;
inline constexpr int IDC_SLIDER_FROM = 220;
inline constexpr int IDC_SLIDER_TO = 221;
inline constexpr int ID_TIMER_DRAW = 1;
inline constexpr int kDrawElapseMs = 5000;

class CPP_State_FIG : public platform::PropertyPage {
 public:
  CPP_State_FIG(platform::DialogTemplate t, uint8_t figType, int rows, const CountTable& in, const CountTable& out);

  CMSChart* Chart() const { return m_Chart; }
  // Timer 1 runs while the page is active.
  bool TimerRunning() const { return m_Timer.isActive(); }
  int TimerInterval() const { return m_Timer.interval(); }
  // What timer 1 does.
  virtual void OnTimer(int id);

  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnReset() override;
  bool OnApply() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  virtual void Draw();
  // The count of an extension, as a decimal text ("0" when there is none).
  std::string InCount(unsigned extension) const;
  std::string OutCount(unsigned extension) const;

  const uint8_t m_FigType;
  const int m_Rows;
  const CountTable& m_In;
  const CountTable& m_Out;
  QPointer<CMSChart> m_Chart;
  QTimer m_Timer;
};

class CPP_State_FIG_0 final : public CPP_State_FIG {
 public:
  CPP_State_FIG_0(const CountTable& in, const CountTable& out);
  QSlider* From() const { return m_From; }
  QSlider* To() const { return m_To; }
  bool OnSetActive() override;

 protected:
  void CreateControls(platform::DialogBuilder& b) override;
  void Draw() override;

 private:
  QPointer<QSlider> m_From;
  QPointer<QSlider> m_To;
};

class CPP_State_FIG_1 final : public CPP_State_FIG {
 public:
  CPP_State_FIG_1(const CountTable& in, const CountTable& out);
};

class CPP_State_FIG_5 final : public CPP_State_FIG {
 public:
  CPP_State_FIG_5(const CountTable& in, const CountTable& out);
};

}  // namespace vyd::figverify
