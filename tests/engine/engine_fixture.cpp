#include "engine_fixture.h"

namespace halvoren::testing {

EngineFixture::EngineFixture() {
  Context = std::make_unique<engine::SyncContext>(Faults, Host, Home.Root(), Time);
  Context->SourcePanel.Folder = Tree.Path("src");
  Context->TargetPanel.Folder = Tree.Path("dst");
  // Events at every stop check, so that a test can press Stop at a chosen one.
  Context->Pump.Interval = {};
}

std::vector<std::string> EngineFixture::Names(const engine::FileList& list) {
  std::vector<std::string> names;
  for (const auto& item : list.Items) names.push_back(item.FileName);
  return names;
}

std::vector<std::string> EngineFixture::Page(int category) const { return Context->Reports.Page(category).Lines(); }

}  // namespace halvoren::testing
