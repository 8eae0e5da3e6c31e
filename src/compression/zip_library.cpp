#include "compression/zip_library.h"

#include <optional>

#include "platform/loadable_module.h"

namespace halvoren::compression {

const ZipLibrary* LoadZipLibrary(std::string& error) {
  struct Loaded {
    ZipLibrary Library;
    bool Complete = false;
    std::string Failure;
  };
  static const Loaded loaded = [] {
    Loaded result;
    // By its full path, the one the program was built against: never looked up along a library
    // path that whoever starts the program sets.
    std::optional<platform::LoadableModule> module =
        platform::LoadableModule::Load(HALVOREN_ZIP_LIBRARY, result.Failure);
    if (!module) return result;
    bool complete = true;
#define HALVOREN_ZIP_BIND(name)                                                                      \
    result.Library.name = reinterpret_cast<decltype(&::name)>(module->Symbol(#name, result.Failure)); \
    complete = complete && result.Library.name != nullptr;
    HALVOREN_ZIP_FUNCTIONS(HALVOREN_ZIP_BIND)
#undef HALVOREN_ZIP_BIND
    result.Complete = complete;
    return result;
  }();
  if (!loaded.Complete) {
    error = "cannot load the zip library (" + loaded.Failure + ")";
    return nullptr;
  }
  return &loaded.Library;
}

}  // namespace halvoren::compression
