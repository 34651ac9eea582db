#pragma once
// The FIG checking component object: it counts and checks the FIGs of the frames a client
// gives it (CFigCheck, FigCheck.h) against a local copy of a service-provider profile, and
// shows the two sheets of HalvetSheets.h.
//
// When it is made, it makes its hidden window (no title, never shown) and the profile
// database object (the local server kestrin); without the database the object is not
// made. Init copies the named profile of the database into a profile object of this
// process (libprofile.so) and takes the legal FIG 0, FIG 1 and FIG 5 extensions from its
// FIG blocking (the low half complemented). Every id check and every id range changed on
// the define sheet works on that copy, never on the database.
//
// ViewStateReport posts the command 5000 to the hidden window; the report runs from the
// thread's message loop after the call has returned. Everything runs on the thread that
// made the object (the Qt main thread for the sheets).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "figverify/FigCheck.h"
#include "figverify/HalvetInterfaces.h"
#include "platform/winmsg/Window.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::figverify {

// The command of the hidden window that runs the state report.
inline constexpr platform::UINT ID_VIEW_STATE_REPORT = 5000;

struct HalvetSetup {
  // The profile database (default: the local server com.vandrel.Kestrin).
  std::function<HRESULT(std::shared_ptr<profiles::IKestrin>*)> makeKestrin;
  // A new in-process profile object (default: libprofile.so's).
  std::function<HRESULT(std::shared_ptr<profiles::IProviderProfile>*)> makeProfile;
};

class CHalvet final : public IHalvet, public component::ConnectionPoint<_IHalvetEvents> {
  struct Token {};

 public:
  // The object, not yet constructed.
  static std::shared_ptr<CHalvet> Create(HalvetSetup setup = {});
  CHalvet(Token, HalvetSetup setup);
  ~CHalvet() override;
  CHalvet(const CHalvet&) = delete;
  CHalvet& operator=(const CHalvet&) = delete;

  // The hidden window and the profile database; E_FAIL (with the reason) when the
  // database cannot be made.
  HRESULT FinalConstruct();
  // Destroys the hidden window.
  void FinalRelease();

  // S_OK for IHalvet, S_FALSE for any other interface.
  static HRESULT InterfaceSupportsErrorInfo(std::string_view interfaceName);

  // IHalvet
  HRESULT Check_FIGs(const std::string& pFIG_Frame, std::string* pResult_Frame) override;
  HRESULT Init(const std::string& ProfileName) override;
  // Before the first Init there is no profile to narrow: E_FAIL.
  HRESULT DefineSubSet() override;
  HRESULT ViewStateReport() override;

  // What the sheets and tests read.
  const CFigCheck& Check() const { return m_Check; }
  const LegalMasks& Masks() const { return m_Check.Masks(); }
  const std::shared_ptr<profiles::IProviderProfile>& LocalProfile() const { return m_LocalProfile; }
  platform::WindowHandle HiddenWindow() const { return m_Window.Handle(); }

 private:
  void OnViewStateReport();

  HalvetSetup m_Setup;
  std::shared_ptr<profiles::IKestrin> m_Kestrin;
  std::shared_ptr<profiles::IProviderProfile> m_RemoteProfile;
  std::shared_ptr<profiles::IProviderProfile> m_LocalProfile;
  std::shared_ptr<profiles::IProviderIDLimits> m_Limits;
  CFigCheck m_Check;
  platform::Window m_Window;
};

// The component's factory, exported by libhalvet.so: a constructed object as IHalvet, or
// the failure of its construction (the profile database cannot be made: E_FAIL).
HRESULT CreateHalvet(std::shared_ptr<IHalvet>* object, HalvetSetup setup = {});

}  // namespace vyd::figverify
