/*
 * Turns the core's events into an open child frame, and the operator's answer back into a call on
 * the core. The three events share one path, which stores the mode, builds document and frame,
 * finds the configuration's name, prepares the document and then fills the views. The stored mode
 * is the state that links both directions: it is compared by text when a reply is due and picks
 * the core method, so it must stay unchanged between event and answer. Replies first hide the
 * editor and free the main program's window, and only then look at the core.
 */
#include "configeditor/app/VYD_GUIApp.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "configeditor/app/ChildFrame.h"
#include "configeditor/app/MainFrame.h"
#include "configeditor/ui/InfoView.h"
#include "configeditor/ui/InfoViewShow.h"
#include "configeditor/ui/WorkView.h"
#include "platform/MessageService.h"
#include "platform/component/Component.h"
#include "platform/winmsg/Window.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::configeditor {

using platform::FAILED;
using platform::SUCCEEDED;

CVYD_GUIApp::CVYD_GUIApp(std::shared_ptr<core::IVYDCore> core, CMainFrame* mainFrame)
    : m_pCore(std::move(core)), m_pMainFrame(mainFrame) {}

CVYD_GUIApp::~CVYD_GUIApp() = default;

void CVYD_GUIApp::EnableMainProgram(bool enable) {
  // The window is looked up anew on each call, so no handle can go stale when the main program
  // ends or starts again in between.
  const platform::WindowHandle mavrok = platform::FindWindow(kMainProgramTitle);
  if (mavrok) platform::EnableWindow(mavrok, enable);
}

uint16_t CVYD_GUIApp::GetOwnSPId() const {
  // The 0 stands when there is no core or the call leaves the value alone.
  uint16_t id = 0;
  if (m_pCore) m_pCore->get_SP_ID(&id);
  return id;
}

// Gives false without a core, in an unknown mode and after a failing call, but only the failing
// call shows a message. The window is already hidden by then. In SHOW the texts are kept for
// LastMci and LastLabels, while the core gets the name alone.
bool CVYD_GUIApp::SendConfigToCore(std::string_view name, std::string_view mci, std::string_view labels) {
  if (m_pMainFrame) m_pMainFrame->hide();
  EnableMainProgram(true);
  m_LastMci = std::string(mci);
  m_LastLabels = std::string(labels);
  if (!m_pCore) return false;
  const std::string n(name), m(mci), l(labels);
  platform::HRESULT hr;
  if (m_Mode == kModeDefine)
    hr = m_pCore->Send_Defined(n, m, l);
  else if (m_Mode == kModeModify)
    hr = m_pCore->Send_Modified(n, m, l);
  else if (m_Mode == kModeShow)
    hr = m_pCore->Send_FinishShow(n);
  else
    return false;
  if (FAILED(hr)) {
    platform::AfxMessageBox(kCannotSend, platform::MB_OK);
    return false;
  }
  return true;
}

// SHOW has no cancellation of its own: cancelling and exporting both end in Send_FinishShow.
bool CVYD_GUIApp::CancelConfigToCore(std::string_view name) {
  if (m_pMainFrame) m_pMainFrame->hide();
  EnableMainProgram(true);
  if (!m_pCore) return false;
  const std::string n(name);
  platform::HRESULT hr;
  if (m_Mode == kModeDefine)
    hr = m_pCore->Send_Defined_Canceld(n);
  else if (m_Mode == kModeModify)
    hr = m_pCore->Send_Modified_Canceld(n);
  else if (m_Mode == kModeShow)
    hr = m_pCore->Send_FinishShow(n);
  else
    return false;
  if (FAILED(hr)) {
    platform::AfxMessageBox(kCannotSend, platform::MB_OK);
    return false;
  }
  return true;
}

void CVYD_GUIApp::SendErrorToCore(std::string_view name) {
  if (m_pMainFrame) m_pMainFrame->hide();
  if (m_pCore) m_pCore->Send_Error_CU(std::string(name));
  EnableMainProgram(true);
}

void CVYD_GUIApp::DefineConfig(const std::string& PConfig, const std::string& PStreams,
                               const std::shared_ptr<component::IUnknown>& PSPP) {
  OnConfigEvent(kModeDefine, PConfig, PStreams, {}, PSPP);
}

