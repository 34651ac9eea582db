/*
 * Keeps a mutex-guarded list of run-time classes for lookup by name; its function-local statics
 * are built on first use, so registrations during static initialization work in whatever order
 * source files start.
 */
#include "download/Object.h"

#include <mutex>
#include <vector>

namespace vyd::download {
namespace {

std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::vector<const CRuntimeClass*>& Registry() {
  static std::vector<const CRuntimeClass*> classes;
  return classes;
}

}  // namespace

bool RegisterRuntimeClass(const CRuntimeClass* cls) {
  std::lock_guard<std::mutex> g(RegistryLock());
  Registry().push_back(cls);
  return true;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name) {
  std::lock_guard<std::mutex> g(RegistryLock());
  // For a duplicate name the first one registered wins.
  for (const CRuntimeClass* c : Registry())
    if (name == c->className) return c;
  return nullptr;
}

}  // namespace vyd::download
