#pragma once
// The object base of the download program's records: a run-time class (name and
// schema) from which an object can be created, and serialization through an archive that
// either stores or loads, as the framework's CObject and CArchive do.
//
// The archive forms are the framework's byte layout (platform/Archive.h): little-endian
// integers, strings with their length prefix. Loading past the end of the data throws
// platform::ArchiveError; callers that give a result for an archive access catch it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Archive.h"

namespace vyd::download {

class CObject;

// The run-time class of a serializable class.
struct CRuntimeClass {
  const char* className = nullptr;
  uint32_t schema = 0;
  std::unique_ptr<CObject> (*create)() = nullptr;

  std::unique_ptr<CObject> CreateObject() const { return create ? create() : nullptr; }
  // The class registered under the name, or nullptr.
  static const CRuntimeClass* FromName(std::string_view name);
};

// Registers a run-time class for FromName (the REGISTER_RUNTIME_CLASS macro does it).
bool RegisterRuntimeClass(const CRuntimeClass* cls);

class CArchive {
 public:
  explicit CArchive(platform::ArchiveWriter& out) : out_(&out) {}
  explicit CArchive(platform::ArchiveReader& in) : in_(&in) {}

  bool IsStoring() const { return out_ != nullptr; }
  bool IsLoading() const { return in_ != nullptr; }
  platform::ArchiveWriter& Out() { return *out_; }
  platform::ArchiveReader& In() { return *in_; }

  // One field in the direction of the archive.
  void Byte(uint8_t& v) { IsStoring() ? out_->WriteU8(v) : void(v = in_->ReadU8()); }
  void Int(int32_t& v) { IsStoring() ? out_->WriteI32(v) : void(v = in_->ReadI32()); }
  void UInt(uint32_t& v) { IsStoring() ? out_->WriteU32(v) : void(v = in_->ReadU32()); }
  void String(std::string& v) { IsStoring() ? out_->WriteString(v) : void(v = in_->ReadString()); }
  void Bytes(uint8_t* data, size_t size) {
    IsStoring() ? out_->WriteBytes(data, size) : in_->ReadBytes(data, size);
  }

 private:
  platform::ArchiveWriter* out_ = nullptr;
  platform::ArchiveReader* in_ = nullptr;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const = 0;
  virtual void Serialize(CArchive& ar) { (void)ar; }
  bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass() == cls; }
};

}  // namespace vyd::download

// In the class: its run-time class. In one source file: the class object and its
// registration (schema 1 for every serializable class of the program).
#define DECLARE_RUNTIME_CLASS(Class)                                       \
 public:                                                                   \
  static const ::vyd::download::CRuntimeClass kRuntimeClass;               \
  const ::vyd::download::CRuntimeClass* GetRuntimeClass() const override { \
    return &kRuntimeClass;                                                 \
  }

#define IMPLEMENT_RUNTIME_CLASS(Class, Schema)                                                  \
  const ::vyd::download::CRuntimeClass Class::kRuntimeClass = {                                 \
      #Class, Schema,                                                                           \
      []() -> std::unique_ptr<::vyd::download::CObject> { return std::make_unique<Class>(); }}; \
  namespace {                                                                                   \
  [[maybe_unused]] const bool kRegistered##Class =                                              \
      ::vyd::download::RegisterRuntimeClass(&Class::kRuntimeClass);                             \
  }

// The same for an abstract class: it has a run-time class but no object is made from it.
#define IMPLEMENT_ABSTRACT_CLASS(Class, Schema) \
  const ::vyd::download::CRuntimeClass Class::kRuntimeClass = {#Class, Schema, nullptr};
