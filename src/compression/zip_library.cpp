#include "compression/zip_library.h"

#include <mutex>
#include <optional>

#include "platform/loadable_module.h"

namespace halvoren::compression {

const ZipLibrary* LoadZipLibrary(std::string& error) {
  static std::once_flag once;
  static ZipLibrary library;
  static bool loaded = false;
  static std::string failure;
  std::call_once(once, [] {
    // By its full path, the one the program was built against: never looked up along a library
    // path that whoever starts the program sets.
    std::optional<platform::LoadableModule> module = platform::LoadableModule::Load(HALVOREN_ZIP_LIBRARY, failure);
    if (!module) return;
    bool complete = true;
#define HALVOREN_ZIP_BIND(name)                                                       \
    library.name = reinterpret_cast<decltype(&::name)>(module->Symbol(#name, failure)); \
    complete = complete && library.name != nullptr;
    HALVOREN_ZIP_FUNCTIONS(HALVOREN_ZIP_BIND)
#undef HALVOREN_ZIP_BIND
    loaded = complete;
  });
  if (!loaded) {
    error = "cannot load the zip library (" + failure + ")";
    return nullptr;
  }
  return &library;
}

}  // namespace halvoren::compression
