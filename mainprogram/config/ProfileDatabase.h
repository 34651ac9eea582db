#pragma once
// The profile database as the main program uses it: the profile database object
// (IKestrin) hands out the profiles by name ("CURRENT" for the current one), and a profile
// answers through its query interfaces. Every method returns a status; the main program
// treats any failure as the absence of an answer. The profile database server's client
// implements these interfaces; tests use a fake.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/component/Interface.h"

namespace vyd::mainprogram {

using platform::HRESULT;
using IUnknown = component::IUnknown;

// The interface names that Get_Profile takes as its interface id.
inline constexpr std::string_view IID_IProviderProfile = "IProviderProfile";
inline constexpr std::string_view IID_IProviderCapacity = "IProviderCapacity";
inline constexpr std::string_view IID_IProviderStreamLimits = "IProviderStreamLimits";
inline constexpr std::string_view IID_IMemoryLimits = "IMemoryLimits";

// The profile as one SPP text block (the STI-C RESOURC block).
class IProviderProfile : public virtual IUnknown {
 public:
  virtual HRESULT Get(std::string* text) = 0;
};

// The profile's capacity entries; 0 for an entry the profile does not have.
class IProviderCapacity : public virtual IUnknown {
 public:
  virtual HRESULT get_FIC(int32_t* value) = 0;
};

// The profile's stream limits "SUB" and "FIG"; all 0 for a limit it does not define.
class IProviderStreamLimits : public virtual IUnknown {
 public:
  virtual HRESULT Get_SubChannelLimit(uint8_t* count, uint32_t* bpsMax) = 0;
  virtual HRESULT Get_FIGLimits(uint8_t* count, uint32_t* bpsMax, uint32_t* bpsAve) = 0;
};

// How many MCIs and FIG files the device may store.
class IMemoryLimits : public virtual IUnknown {
 public:
  virtual HRESULT get_MaxMCIs(uint16_t* value) = 0;
  virtual HRESULT get_MaxFIGFiles(uint16_t* value) = 0;
};

class IKestrin : public virtual IUnknown {
 public:
  // The profile of that name ("CURRENT": the current one), asked for the interface; an
  // unknown name gives null and a failure.
  virtual HRESULT Get_Profile(std::string_view name, std::string_view riid, std::shared_ptr<IUnknown>* profile) = 0;
  // Stores a profile given as an SPP text block; the name it is stored under (at most 17
  // characters).
  virtual HRESULT AddProfile(std::string_view sppBlock, std::string* name) = 0;
};

}  // namespace vyd::mainprogram
