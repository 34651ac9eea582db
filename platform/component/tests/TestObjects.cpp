/*
 * Holds the behaviour of three test objects: a child that carries a name, a shared object that
 * stores values, echoes arguments and fires events, and a counter that keeps a running total. The
 * child and the shared object each guard their state with their own mutex. The shared object
 * leaves its mutex before it fires an event or asks a passed-in object for its name, so a call
 * that comes back in does not block on it.
 */
#include "platform/component/tests/TestObjects.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace vyd::componenttest {

using vyd::platform::E_POINTER;
using vyd::platform::S_OK;

HRESULT CTestChild::GetName(std::string* PName) {
  std::lock_guard<std::mutex> g(mutex_);
  *PName = name_;
  return S_OK;
}

HRESULT CTestChild::SetName(const std::string& PName) {
  std::lock_guard<std::mutex> g(mutex_);
  name_ = PName;
  return S_OK;
}

HRESULT CTestShared::SetValue(const std::string& PValue) {
  uint32_t serial;
  {
    std::lock_guard<std::mutex> g(mutex_);
    value_ = PValue;
    serial = ++serial_;
  }
  // The serial was taken under the lock, but the event goes out after it. The event carries PValue
  // and not value_, which another thread may have replaced by now.
  vyd::component::Fire<_ITestSharedEvents>(*this, [&](_ITestSharedEvents& s) { s.ValueChanged(PValue, serial); });
  return S_OK;
}

HRESULT CTestShared::GetValue(std::string* PValue) {
  std::lock_guard<std::mutex> g(mutex_);
  *PValue = value_;
  return S_OK;
}

HRESULT CTestShared::Fail(const std::string& PText, int32_t PStatus, bool PSetInfo) {
  // Without PSetInfo the bare status goes back and PText is dropped, which lets a caller see a
  // failure that brings no text with it.
  if (PSetInfo) return vyd::platform::Error(PText, PStatus);
  return PStatus;
}

// The status goes back unchecked, so success codes other than S_OK can be sent through too.
HRESULT CTestShared::Succeed(int32_t PStatus) { return PStatus; }

HRESULT CTestShared::Burst(uint32_t PCount) {
  // Indexes start at 0 in every burst: PCount 3 fires Tick 0, 1 and 2, and PCount 0 fires nothing.
  for (uint32_t i = 0; i < PCount; ++i)
    vyd::component::Fire<_ITestSharedEvents>(*this, [&](_ITestSharedEvents& s) { s.Tick(i); });
  return S_OK;
}

HRESULT CTestShared::GetChild(const std::string& PName, std::shared_ptr<ITestChild>* PChild) {
  std::lock_guard<std::mutex> g(mutex_);
  // For a new name operator[] inserts an empty pointer, which the next line fills. Asking again
  // for the same name therefore gives the same object, which IsMyChild relies on.
  auto& child = children_[PName];
  if (!child) child = std::make_shared<CTestChild>(PName);
  *PChild = child;
  return S_OK;
}

HRESULT CTestShared::IsMyChild(const std::shared_ptr<vyd::component::IUnknown>& PObject, bool* PMine,
                               std::string* PName) {
  std::lock_guard<std::mutex> g(mutex_);
  *PMine = false;
  // Both results are reset first, so an object that matches no child yields false and an empty
  // name. The name reported is the map key, which stays the same after SetName on the child.
  PName->clear();
  for (auto& [name, child] : children_) {
    if (vyd::component::SameObject(child, PObject)) {
      *PMine = true;
      *PName = name;
    }
  }
  return S_OK;
}

HRESULT CTestShared::AskName(const std::shared_ptr<ITestChild>& PObject, std::string* PName) {
  if (!PObject) return E_POINTER;
  // mutex_ is not held here, since the object may belong to the caller and its GetName can take
  // long or call back.
  return PObject->GetName(PName);
}

HRESULT CTestShared::Keep(const std::shared_ptr<vyd::component::IUnknown>& PObject) {
  // Declared outside the block so that the previous object is let go after the mutex is released;
  // its destructor may run code that calls back here. A null PObject just empties the slot.
  std::shared_ptr<vyd::component::IUnknown> old;
  {
    std::lock_guard<std::mutex> g(mutex_);
    old = std::move(kept_);
    kept_ = PObject;
  }
  return S_OK;
}

HRESULT CTestShared::GetKept(std::shared_ptr<ITestChild>* PObject) {
  return vyd::component::Query(Kept(), PObject);
}

std::shared_ptr<vyd::component::IUnknown> CTestShared::Kept() {
  std::lock_guard<std::mutex> g(mutex_);
  return kept_;
}

HRESULT CTestShared::Pid(uint32_t* PPid) {
  *PPid = static_cast<uint32_t>(::getpid());
  return S_OK;
}

