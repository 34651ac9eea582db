/*
 * Adapts the profile database's server objects to the client interfaces that the profile checks
 * use. CreateKestrinClient connects and wraps the server object, Get_Profile wraps each profile it
 * obtains, and ShowProfile unwraps such a profile again to hand it back. Output pointers are
 * tested before the server is called, and failure statuses of the server are passed on unchanged.
 */
#include "figencoding/model/KestrinBusClient.h"

#include "platform/component/Runtime.h"
#include "profiles/kestrin/KestrinInterfaces.h"
#include "profiles/profile/ProfileInterfaces.h"

namespace vyd::figencoding {

namespace {

using platform::E_FAIL;
using platform::E_POINTER;
using platform::FAILED;
using platform::S_OK;

// A profile object of the server.
class CBusProviderProfile final : public IProviderProfile {
 public:
  explicit CBusProviderProfile(std::shared_ptr<profiles::IProviderProfile> profile)
      : profile_(std::move(profile)) {}

  // Gives ShowProfile the server's object behind the wrapper.
  const std::shared_ptr<profiles::IProviderProfile>& Object() const { return profile_; }

  HRESULT Get_FIGBLCK(uint16_t PFIGType, uint32_t* PFIGExtHigh, uint32_t* PFIGExtLow) override {
    if (!PFIGExtHigh || !PFIGExtLow) return E_POINTER;
    return profile_->Get_FIGBLCK(PFIGType, PFIGExtHigh, PFIGExtLow);
  }

  // Turns the server's two-dimensional array into rows. The outputs are emptied first, so a
  // failure or an answer of 0 rows leaves no old rows behind.
  HRESULT Get_Valid_IDs(const std::string& PType, std::vector<IdRow>* PIds, uint32_t* PNumber) override {
    if (!PIds || !PNumber) return E_POINTER;
    PIds->clear();
    *PNumber = 0;
    component::VariantArray ids;
    uint32_t number = 0;
    const HRESULT hr = profile_->Get_Valid_IDs(PType, &ids, &number);
    if (FAILED(hr)) return hr;
    // With no rows the array's shape is not looked at.
    if (number == 0) return hr;
    // what the server answers is read only as far as it goes
    if (ids.Dimensions() != 2 || ids.Columns() != 2 || ids.Count() < number)
      return platform::Error("The profile's ids are not as many rows of two values as their number says");
    PIds->reserve(number);
    for (uint32_t row = 0; row < number; ++row) PIds->push_back({ids.At(row, 0), ids.At(row, 1)});
    *PNumber = number;
    // Passes on the server's own success status rather than a fixed S_OK.
    return hr;
  }

 private:
  std::shared_ptr<profiles::IProviderProfile> profile_;
};

class CKestrinBusClient final : public IKestrinClient {
 public:
  explicit CKestrinBusClient(std::shared_ptr<profiles::IKestrin> kestrin) : kestrin_(std::move(kestrin)) {}

  // Asks for the object by interface name, then queries it for the typed interface before wrapping
  // it.
  HRESULT Get_Profile(const std::string& PName, std::shared_ptr<IProviderProfile>* PProfile) override {
    if (!PProfile) return E_POINTER;
    PProfile->reset();
    std::shared_ptr<component::IUnknown> object;
    HRESULT hr =
        kestrin_->Get_Profile(PName, component::InterfaceTraits<profiles::IProviderProfile>::Name(), &object);
    if (FAILED(hr)) return hr;
    std::shared_ptr<profiles::IProviderProfile> profile;
    // Query overwrites hr, so its failure is returned as it is. A missing object or interface
    // under a success status becomes E_FAIL, so success means a usable profile.
    if (!object || FAILED(hr = component::Query(object, &profile)) || !profile)
      return FAILED(hr) ? hr : E_FAIL;
    *PProfile = std::make_shared<CBusProviderProfile>(std::move(profile));
    return S_OK;
  }

  HRESULT InsertProfile(const std::string& ProfileName, const std::string& ProfileSTI) override {
    return kestrin_->InsertProfile(ProfileName, ProfileSTI);
  }

  HRESULT Get_EGD(std::string* EGD) override {
    if (!EGD) return E_POINTER;
    return kestrin_->Get_EGD(EGD);
  }

  HRESULT Set_EGD(const std::string& EGD) override { return kestrin_->Set_EGD(EGD); }

  HRESULT ShowProfile(const std::shared_ptr<IProviderProfile>& PSPP) override {
    // Only a wrapper made by this client holds a server object; another implementation of the
    // interface, or a null pointer, fails the cast and is refused.
    auto ours = std::dynamic_pointer_cast<CBusProviderProfile>(PSPP);
    if (!ours) return platform::Error("The object to show is no profile of the database.");
    std::shared_ptr<component::IUnknown> unknown = ours->Object();
    return kestrin_->ShowProfile(unknown);
  }

  HRESULT ShutDown() override { return kestrin_->ShutDown(); }

 private:
  std::shared_ptr<profiles::IKestrin> kestrin_;
};

}  // namespace

HRESULT CreateKestrinClient(std::shared_ptr<IKestrinClient>* client, component::Runtime* runtime,
                            const component::CreateOptions& options) {
  if (!client) return E_POINTER;
  // Emptied first, so a failed connection leaves the caller without an old client.
  client->reset();
  std::shared_ptr<profiles::IKestrin> kestrin;
  const HRESULT hr = runtime ? runtime->CreateInstance(kKestrinServerName, &kestrin, options)
                             : component::CreateInstance(kKestrinServerName, &kestrin, options);
  if (FAILED(hr)) return hr;
  *client = std::make_shared<CKestrinBusClient>(std::move(kestrin));
  return S_OK;
}

KestrinFactory KestrinBusFactory(component::Runtime* runtime, component::CreateOptions options) {
  // Options are copied into the factory but the runtime only as a pointer, so a given runtime must
  // live as long as the factory is called.
  return [runtime, options](std::shared_ptr<IKestrinClient>* client) {
    return CreateKestrinClient(client, runtime, options);
  };
}

}  // namespace vyd::figencoding
