// A shared object loaded into the running program by its full path. It is never unloaded: the
// code it brings (a toolkit with exit handlers of its own) stays mapped until the program ends.
#pragma once

#include <optional>
#include <string>

namespace halvoren::platform {

class LoadableModule {
 public:
  // Loads the module at `path` with every symbol bound now, so that a module that does not fit
  // the program fails here and not halfway through. None, with `error` set, when it cannot.
  [[nodiscard]] static std::optional<LoadableModule> Load(const std::string& path, std::string& error);

  // The address of the exported `name`; null with `error` set when the module has none.
  [[nodiscard]] void* Symbol(const char* name, std::string& error) const;

 private:
  explicit LoadableModule(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace halvoren::platform
