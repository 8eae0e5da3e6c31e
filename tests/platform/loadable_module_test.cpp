/*
 * Loads a sample module by its full path and calls a function from it, then checks that unusable
 * paths and unknown symbols are refused with a message naming the cause.
 */
#include "platform/loadable_module.h"

#include <gtest/gtest.h>

#include <string>

namespace halvoren::platform {
namespace {

TEST(LoadableModuleTest, LoadsByFullPathAndFindsOnlyWhatItExports) {
  std::string error;
  const auto module = LoadableModule::Load(SAMPLE_MODULE_PATH, error);
  ASSERT_TRUE(module.has_value()) << error;
  // Symbol's result carries no function type, so this cast must match the module's function
  // exactly; a call through another type is undefined.
  auto* answer = reinterpret_cast<int (*)(int)>(module->Symbol("halvoren_sample_answer", error));
  ASSERT_NE(answer, nullptr) << error;
  EXPECT_EQ(answer(20), 41);

  // Emptied so that the text checked below can come from this lookup alone.
  error.clear();
  EXPECT_EQ(module->Symbol("halvoren_no_such_function", error), nullptr);
  EXPECT_NE(error.find("halvoren_no_such_function"), std::string::npos) << error;
}

TEST(LoadableModuleTest, RefusesWhatItCannotLoadWithTheReason) {
  const struct {
    const char* Label;
    std::string Path;
    const char* Says;
  } cases[] = {
      // A bare name would be searched along the library path, which the caller's environment sets.
      {"BareName", "sample_module.so", "not a full path"},
      {"RelativePath", "./sample_module.so", "not a full path"},
      {"Empty", "", "not a full path"},
      {"Missing", "/nonexistent/halvoren/module.so", "/nonexistent/halvoren/module.so"},
      {"NotAModule", "/etc/hostname", "/etc/hostname"},
  };
  // Each message must contain the expected text, either the rule broken or the path that failed.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(LoadableModule::Load(c.Path, error).has_value()) << c.Label;
    EXPECT_NE(error.find(c.Says), std::string::npos) << c.Label << ": " << error;
  }
}

}  // namespace
}  // namespace halvoren::platform
