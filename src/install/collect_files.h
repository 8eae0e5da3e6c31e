// Listing the files of the program folder by DOS wildcard masks.
#pragma once

#include <string>
#include <vector>

namespace halvoren::install {

// Whether `name` matches the DOS wildcard `mask` ('*' any run, '?' one character), ignoring
// the case of ASCII letters.
[[nodiscard]] bool MatchesMask(const std::string& name, const std::string& mask);

// The masks of a masks text: the whole text when it holds no ';', else the texts before each
// ';' (so "XC*.dll;RAS*.dll;" gives two masks and text after the last ';' is not used).
[[nodiscard]] std::vector<std::string> SplitMasks(const std::string& masks);

// Appends to `names` every entry of `folder` (files of any kind, also folders; not "." and
// "..") matching each mask of `masks`, mask by mask, each mask's names in name order. The list
// is not cleared first; returns the number appended. A folder that cannot be read adds nothing.
int CollectFiles(const std::string& folder, const std::string& masks, std::vector<std::string>& names);

}  // namespace halvoren::install
