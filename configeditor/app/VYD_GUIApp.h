#pragma once
// The configuration editor's application object: the link to the control-file core and
// the handling of its events, the mode of the configuration in work, and the replies to
// the core.
//
// The core raises DefineConfig, ModifyConfig and ShowConfig; each sets the mode, opens a
// document in a new child frame, prepares it from the event's texts and profile, shows
// the main window and fills the views. The operator's Export or Cancel in the child frame
// replies through SendConfigToCore or CancelConfigToCore, which hide the main window
// again. CloseGUI closes the main window (and so ends the program) without a reply.
//
// While a configuration is defined or modified the main program's window "Mavrok" is
// disabled; every reply, Export, Cancel and CloseGUI enable it again. The request is
// posted to the window's program, which applies it (a missing window is skipped).
//
// An event whose profile object lacks IProviderProfile, or whose document could not be
// prepared, is answered at once with the mode's cancellation (Send_FinishShow in SHOW),
// after its message, so that the core never waits for a reply that cannot come.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "configeditor/EditorApp.h"
#include "configeditor/VYD_GUIDoc.h"
#include "core/CoreInterfaces.h"
#include "profiles/kestrin/KestrinInterfaces.h"

namespace vyd::configeditor {

class CMainFrame;
class CChildFrame;

// The application's messages (string resources 130, 131 and 134).
inline constexpr const char* kCannotCreateCore = "Cannot create the VYD_Core object !";
inline constexpr const char* kCannotAccessSpp = "Cannot access to SPP !";
inline constexpr const char* kCannotSend = "Cannot send the MCI-Config to Mavrok !";
// The title of the editor's window, and of the main program's.
inline constexpr const char* kEditorTitle = "VYD_GUI";
inline constexpr const char* kMainProgramTitle = "Mavrok";

class CVYD_GUIApp : public IEditorApp, public core::_IVYDCoreEvents {
 public:
  CVYD_GUIApp(std::shared_ptr<core::IVYDCore> core, CMainFrame* mainFrame);
  ~CVYD_GUIApp() override;

  // IEditorApp
  std::string GetMode() const override { return m_Mode; }
  void SendErrorToCore(std::string_view name) override;
  uint16_t GetOwnSPId() const override;

  bool SendConfigToCore(std::string_view name, std::string_view mci, std::string_view labels);
  bool CancelConfigToCore(std::string_view name);
  void SetMode(std::string_view mode) { m_Mode = std::string(mode); }

  // _IVYDCoreEvents
  void DefineConfig(const std::string& PConfig, const std::string& PStreams,
                    const std::shared_ptr<component::IUnknown>& PSPP) override;
  void ModifyConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                    const std::shared_ptr<component::IUnknown>& PSPP) override;
  void ShowConfig(const std::string& PConfig, const std::string& PStreams, const std::string& PLabel,
                  const std::shared_ptr<component::IUnknown>& PSPP) override;
  void CloseGUI() override;

  // The main program's window enabled or disabled (a posted request).
  static void EnableMainProgram(bool enable);
  CMainFrame* MainFrame() const { return m_pMainFrame; }
  const std::string& LastMci() const { return m_LastMci; }
  // Makes the document of each event (by default one on the server tavrin).
  std::function<std::unique_ptr<CVYD_GUIDoc>()> m_MakeDocument;
  // Makes the profile database object of each child frame (none: "Service Provider
  // Profile" does nothing).
  std::function<std::shared_ptr<profiles::IKestrin>()> m_MakeKestrin;
  const std::string& LastLabels() const { return m_LastLabels; }

 private:
  void OnConfigEvent(const char* mode, const std::string& config, const std::string& streams,
                     const std::string& labels, const std::shared_ptr<component::IUnknown>& spp);
  // The mode's cancellation for an event that could not be carried out.
  void GiveUp(CChildFrame* frame, const std::string& name);

  std::shared_ptr<core::IVYDCore> m_pCore;
  CMainFrame* m_pMainFrame;
  std::string m_Mode;
  std::string m_LastMci, m_LastLabels;
};

}  // namespace vyd::configeditor
