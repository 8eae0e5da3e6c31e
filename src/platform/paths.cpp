#include "platform/paths.h"

#include <filesystem>

namespace halvoren::platform {

std::string AddBackslash(const std::string& path) {
  // An empty folder stays empty: it must never turn into the root of the file system. A long
  // path keeps its separator too: without it the next name would run into the folder's own.
  if (path.empty()) return path;
  if (path.back() == '/') return path;
  return path + "/";
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string LastPathPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentWithSlash(const std::string& path) {
  const std::string text = WithoutTrailingSlash(path);
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return "";
  return text.substr(0, slash + 1);
}

std::string LexicallyNormal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

std::string ParentPath(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string FileNamePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

}  // namespace halvoren::platform
