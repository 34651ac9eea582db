#pragma once
// The main view on a fake document and a recording device link, with what it posts to
// the main window and to itself, and configurations with streams and FIG files for the
// pictures.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

#include "mainprogram/ui/shell/MavrokView.h"
#include "mainprogram/ui/tests/FakeUiDocument.h"
#include "mainprogram/ui/tests/StandIns.h"

namespace vyd::mainprogram::testing {

inline CStreamData Stream(const std::string& name, uint16_t type, uint32_t rate, uint32_t coding, uint8_t codec = 0) {
  CStreamData s;
  s.SetName(name);
  s.SetType(type);
  s.SetRate(rate);
  s.SetCodingMode(coding);
  s.SetCodecAddress(codec);
  return s;
}

// A FIG file as its configuration file gives it: a static one on air is selected for the
// broadcast; a conditional one is selected with its configuration and switched on (or
// off) by its condition.
inline CFIGFileData FigFile(const std::string& name, uint8_t type, bool running, bool error, int bps) {
  CFIGFileData f;
  f.SetName(name);
  f.SetType(type);
  f.SetSelected(type == kFigFileConditional || running);
  f.SetCondFlag(type == kFigFileConditional && running);
  f.SetError(error);
  f.SetFigBps(bps);
  return f;
}

// The device's encoders: a DAB encoder (129), a DAB+ encoder (130), an ADR converter (113).
inline CCodecTable Codecs() {
  CCodecTable t{};
  for (CCodecData& c : t) c.SetAddress(255);
  t[0].SetAddress(129);
  t[0].SetEquipment(18);
  t[1].SetAddress(130);
  t[1].SetEquipment(19);
  t[2].SetAddress(113);
  t[2].SetEquipment(1);
  return t;
}

// A configuration as the pictures show it.
inline void FillShowcase(FakeUiDocument& doc) {
  doc.codecs = Codecs();
  CConfiguration& c = doc.shown;
  c.SetName("MORNING");
  c.SetProfileName("SPP_A");
  c.SetFicCapacity(2000);
  CStreamData a = Stream("Radio One", 0, 576, 3, 129);
  a.SetErrorState(3);
  CStreamData b = Stream("Radio Two+", 0, 288, 15, 130);
  b.SetErrorState(1);
  CStreamData e = Stream("Ext Classic", 0, 384, 5, 0);
  e.SetExternal(2);
  CStreamData d = Stream("Traffic Data", 1, 48, 0);
  CStreamData f = Stream("FIG Stream", 4, 24, 0);
  CStreamData p = Stream("Packets", 3, 1, 0);
  p.SetVirtual(1);
  c.GetStreamList() = {a, b, e, d, f, p};
  c.GetFigFileList() = {FigFile("MORNING_ff", 0, true, false, 120), FigFile("LABELS", 0, false, false, 40),
                        FigFile("TRAFFIC_TA", 4, true, false, 16), FigFile("BROKEN", 0, false, true, 8)};
  doc.stored["01aLABELS"] = true;
  doc.current = c;
  doc.work = c;
  doc.work.SetName("EVENING");
  doc.next = c;
  doc.next.SetName("NEWS");
  doc.oUsedSlots = 32;
}

class ViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { MakeApplication(); }
  CMavrokView::Context ViewContext() {
    CMavrokView::Context ctx;
    ctx.document = &doc_;
    ctx.deviceLink = &link_;
    ctx.enableMainWindow = [this](bool on) { enables_.push_back(on); };
    ctx.postToMainWindow = [this](int id) { toMain_.push_back(id); };
    ctx.postToView = [this](int id) { toView_.push_back(id); };
    ctx.initialConfigSwitch = [this] { return ic_; };
    ctx.onTimer = [this](platform::UINT_PTR id) { ticks_.push_back(static_cast<int>(id)); };
    return ctx;
  }
  void OpenView() {
    view_ = std::make_unique<CMavrokView>(ViewContext());
    view_->OnInitialUpdate();
    view_->show();
    QApplication::processEvents();
  }

  FakeUiDocument doc_;
  RecordingDeviceLink link_;
  bool ic_ = false;
  std::vector<bool> enables_;
  std::vector<int> toMain_, toView_, ticks_;
  std::unique_ptr<CMavrokView> view_;
};

}  // namespace vyd::mainprogram::testing
