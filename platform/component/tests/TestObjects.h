/*
 * The shared object makes and keeps its children, can hold one object for a caller, and numbers
 * its value and bundle events from one sequence. Calls on it and on a child may come from several
 * threads, so both carry a mutex. The counter stands alone: its total belongs to the instance, and
 * two counters never see each other's sums.
 */
#pragma once
// The objects of the test server: one shared object with events and children, and a
// counter made for each request.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/component/Interface.h"
#include "platform/component/tests/ComponentTest.h"

namespace vyd::componenttest {

using vyd::platform::HRESULT;

class CTestChild final : public ITestChild {
 public:
  // The name given here is only the starting one; SetName changes it later without touching the
  // key under which CTestShared keeps the child.
  explicit CTestChild(std::string name) : name_(std::move(name)) {}
  HRESULT GetName(std::string* PName) override;
  HRESULT SetName(const std::string& PName) override;

 private:
  std::mutex mutex_;
  std::string name_;
};

// Each ConnectionPoint base serves one event interface. The methods here fire only
// _ITestSharedEvents, so a sink on _ITestQuietEvents hears nothing from them.
class CTestShared final : public ITestShared,
                          public ITestTypes,
                          public vyd::component::ConnectionPoint<_ITestSharedEvents>,
                          public vyd::component::ConnectionPoint<_ITestQuietEvents> {
 public:
  HRESULT SetValue(const std::string& PValue) override;
  HRESULT GetValue(std::string* PValue) override;
  HRESULT Fail(const std::string& PText, int32_t PStatus, bool PSetInfo) override;
  HRESULT Succeed(int32_t PStatus) override;
  HRESULT Burst(uint32_t PCount) override;
  HRESULT GetChild(const std::string& PName, std::shared_ptr<ITestChild>* PChild) override;
  HRESULT IsMyChild(const std::shared_ptr<vyd::component::IUnknown>& PObject, bool* PMine, std::string* PName) override;
  HRESULT AskName(const std::shared_ptr<ITestChild>& PObject, std::string* PName) override;
  HRESULT Keep(const std::shared_ptr<vyd::component::IUnknown>& PObject) override;
  HRESULT GetKept(std::shared_ptr<ITestChild>* PObject) override;
  HRESULT Pid(uint32_t* PPid) override;
  HRESULT Echo(bool PBool, uint8_t PByte, int16_t PShort, uint16_t PUShort, int32_t PInt, uint32_t PUInt,
               int64_t PLong, uint64_t PULong, double PDouble, const std::string& PText,
               const std::vector<uint8_t>& PBytes, const std::vector<std::string>& PTexts,
               const std::vector<uint32_t>& PIds, const std::vector<int16_t>& PShorts,
               const std::vector<bool>& PFlags, const std::vector<double>& PReals, uint16_t* PCount, bool* OBool,
               uint8_t* OByte, int16_t* OShort, uint16_t* OUShort, int32_t* OInt, uint32_t* OUInt, int64_t* OLong,
               uint64_t* OULong, double* ODouble, std::string* OText, std::vector<uint8_t>* OBytes,
               std::vector<std::string>* OTexts, std::vector<uint32_t>* OIds, std::vector<int16_t>* OShorts,
               std::vector<bool>* OFlags, std::vector<double>* OReals) override;
  HRESULT EchoStruct(const TestBundle& PIn, TestBundle* PBoth, TestBundle* POut,
                     TestRecord* PRecord) override;
  HRESULT EchoVariants(const vyd::component::VariantArray& PList, const vyd::component::VariantArray& PRows,
                       const std::string& PShape, vyd::component::VariantArray* OList,
                       vyd::component::VariantArray* ORows, vyd::component::VariantArray* PBack,
                       uint32_t* OCount) override;
  HRESULT SendBundle(const TestBundle& PBundle) override;

  // Returns its own reference, taken under the lock, so the object stays alive even if Keep
  // replaces it meanwhile. Null until Keep has been given an object.
  std::shared_ptr<vyd::component::IUnknown> Kept();

 private:
  // Guards the four fields below. It is not recursive, so a method that holds it must not call
  // Kept or another method that locks it.
  std::mutex mutex_;
  std::string value_;
  // Last serial given out, raised before use, so the first event carries 1. Ticks carry their
  // index instead.
  uint32_t serial_ = 0;
  // Keyed by the name first asked for. Entries are never removed, so each child lives at least as
  // long as this object.
  std::map<std::string, std::shared_ptr<CTestChild>> children_;
  // A strong reference, held until the next Keep replaces it or this object goes.
  std::shared_ptr<vyd::component::IUnknown> kept_;
};

class CTestCounter final : public ITestCounter {
 public:
  CTestCounter();
  ~CTestCounter() override;
  HRESULT Add(int32_t PDelta, int32_t* PTotal) override;
  HRESULT Pid(uint32_t* PPid) override;

 private:
  // Set once in the constructor; ties the two log lines of one counter together.
  int id_;
  // Has no lock, so calls to Add on one counter must not overlap.
  int32_t total_ = 0;
};

}  // namespace vyd::componenttest
