#include "platform/loadable_module.h"

#include <dlfcn.h>

namespace halvoren::platform {

namespace {

std::string LastError(const std::string& fallback) {
  const char* text = dlerror();
  return text != nullptr ? text : fallback;
}

}  // namespace

std::optional<LoadableModule> LoadableModule::Load(const std::string& path, std::string& error) {
  // Only a full path: a bare name would be looked up along the library path, which the
  // environment of whoever starts the program decides.
  if (path.empty() || path.front() != '/') {
    error = "not a full path: " + path;
    return std::nullopt;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = LastError("cannot load " + path);
    return std::nullopt;
  }
  // Kept for the program's lifetime on purpose (see the header).
  return LoadableModule(handle);
}

void* LoadableModule::Symbol(const char* name, std::string& error) const {
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) error = LastError(std::string("no symbol ") + name);
  return address;
}

}  // namespace halvoren::platform
