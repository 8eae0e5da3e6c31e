// The main pages of Notebook1 and the option panes of Notebook2, as the window holds them: each
// page or pane keeps its controls as typed members, every control named after its control name
// for the tests and the screenshots.
#pragma once

#include <tuple>

#include "settings/control_states.h"
#include "ui/batch_lists_page.h"
#include "ui/compression_pane.h"
#include "ui/dialup_pane.h"
#include "ui/file_options_pane.h"
#include "ui/folder_selection_page.h"
#include "ui/pro_options_pane.h"
#include "ui/reporting_pane.h"
#include "ui/run_batch_pane.h"
#include "ui/synchronize_page.h"
#include "ui/target_delta_pane.h"

namespace halvoren::ui {

struct TWindowPanes {
  TFolderSelectionPage* FolderSelection = nullptr;
  TSynchronizePage* Synchronize = nullptr;
  TBatchListsPage* BatchLists = nullptr;
  TFileOptionsPane* FileOptions = nullptr;
  TCompressionPane* Compression = nullptr;
  TReportingPane* Reporting = nullptr;
  TRunBatchPane* RunBatch = nullptr;
  TDialUpPane* DialUp = nullptr;
  TProOptionsPane* ProOptions = nullptr;
  TTargetDeltaPane* TargetDelta = nullptr;

  // The page or pane of that class, for tables that name a control by its member.
  template <typename Pane>
  [[nodiscard]] Pane& Get() const {
    return *std::get<Pane* const&>(std::tie(FolderSelection, Synchronize, BatchLists, FileOptions, Compression,
                                            Reporting, RunBatch, DialUp, ProOptions, TargetDelta));
  }
};

// The widget that shows a control of the enabling rule and the settings tables; null for the
// menu commands.
[[nodiscard]] QWidget* WidgetOf(const TWindowPanes& panes, settings::ControlId control);

}  // namespace halvoren::ui
