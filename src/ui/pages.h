// The builders of the main pages and option panes, one file each. Each returns the page with
// its controls named after their control names; the main window wires them by those names.
#pragma once

class QWidget;

namespace halvoren::ui {

// Main pages of Notebook1.
[[nodiscard]] QWidget* BuildFolderSelectionPage(QWidget* parent);
[[nodiscard]] QWidget* BuildSynchronizePage(QWidget* parent);
[[nodiscard]] QWidget* BuildBatchListsPage(QWidget* parent);

// Option panes of Notebook2.
[[nodiscard]] QWidget* BuildFileOptionsPane(QWidget* parent);
[[nodiscard]] QWidget* BuildCompressionPane(QWidget* parent);
[[nodiscard]] QWidget* BuildReportingPane(QWidget* parent);
[[nodiscard]] QWidget* BuildRunBatchPane(QWidget* parent);
[[nodiscard]] QWidget* BuildDialUpPane(QWidget* parent);
[[nodiscard]] QWidget* BuildProOptionsPane(QWidget* parent);
[[nodiscard]] QWidget* BuildTargetDeltaPane(QWidget* parent);

}  // namespace halvoren::ui
