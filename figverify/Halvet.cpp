/*
 * Builds the checking component around one engine and a private copy of a named profile.
 * FinalConstruct has to succeed first, as it makes the window and reaches the database; Init then
 * copies the profile and hands its id limits and masks to the engine. Frames go straight to that
 * engine, DefineSubSet edits the same local copy and the masks, and the state report reads the
 * engine's tables after a trip through the window's message queue.
 */
#include "figverify/Halvet.h"

#include "figverify/HalvetSheets.h"
#include "platform/Log.h"
#include "platform/component/Component.h"
#include "profiles/profile/ProviderProfile.h"

namespace vyd::figverify {

namespace {

using platform::E_FAIL;
using platform::E_POINTER;
using platform::S_FALSE;
using platform::S_OK;

constexpr const char* kKestrinServer = "com.vandrel.Kestrin";
constexpr const char* kIHalvetName = "IHalvet";

// The FIG types whose legal extensions the component keeps.
constexpr uint16_t kMaskTypes[3] = {0, 1, 5};

}  // namespace

std::shared_ptr<CHalvet> CHalvet::Create(HalvetSetup setup) {
  return std::make_shared<CHalvet>(Token{}, std::move(setup));
}

CHalvet::CHalvet(Token, HalvetSetup setup) : m_Setup(std::move(setup)) {
  if (!m_Setup.makeKestrin) {
    m_Setup.makeKestrin = [](std::shared_ptr<profiles::IKestrin>* kestrin) {
      return component::CreateInstance(kKestrinServer, kestrin);
    };
  }
  if (!m_Setup.makeProfile) m_Setup.makeProfile = profiles::CreateProviderProfile;
}

CHalvet::~CHalvet() { m_Window.Destroy(); }

HRESULT CHalvet::FinalConstruct() {
  std::string error;
  if (!m_Window.Create({}, &error)) return platform::Error("The hidden window cannot be made: " + error);
  // The handler holds a bare this, so the window has to be gone before the object is; the
  // destructor sees to that even when FinalRelease was not called.
  m_Window.OnCommand(ID_VIEW_STATE_REPORT, [this](const platform::Message&) -> platform::LRESULT {
    OnViewStateReport();
    return 0;
  });
  std::shared_ptr<profiles::IKestrin> kestrin;
  const HRESULT hr = m_Setup.makeKestrin(&kestrin);
  if (platform::FAILED(hr) || !kestrin) {
    // Read before the cleanup, since the calls below may set the thread's error information anew.
    const auto info = platform::GetErrorInfo();
    m_Window.Destroy();
    return platform::Error("The profile database cannot be reached" +
                           (info ? ": " + info->description : std::string()));
  }
  m_Kestrin = std::move(kestrin);
  return S_OK;
}

void CHalvet::FinalRelease() { m_Window.Destroy(); }

HRESULT CHalvet::InterfaceSupportsErrorInfo(std::string_view interfaceName) {
  return interfaceName == kIHalvetName || interfaceName == kIID_IHalvet ? S_OK : S_FALSE;
}

HRESULT CHalvet::Check_FIGs(const std::string& pFIG_Frame, std::string* pResult_Frame) {
  // The engine runs even without a place for the result: the counts and scanned ids are updated
  // either way.
  std::string passed = m_Check.Check_FIGs(pFIG_Frame);
  if (pResult_Frame) *pResult_Frame = std::move(passed);
  return S_OK;
}

HRESULT CHalvet::Init(const std::string& ProfileName) {
  if (!m_Kestrin) return platform::Error("The profile database is not there");
  // the named profile and its text; without them everything stays as it was
  std::shared_ptr<component::IUnknown> object;
  std::shared_ptr<profiles::IProviderProfile> remote;
  if (platform::FAILED(m_Kestrin->Get_Profile(ProfileName, profiles::kIID_IProviderProfile, &object)) || !object ||
      platform::FAILED(component::Query(object, &remote)) || !remote) {
    return platform::Error("The profile database has no profile \"" + ProfileName + "\"");
  }
  std::string block;
  if (platform::FAILED(remote->Get(&block))) return platform::Error("The profile \"" + ProfileName + "\" cannot be read");
  m_RemoteProfile = std::move(remote);

  // the local copy
  m_Limits.reset();
  m_LocalProfile.reset();
  std::shared_ptr<profiles::IProviderProfile> local;
  // A failure from here on leaves no local profile: the engine gets null limits, so every id check
  // is false, but it keeps its present masks, and DefineSubSet refuses until an Init succeeds.
  if (platform::FAILED(m_Setup.makeProfile(&local)) || !local) {
    m_Check.SetProfile(nullptr, m_Check.Masks());
    return platform::Error("The local profile object cannot be made");
  }
  std::shared_ptr<profiles::IProviderIDLimits> limits;
  component::Query(local, &limits);
  if (platform::FAILED(local->Set(block))) {
    m_Check.SetProfile(nullptr, m_Check.Masks());
    return platform::Error("The profile \"" + ProfileName + "\" cannot be copied");
  }
  LegalMasks masks;
  uint64_t* slots[3] = {&masks.fig0, &masks.fig1, &masks.fig5};
  for (int i = 0; i < 3; ++i) {
    uint32_t high = 0, low = 0;
    // The low word marks blocked extensions, the mask legal ones: low 0x00000005 with high 0
    // becomes 0xFFFFFFFA, so extensions 0 and 2 are illegal. The high word goes in uncomplemented.
    local->Get_FIGBLCK(kMaskTypes[i], &high, &low);
    *slots[i] = static_cast<uint64_t>(high) << 32 | static_cast<uint32_t>(~low);
  }
  m_LocalProfile = std::move(local);
  m_Limits = std::move(limits);
  m_Check.SetProfile(m_Limits, masks);
  return S_OK;
}

HRESULT CHalvet::DefineSubSet() {
  if (!m_LocalProfile) return platform::Error("There is no profile to narrow: Init comes first");
  // The sheet works on a copy of the masks, which reaches the engine only after OK. Range edits
  // need no such step, as the engine's limits come from this same profile object.
  LegalMasks masks = m_Check.Masks();
  if (RunDefineSheet(m_LocalProfile, masks)) m_Check.SetMasks(masks);
  return S_OK;
}

HRESULT CHalvet::ViewStateReport() {
  platform::PostMessage(m_Window.Handle(), platform::WM_COMMAND, ID_VIEW_STATE_REPORT, 0);
  return S_OK;
}

void CHalvet::OnViewStateReport() { RunStateReport(m_Check); }

HRESULT CreateHalvet(std::shared_ptr<IHalvet>* object, HalvetSetup setup) {
  if (!object) return E_POINTER;
  // Cleared first, so that a failed construction leaves the caller with null and not an earlier
  // object.
  object->reset();
  auto halvet = CHalvet::Create(std::move(setup));
  const HRESULT hr = halvet->FinalConstruct();
  if (platform::FAILED(hr)) return E_FAIL;
  *object = std::move(halvet);
  return S_OK;
}

}  // namespace vyd::figverify
