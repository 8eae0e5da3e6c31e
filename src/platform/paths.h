// Path texts: joining, trimming and taking apart folder paths written with '/'.
#pragma once

#include <string>

namespace halvoren::platform {

// The path with a trailing separator, unless it is empty or already ends with one; of any
// length (the file system reaches long paths through folder handles).
[[nodiscard]] std::string AddBackslash(const std::string& path);
// The path without trailing separators ("/" stays "/").
[[nodiscard]] std::string WithoutTrailingSlash(std::string path);
// The text after the last separator (empty for a path ending in one).
[[nodiscard]] std::string LastPathPart(const std::string& path);
// The folder holding `path`, with its trailing separator; a trailing separator of `path` itself
// is passed over first. Empty for a bare name.
[[nodiscard]] std::string ParentWithSlash(const std::string& path);

// The path as std::filesystem reads it: "." and ".." parts resolved by text alone; its parent
// ("/a" for "/a/b.zip", empty for a bare name); its last part (empty after a trailing '/').
[[nodiscard]] std::string LexicallyNormal(const std::string& path);
[[nodiscard]] std::string ParentPath(const std::string& path);
[[nodiscard]] std::string FileNamePart(const std::string& path);
// The path made absolute against the working folder; the path itself when that fails.
[[nodiscard]] std::string AbsolutePath(const std::string& path);

}  // namespace halvoren::platform
