// Who started a folder pass or a run.
#pragma once

namespace halvoren::engine {

enum class Originator {
  SyncButton,       // the Synchronize command: a normal run
  PreReportButton,  // "&Create Pre-Sync Report": a run that only reports what it would do
  TargetFileList,   // a drop of selected files on the target list: a single pass
};

}  // namespace halvoren::engine
