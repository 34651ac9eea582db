/*
 * Connects to the profile server over the bus and wraps its objects in the main program's own
 * interfaces. CreateKestrinClient makes the connection and hands it to a CKestrinClient, whose
 * Get_Profile fetches a server object and wraps it in a CBusProfile. That wrapper looks up its
 * four interfaces once, on construction, and forwards each later call to the matching one.
 * Failures travel back as HRESULT codes, except in CreateKestrinClient, which logs them and
 * returns null.
 */
#include "mainprogram/program/KestrinClient.h"

#include "platform/Log.h"
#include "platform/component/Runtime.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::mainprogram {

namespace {

using platform::E_FAIL;
using platform::E_POINTER;
using platform::FAILED;
using platform::S_OK;

constexpr const char* kKestrinBusName = "com.vandrel.Kestrin";

// A profile of the server, with the queries the document makes.
class CBusProfile final : public IProviderProfile,
                          public IProviderCapacity,
                          public IProviderStreamLimits,
                          public IMemoryLimits {
 public:
  // A query that yields nothing leaves its pointer empty; only the calls of that interface then
  // answer E_FAIL, and the others go on working.
  explicit CBusProfile(std::shared_ptr<component::IUnknown> object) : object_(std::move(object)) {
    component::Query(object_, &profile_);
    component::Query(object_, &capacity_);
    component::Query(object_, &limits_);
    component::Query(object_, &memory_);
  }

  HRESULT Get(std::string* text) override {
    if (!text) return E_POINTER;
    return profile_ ? profile_->Get(text) : E_FAIL;
  }
  HRESULT get_FIC(int32_t* value) override {
    if (!value) return E_POINTER;
    return capacity_ ? capacity_->get_FIC(value) : E_FAIL;
  }
  HRESULT Get_SubChannelLimit(uint8_t* count, uint32_t* bpsMax) override {
    // Output pointers are checked before the interface, so a null argument gives E_POINTER even
    // when the server offers no such interface.
    if (!count || !bpsMax) return E_POINTER;
    return limits_ ? limits_->Get_SubChannelLimit(count, bpsMax) : E_FAIL;
  }
  HRESULT Get_FIGLimits(uint8_t* count, uint32_t* bpsMax, uint32_t* bpsAve) override {
    if (!count || !bpsMax || !bpsAve) return E_POINTER;
    return limits_ ? limits_->Get_FIGLimits(count, bpsMax, bpsAve) : E_FAIL;
  }
  HRESULT get_MaxMCIs(uint16_t* value) override {
    if (!value) return E_POINTER;
    return memory_ ? memory_->get_MaxMCIs(value) : E_FAIL;
  }
  HRESULT get_MaxFIGFiles(uint16_t* value) override {
    if (!value) return E_POINTER;
    return memory_ ? memory_->get_MaxFIGFiles(value) : E_FAIL;
  }

 private:
  std::shared_ptr<component::IUnknown> object_;
  std::shared_ptr<profiles::IProviderProfile> profile_;
  std::shared_ptr<profiles::IProviderCapacity> capacity_;
  std::shared_ptr<profiles::IProviderStreamLimits> limits_;
  std::shared_ptr<profiles::IMemoryLimits> memory_;
};

class CKestrinClient final : public IKestrin {
 public:
  explicit CKestrinClient(std::shared_ptr<profiles::IKestrin> kestrin) : kestrin_(std::move(kestrin)) {}

  // The interface name of the caller is ignored: the server is asked for "IUnknown", and the
  // wrapper does its own queries.
  HRESULT Get_Profile(std::string_view name, std::string_view, std::shared_ptr<IUnknown>* profile) override {
    if (!profile) return E_POINTER;
    // Cleared first, so the caller holds no stale profile after a failure.
    profile->reset();
    std::shared_ptr<component::IUnknown> object;
    const HRESULT hr = kestrin_->Get_Profile(std::string(name), "IUnknown", &object);
    if (FAILED(hr)) return hr;
    // A success code without an object counts as a failure; otherwise the caller would get a
    // wrapper whose every query fails.
    if (!object) return E_FAIL;
    *profile = std::make_shared<CBusProfile>(std::move(object));
    return S_OK;
  }

  HRESULT AddProfile(std::string_view sppBlock, std::string* name) override {
    if (!name) return E_POINTER;
    return kestrin_->AddProfile(std::string(sppBlock), name);
  }

 private:
  std::shared_ptr<profiles::IKestrin> kestrin_;
};

}  // namespace

std::unique_ptr<IKestrin> CreateKestrinClient() {
  std::shared_ptr<profiles::IKestrin> kestrin;
  const HRESULT hr = component::CreateInstance(kKestrinBusName, &kestrin);
  // Both are checked because CKestrinClient calls through the pointer without testing it.
  if (FAILED(hr) || !kestrin) {
    platform::LogF(platform::LogLevel::Error, "the profile database %s cannot be reached (0x%08x)", kKestrinBusName,
                   static_cast<unsigned>(hr));
    return nullptr;
  }
  return std::make_unique<CKestrinClient>(std::move(kestrin));
}

}  // namespace vyd::mainprogram
