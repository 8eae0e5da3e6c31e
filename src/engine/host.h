// The seam between the engine and whatever shows it: the Qt window, the console of an
// unattended run, or the scripted host of the tests. The engine never includes a window header.
#pragma once

#include <string>

namespace halvoren::engine {

// Answers of a message box.
enum ModalResult : int {
  kMrNone = 0,
  kMrOk = 1,
  kMrCancel = 2,
  kMrAbort = 3,
  kMrRetry = 4,
  kMrIgnore = 5,
  kMrYes = 6,
  kMrNo = 7,
};

enum class BoxKind { Information, Warning, Error, Confirmation };

// Button sets of the boxes the program shows.
enum class Buttons { Ok, OkCancel, YesNo, YesCancel, YesNoCancel, AbortIgnore, AbortRetryIgnore };

// What changed, so that a window can repaint only that.
enum class Changed { Counters, Options, SourceList, TargetList, Report, Gauges, Title, Everything };

enum class DeletionWarningResult { Continue, Cancel, ManualDelete };

class Host {
 public:
  virtual ~Host() = default;

  // Lets pending events be handled; a press of Stop arrives here.
  virtual void ProcessEvents() = 0;
  // A modal box. `unattended` is the answer to take when nobody can answer (no display).
  [[nodiscard]] virtual int ShowMessage(const std::string& text, BoxKind kind, Buttons buttons,
                                        int unattended) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void Beep() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual void LockControls(bool locked) = 0;
  virtual void NotifyChanged(Changed what) = 0;

  // The "File/Folder Deletion Warning" countdown over `count` unmatched lines.
  [[nodiscard]] virtual DeletionWarningResult ShowDeletionWarning(int count, int seconds,
                                                                  bool manualDeleteEnabled) = 0;
  // The "Replicate Notice": kMrOk or kMrCancel; on OK `deletionDelay` holds the seconds typed.
  [[nodiscard]] virtual int ShowReplicateNotice(int& deletionDelay) = 0;
};

}  // namespace halvoren::engine
