// Whoever shows the two file panels: an option change or the end of a run asks for both lists
// again. Without one (SyncContext::Panels is null) nothing is listed again.
#pragma once

namespace halvoren::engine {

class PanelRefresher {
 public:
  virtual ~PanelRefresher() = default;

  virtual void RefreshFileListings() = 0;
};

}  // namespace halvoren::engine
