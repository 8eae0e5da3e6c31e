#include "engine/file_data.h"

#include "platform/file_system.h"

namespace halvoren::engine {

std::string AttrLettersOf(std::uint32_t bits) {
  std::string letters;
  if (bits & platform::kAttrArchive) letters += 'a';
  if (bits & platform::kAttrDirectory) letters += 'd';
  if (bits & platform::kAttrVolume) letters += 'v';
  if (bits & platform::kAttrSystem) letters += 's';
  if (bits & platform::kAttrHidden) letters += 'h';
  if (bits & platform::kAttrReadOnly) letters += 'r';
  return letters;
}

std::uint32_t AttrMaskOf(const std::string& letters) {
  std::uint32_t mask = 0;
  for (char c : letters) {
    switch (c) {
      case 'a': mask |= platform::kAttrArchive; break;
      case 's': mask |= platform::kAttrSystem; break;
      case 'h': mask |= platform::kAttrHidden; break;
      case 'r': mask |= platform::kAttrReadOnly; break;
      default: break;
    }
  }
  return mask;
}

std::string RemoveSpaces(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != ' ') result += c;
  }
  return result;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string LastPathPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace halvoren::engine
