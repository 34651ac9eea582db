#pragma once
// A client of the core in a test: a component runtime of its own (multi-threaded
// apartment) on the session bus of the process, which is a private bus in the tests. The
// core ends three seconds after its last client, so a test that talks to the core over
// the mailslot channels holds it through such a client for as long as it runs.
#include <gtest/gtest.h>

#include <memory>

#include "core/VYDCore.h"
#include "platform/Status.h"
#include "platform/component/Runtime.h"

namespace vyd::core::testing {

inline std::shared_ptr<component::Runtime> ConnectClient() {
  component::Runtime::Options options;
  options.apartment = component::Apartment::Multi;
  std::shared_ptr<component::Runtime> r;
  EXPECT_EQ(component::Runtime::Create(options, &r), platform::S_OK);
  return r;
}

// A runtime that holds the core (com.vandrel.VYDCore) until it is destroyed.
class CoreHolder {
 public:
  CoreHolder() : runtime_(ConnectClient()) {
    if (runtime_) created_ = runtime_->CreateInstance(kCoreBusName, &core_) == platform::S_OK;
  }
  ~CoreHolder() {
    core_.reset();
    if (runtime_) runtime_->Shutdown();
  }
  CoreHolder(const CoreHolder&) = delete;
  CoreHolder& operator=(const CoreHolder&) = delete;

  bool Held() const { return created_ && core_ != nullptr; }
  IVYDCore& Core() { return *core_; }
  component::Runtime& Runtime() { return *runtime_; }

 private:
  std::shared_ptr<component::Runtime> runtime_;
  std::shared_ptr<IVYDCore> core_;
  bool created_ = false;
};

}  // namespace vyd::core::testing
