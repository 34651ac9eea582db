/*
 * Charts the in and out counts of one FIG type per extension and redraws them on a timer while the
 * page is active. The base class looks the counts up in two tables it holds by reference, which
 * must outlive the page, and writes them through the virtual Draw. The FIG 0 page overrides Draw
 * to show only the extensions between its sliders, and redraws when these change as well.
 */
#include "figverify/PP_State_FIG.h"

#include <QSlider>

#include <algorithm>

#include "figverify/MSChart.h"

namespace vyd::figverify {

namespace {

// Looks up the type and then the extension without adding entries; a miss at either level gives
// "0", so an extension never counted still gets a value.
std::string CountOf(const CountTable& table, uint8_t type, unsigned extension) {
  const auto t = table.find(type);
  if (t == table.end()) return "0";
  const auto e = t->second.find(static_cast<uint8_t>(extension));
  return e == t->second.end() ? "0" : std::to_string(e->second);
}

ChartDesign Design(int rows) { return {{"Incomming", "Outgoing"}, "Count", rows}; }

}  // namespace

CPP_State_FIG::CPP_State_FIG(platform::DialogTemplate t, uint8_t figType, int rows, const CountTable& in,
                             const CountTable& out)
    : PropertyPage(std::move(t)), m_FigType(figType), m_Rows(rows), m_In(in), m_Out(out) {
  m_Timer.setInterval(kDrawElapseMs);
  QObject::connect(&m_Timer, &QTimer::timeout, this, [this] { OnTimer(ID_TIMER_DRAW); });
}

void CPP_State_FIG::CreateControls(platform::DialogBuilder& b) {
  m_Chart = b.Control(new CMSChart(Design(m_Rows), b.Dialog()), IDC_CHART, 7, 7, Template().cx - 14, 170);
  // the design's row labels "0" to rows - 1
  for (int r = 1; r <= m_Rows; ++r) {
    // SetRow picks the row that the next label or value goes to. Rows count from 1 and extensions
    // from 0, so extension 5 is row 6.
    m_Chart->SetRow(r);
    m_Chart->SetRowLabel(std::to_string(r - 1));
  }
  m_Chart->Refresh();
}

std::string CPP_State_FIG::InCount(unsigned extension) const { return CountOf(m_In, m_FigType, extension); }
std::string CPP_State_FIG::OutCount(unsigned extension) const { return CountOf(m_Out, m_FigType, extension); }

// Writes the values only: the labels are fixed by CreateControls, and the callers refresh the
// chart afterwards.
void CPP_State_FIG::Draw() {
  if (!m_Chart) return;
  for (int column = 1; column <= 2; ++column) {
    m_Chart->SetColumn(column);
    for (int r = 1; r <= m_Chart->GetRowCount(); ++r) {
      m_Chart->SetRow(r);
      m_Chart->SetData(column == 1 ? InCount(static_cast<unsigned>(r - 1)) : OutCount(static_cast<unsigned>(r - 1)));
    }
  }
}

void CPP_State_FIG::OnTimer(int id) {
  if (id != ID_TIMER_DRAW) return;
  Draw();
  if (m_Chart) m_Chart->Refresh();
}

bool CPP_State_FIG::OnSetActive() {
  if (!PropertyPage::OnSetActive()) return false;
  Draw();
  if (m_Chart) m_Chart->Refresh();
  m_Timer.start();
  return true;
}

bool CPP_State_FIG::OnKillActive() {
  if (!PropertyPage::OnKillActive()) return false;
  // Reached only when the base class lets the page go; if it refuses, the page stays active and
  // keeps its timer.
  m_Timer.stop();
  return true;
}

void CPP_State_FIG::OnReset() {
  m_Timer.stop();
  PropertyPage::OnReset();
}

bool CPP_State_FIG::OnApply() {
  m_Timer.stop();
  return PropertyPage::OnApply();
}

CPP_State_FIG_0::CPP_State_FIG_0(const CountTable& in, const CountTable& out)
    : CPP_State_FIG({110, "In/Out 0-FIGs", 620, 220}, 0, 32, in, out) {}

void CPP_State_FIG_0::CreateControls(platform::DialogBuilder& b) {
  CPP_State_FIG::CreateControls(b);
  b.Text("from", 7, 183, 20, 8);
  m_From = b.Slider(IDC_SLIDER_FROM, 28, 181, Template().cx - 35, 14);
  b.Text("to", 7, 199, 20, 8);
  m_To = b.Slider(IDC_SLIDER_TO, 28, 197, Template().cx - 35, 14);
  for (QSlider* s : {m_From.data(), m_To.data()}) {
    // Without tracking, valueChanged is held back while the slider is dragged, so the chart is not
    // redrawn for each position passed.
    s->setTracking(false);
    QObject::connect(s, &QSlider::sliderReleased, this, [this] {
      Draw();
    });
    // a position set from the keyboard or by the program counts as released
    QObject::connect(s, &QSlider::valueChanged, this, [this, s] {
      if (!s->isSliderDown()) Draw();
    });
  }
}

bool CPP_State_FIG_0::OnSetActive() {
  // The base call already runs this class's Draw, with the sliders as they stood; the range is
  // then reset to all extensions, 0 to 31, and drawn again.
  if (!PropertyPage::OnSetActive()) return false;
  if (m_From && m_To && m_Chart) {
    const int last = std::max(m_Rows, 1) - 1;
    for (QSlider* s : {m_From.data(), m_To.data()}) {
      // Blocking the signals keeps each setRange and setValue from running Draw while only one
      // slider has been set.
      const QSignalBlocker block(s);
      s->setRange(0, last);
    }
    {
      const QSignalBlocker block(m_From);
      m_From->setValue(0);
    }
    {
      const QSignalBlocker block(m_To);
      m_To->setValue(last);
    }
  }
  Draw();
  // Starting a running timer begins its interval anew, so the next tick comes a full period after
  // this draw.
  m_Timer.start();
  return true;
}

void CPP_State_FIG_0::Draw() {
  if (!m_Chart || !m_From || !m_To) return;
  const int first = std::min(m_From->value(), m_To->value());
  const int last = std::max(m_From->value(), m_To->value());
  // The row count is set before rows are addressed. Sliders at 20 and 10 give first 10 and last
  // 20, hence 11 rows, with extension 10 in row 1 and 20 in row 11. The labels are rewritten
  // because a row stands for another extension whenever first changes.
  m_Chart->SetRowCount(last - first + 1);
  for (int column = 1; column <= 2; ++column) {
    m_Chart->SetColumn(column);
    for (int e = first; e <= last; ++e) {
      m_Chart->SetRow(e - first + 1);
      m_Chart->SetRowLabel(std::to_string(e));
      m_Chart->SetData(column == 1 ? InCount(static_cast<unsigned>(e)) : OutCount(static_cast<unsigned>(e)));
    }
  }
  // Refreshes here, unlike the base Draw, because the slider handlers call Draw alone.
  m_Chart->Refresh();
}

CPP_State_FIG_1::CPP_State_FIG_1(const CountTable& in, const CountTable& out)
    : CPP_State_FIG({111, "In/Out 1-FIGs", 620, 190}, 1, 6, in, out) {}

CPP_State_FIG_5::CPP_State_FIG_5(const CountTable& in, const CountTable& out)
    : CPP_State_FIG({112, "In/Out 5-FIGs", 620, 190}, 5, 3, in, out) {}

}  // namespace vyd::figverify