void CVYD_GUIApp::ModifyConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                               const std::shared_ptr<component::IUnknown>& PSPP) {
  OnConfigEvent(kModeModify, PConfig, PStreams, PLabel, PSPP);
}

void CVYD_GUIApp::ShowConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                             const std::shared_ptr<component::IUnknown>& PSPP) {
  OnConfigEvent(kModeShow, PConfig, PStreams, PLabel, PSPP);
}

// The reply goes out before the close, and the frame is not touched after m_Close. Callers return
// at once for the same reason.
void CVYD_GUIApp::GiveUp(CChildFrame* frame, const std::string& name) {
  CancelConfigToCore(name);
  if (frame && frame->m_Close) frame->m_Close();
}

void CVYD_GUIApp::OnConfigEvent(const char* mode, const std::string& config, const std::string& streams,
                                const std::string& labels, const std::shared_ptr<component::IUnknown>& spp) {
  // Set before anything can fail, because GiveUp picks its reply by this mode.
  m_Mode = mode;
  auto doc = m_MakeDocument ? m_MakeDocument() : std::make_unique<CVYD_GUIDoc>();
  auto* frame = new CChildFrame(*this, std::move(doc));
  if (m_MakeKestrin) frame->m_pKestrin = m_MakeKestrin();
  if (m_pMainFrame) m_pMainFrame->AddChildFrame(frame);
  // The name the core knows the configuration by, for a cancellation before the document
  // holds one: the defined name, or the name in a CONFDEF block's first line.
  std::string name = config;
  if (m_Mode != kModeDefine) {
    const std::string head = "CONFDEF DEF ";
    const size_t at = config.find(head);
    name.clear();
    // For "CONFDEF DEF Work 2 0 2 2 0;" at is 0, start is 12 and end is 16, which gives "Work".
    // Without such a line the name stays empty.
    if (at != std::string::npos) {
      const size_t start = at + head.size();
      const size_t end = config.find_first_of(" ;\r\n", start);
      name = config.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
  }
  std::shared_ptr<profiles::IProviderProfile> profile;
  if (!spp || FAILED(component::Query(spp, &profile)) || !profile) {
    platform::AfxMessageBox(kCannotAccessSpp);
    GiveUp(frame, name);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CVYD_GUIDoc& d = frame->Doc();
  if (m_Mode == kModeDefine)
    d.BeginDefine(config, streams, profile);
  else
    d.BeginModify(config, streams, labels, profile);
  QApplication::restoreOverrideCursor();
  if (!d.m_pTavrin) {
    // The document could not be prepared (its message was shown): nothing could be
    // exported, so the core gets the cancellation now.
    GiveUp(frame, name);
    return;
  }
  frame->Prepare();
  if (m_pMainFrame) {
    // Puts the two centres on each other: an area of 1920 x 1040 at 0,0 has its centre at 959,519
    // and a frame of 800 x 600 at 399,299, so the frame moves to 560,220.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      m_pMainFrame->move(screen->availableGeometry().center() - m_pMainFrame->rect().center());
    m_pMainFrame->showNormal();
    m_pMainFrame->raise();
    m_pMainFrame->activateWindow();
    m_pMainFrame->LeaveTopmost();
  }
  // Comes after both early exits, so an event that was given up has not disabled the main program.
  // SHOW leaves it usable.
  if (m_Mode != kModeShow) EnableMainProgram(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (m_Mode == kModeShow) {
    frame->ShowView()->AttachWorkView(frame->GetWorkView());
    frame->GetWorkView()->FillTrees(frame->ShowView(), true);
  } else {
    frame->InfoView()->AttachWorkView(frame->GetWorkView());
    frame->GetWorkView()->FillTrees(frame->InfoView(), false);
  }
  QApplication::restoreOverrideCursor();
  frame->m_bReady = true;
}

void CVYD_GUIApp::CloseGUI() {
  // Queued, so the close runs from the event loop and not inside the core's call. With the frame
  // as context, Qt drops the call if the frame is destroyed first.
  if (m_pMainFrame) QMetaObject::invokeMethod(m_pMainFrame, [frame = m_pMainFrame] { frame->close(); },
                                              Qt::QueuedConnection);
  EnableMainProgram(true);
}

}  // namespace vyd::configeditor
