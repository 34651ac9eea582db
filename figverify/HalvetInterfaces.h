#pragma once
// The FIG checking component Halvet (libhalvet.so): the interface its clients call and the
// identifiers it is known by. The component lives in the client's process; a client makes
// it with CreateHalvet (Halvet.h) and calls it on the thread that made it.
//
//   std::shared_ptr<vyd::figverify::IHalvet> halvet;
//   if (vyd::figverify::CreateHalvet(&halvet) == S_OK) {       // needs the profile database
//     halvet->Init("CURRENT");                                 // a copy of the current profile
//     std::string passed;
//     halvet->Check_FIGs(frame, &passed);                      // counts, checks, filters
//     halvet->ViewStateReport();                               // the report, from the loop
//   }
//
// Each method returns a status; after a failure the caller's thread has the error text
// (platform/Status.h).
#include <string>

#include "platform/Status.h"
#include "platform/component/Interface.h"

namespace vyd::figverify {

using platform::HRESULT;

// The identifiers of the type library, the class, its interface and its (empty) event
// interface; nothing is registered, clients may still name the class by them.
inline constexpr const char* kLIBID_HALVETLib = "{60855142-38E0-11D3-9543-00E0291BDFE3}";
inline constexpr const char* kHalvetLibName = "HALVETLib";
inline constexpr const char* kHalvetLibVersion = "1.0";
inline constexpr const char* kCLSID_Halvet = "{60855153-38E0-11D3-9543-00E0291BDFE3}";
inline constexpr const char* kHalvetProgId = "Halvet.Halvet.1";
inline constexpr const char* kHalvetVersionIndependentProgId = "Halvet.Halvet";
inline constexpr const char* kHalvetDescription = "Halvet Class";
inline constexpr const char* kHalvetThreadingModel = "Apartment";
inline constexpr const char* kIID_IHalvet = "{60855152-38E0-11D3-9543-00E0291BDFE3}";
inline constexpr const char* kDIID__IHalvetEvents = "{60855154-38E0-11D3-9543-00E0291BDFE3}";

// The dispatch ids of the methods.
inline constexpr int DISPID_Check_FIGs = 1;
inline constexpr int DISPID_Init = 2;
inline constexpr int DISPID_DefineSubSet = 3;
inline constexpr int DISPID_ViewStateReport = 4;

class IHalvet : public virtual component::IUnknown {
 public:
  // Checks one frame of FIGs: the frame's bytes, one per character, zeros included (the
  // frame ends with the text). pResult_Frame: the FIGs that passed, in the same form
  // (empty when none did). Always S_OK.
  virtual HRESULT Check_FIGs(const std::string& pFIG_Frame, std::string* pResult_Frame) = 0;
  // Takes a copy of the named profile ("CURRENT": the current one) and the legal
  // extensions from it. E_FAIL when the profile database has no such profile or the copy
  // cannot be made; the previous profile and masks then stay.
  virtual HRESULT Init(const std::string& ProfileName) = 0;
  // The modal sheet "Define valid parameters !"; OK takes the legal extensions from it.
  virtual HRESULT DefineSubSet() = 0;
  // Asks for the state report "Halvet State !"; it opens from the thread's message loop
  // after the call has returned.
  virtual HRESULT ViewStateReport() = 0;
};

// The event interface: it raises nothing.
class _IHalvetEvents {
 public:
  virtual ~_IHalvetEvents() = default;
};

}  // namespace vyd::figverify