// PCount is read as well as written, and its double is cut to 16 bits: 4 becomes 8, while 40000
// becomes 80000 - 65536 = 14464. The other outputs are plain copies of their inputs.
HRESULT CTestShared::Echo(bool PBool, uint8_t PByte, int16_t PShort, uint16_t PUShort, int32_t PInt, uint32_t PUInt,
                          int64_t PLong, uint64_t PULong, double PDouble, const std::string& PText,
                          const std::vector<uint8_t>& PBytes, const std::vector<std::string>& PTexts,
                          const std::vector<uint32_t>& PIds, const std::vector<int16_t>& PShorts,
                          const std::vector<bool>& PFlags, const std::vector<double>& PReals, uint16_t* PCount,
                          bool* OBool, uint8_t* OByte, int16_t* OShort, uint16_t* OUShort, int32_t* OInt,
                          uint32_t* OUInt, int64_t* OLong, uint64_t* OULong, double* ODouble, std::string* OText,
                          std::vector<uint8_t>* OBytes, std::vector<std::string>* OTexts,
                          std::vector<uint32_t>* OIds, std::vector<int16_t>* OShorts, std::vector<bool>* OFlags,
                          std::vector<double>* OReals) {
  *PCount = static_cast<uint16_t>(*PCount * 2);
  *OBool = PBool;
  *OByte = PByte;
  *OShort = PShort;
  *OUShort = PUShort;
  *OInt = PInt;
  *OUInt = PUInt;
  *OLong = PLong;
  *OULong = PULong;
  *ODouble = PDouble;
  *OText = PText;
  *OBytes = PBytes;
  *OTexts = PTexts;
  *OIds = PIds;
  *OShorts = PShorts;
  *OFlags = PFlags;
  *OReals = PReals;
  return S_OK;
}

HRESULT CTestShared::EchoStruct(const TestBundle& PIn, TestBundle* PBoth, TestBundle* POut,
                                TestRecord* PRecord) {
  // PBoth goes in and comes back changed, which shows both directions: Kind 255 wraps to 0, Level
  // 7 becomes 8, and Name "ab" becomes "abab".
  PBoth->Record.Kind = static_cast<uint8_t>(PBoth->Record.Kind + 1);
  PBoth->Record.Level = static_cast<int16_t>(PBoth->Record.Level + 1);
  PBoth->Name += PBoth->Name;
  *POut = PIn;
  *PRecord = PIn.Record;
  return S_OK;
}

HRESULT CTestShared::EchoVariants(const vyd::component::VariantArray& PList, const vyd::component::VariantArray& PRows,
                                  const std::string& PShape, vyd::component::VariantArray* OList,
                                  vyd::component::VariantArray* ORows, vyd::component::VariantArray* PBack,
                                  uint32_t* OCount) {
  using vyd::component::VariantArray;
  *OList = PList;
  *ORows = PRows;
  // PShape picks what PBack carries. The shape "huge" makes 17 * 1048576 = 17825792 zeros, or 68
  // MiB of int32_t; unlisted text gives a default array. OCount counts the two inputs, not PBack.
  if (PShape == "list") {
    *PBack = VariantArray::List({1, 2});
  } else if (PShape == "rows2") {
    *PBack = VariantArray::Rows(2, {1, 2, 3, 4});
  } else if (PShape == "rows3") {
    *PBack = VariantArray::Rows(3, {1, 2, 3});
  } else if (PShape == "huge") {
    *PBack = VariantArray::Rows(2, std::vector<int32_t>(size_t{17} << 20));
  } else {
    *PBack = VariantArray();
  }
  *OCount = static_cast<uint32_t>(PList.Count() + PRows.Count());
  return S_OK;
}

HRESULT CTestShared::SendBundle(const TestBundle& PBundle) {
  uint32_t serial;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Draws from the same sequence as SetValue: a first SetValue gets 1 and a SendBundle after it
    // gets 2.
    serial = ++serial_;
  }
  vyd::component::Fire<_ITestSharedEvents>(*this,
                                           [&](_ITestSharedEvents& s) { s.BundleSent(PBundle, serial); });
  return S_OK;
}

namespace {
// Atomic because counters may be made on several threads at once. The first id in a process is 1.
std::atomic<int> g_counters{0};
}

// Ids start afresh in each process, so the line needs the process id as well to name one counter.
CTestCounter::CTestCounter() : id_(++g_counters) {
  std::fprintf(stderr, "test counter %d made in %d\n", id_, static_cast<int>(::getpid()));
}

// Repeats the id from the constructor's line, so the log shows when the last reference to that
// counter went.
CTestCounter::~CTestCounter() {
  std::fprintf(stderr, "test counter %d released in %d\n", id_, static_cast<int>(::getpid()));
}

HRESULT CTestCounter::Add(int32_t PDelta, int32_t* PTotal) {
  // A negative delta lowers the total: Add(5) and then Add(-2) return 5 and 3.
  total_ += PDelta;
  *PTotal = total_;
  return S_OK;
}

HRESULT CTestCounter::Pid(uint32_t* PPid) {
  *PPid = static_cast<uint32_t>(::getpid());
  return S_OK;
}

}  // namespace vyd::componenttest
