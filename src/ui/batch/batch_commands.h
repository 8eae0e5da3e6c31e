// The commands of the two batch grids in the window: the building page's "&New", "&Add",
// "&Update", "&Delete", "&Open" and "&Save" with the grid's row mode and editing mode, and the
// "Run Batch Lists" pane's "Open", the recent batch files, "&Clear" and "&Edit" with the rows of
// the active list. The grids are models over the settings' batch grids; the commands are the
// settings routines, and the window repaints from the data afterwards.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace halvoren::platform {
class FileSystem;
}

namespace halvoren::ui {

class TMainSyncForm;
class TBatchGridModel;

class TBatchCommands final : public QObject {
  Q_OBJECT
 public:
  TBatchCommands(TMainSyncForm& form, platform::FileSystem& fs, std::string defaultConfigFile);

  // The grids, the file fields and the recent batch files as the data holds them now.
  void Repaint();

  // The open and save dialogs of batch files: in the program folder, "*.SNC", an existing
  // folder; the save dialog asks before it replaces a file. Empty when cancelled.
  [[nodiscard]] std::string AskOpenPath(const QString& title) const;
  [[nodiscard]] std::string AskSavePath(const std::string& proposed) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WireBuildPage();
  void WireRunPane();
  // Loads with the real-time monitor switched off meanwhile, as a load replaces the rows it
  // watches.
  void WithMonitorPaused(const std::function<void()>& load);
  void SetEditingMode(bool editing);
  void BuildRowChosen(int row);
  void BuildDoubleClick(int row, int column);
  void OpenForSync(bool fromList);
  void Done();

  TMainSyncForm& form_;
  platform::FileSystem& fs_;
  std::string defaultConfigFile_;
  TBatchGridModel* buildModel_ = nullptr;
  TBatchGridModel* activeModel_ = nullptr;
};

}  // namespace halvoren::ui
