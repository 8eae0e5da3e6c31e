/*
 * Gives the process one temporary folder, points HALVOREN_HOME at it and registers its removal for
 * normal exit. The first Get() runs the constructor; Write, List and Clear then work below the
 * root it stored. A failure noticed by Write or Clear ends in Fail, which aborts. Exit handlers do
 * not run then, so the folder stays on disk.
 */
#include "fuzz_home.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace halvoren::fuzz {

namespace {

std::string MakeRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/halvoren-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("halvoren fuzz: mkdtemp");
    std::abort();
  }
  // Kept in plain form, so that paths the program builds from it compare with it as text.
  return std::filesystem::path(pattern).lexically_normal().string() + "/";
}

std::string& RootForExit() {
  static std::string root;
  return root;
}

void RemoveRoot() {
  std::error_code error;
  std::filesystem::remove_all(RootForExit(), error);
}

}  // namespace

FuzzHome::FuzzHome() : root_(MakeRoot()) {
  // Every part of the program that looks for its folder finds this one.
  setenv("HALVOREN_HOME", root_.c_str(), 1);
  // This copy must come before atexit: the call constructs the static string, which is then
  // destroyed only after RemoveRoot has run. The FuzzHome object is complete later and so
  // destroyed earlier, which is why the handler cannot read root_.
  RootForExit() = root_;
  std::atexit(RemoveRoot);
}

FuzzHome& FuzzHome::Get() {
  static FuzzHome home;
  return home;
}

void FuzzHome::Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("writing the input file");
}

void FuzzHome::Write(const std::string& name, const std::string& bytes) const {
  Write(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string> FuzzHome::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
    names.push_back(std::filesystem::relative(entry.path(), root_).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void FuzzHome::Clear() const {
  std::error_code error;
  // If the folder cannot be opened, the loop is skipped and the check after it reports the error.
  for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
    std::filesystem::remove_all(entry.path(), error);
    if (error) Fail("emptying the program folder");
  }
  if (error) Fail("listing the program folder");
}

void Fail(const char* what) {
  std::fprintf(stderr, "halvoren fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace halvoren::fuzz
