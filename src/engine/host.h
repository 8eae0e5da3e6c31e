// The seam between the engine and whatever shows it: the Qt window, the console of an
// unattended run, or the scripted host of the tests. The engine never includes a window header.
#pragma once

#include <cstddef>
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

// How the rows of a report page changed: rows inserted at [First, First + Count) of the page as
// it is now, rows removed from [First, First + Count) of the page as it was, or anything (the
// page is to be shown again as a whole). The page already holds the change when its notice comes.
enum class RowChange { Inserted, Removed, Reset };

struct ChangeNotice {
  Changed What = Changed::Everything;
  // With Changed::Report: the page (a report category, reporting::kAdded ...) and its rows;
  // Page -1 means the report as a whole (its archive markers); the rows stay as told.
  int Page = -1;
  RowChange Rows = RowChange::Reset;
  std::size_t First = 0;
  std::size_t Count = 0;

  friend bool operator==(const ChangeNotice&, const ChangeNotice&) = default;
};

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
  // Gauges come coalesced, when the context lets events be handled; report rows and the other
  // notices come as the change is made, so that whoever shows a page is never behind it.
  virtual void NotifyChanged(const ChangeNotice& notice) = 0;
  void NotifyChanged(Changed what) { NotifyChanged(ChangeNotice{what}); }
  // True when an event that must not wait (a stop signalled from outside) is pending; the
  // context then lets events be handled at once, whatever the time since the last time.
  [[nodiscard]] virtual bool UrgentEventPending() const { return false; }

  // The "File/Folder Deletion Warning" countdown over `count` unmatched lines.
  [[nodiscard]] virtual DeletionWarningResult ShowDeletionWarning(int count, int seconds,
                                                                  bool manualDeleteEnabled) = 0;
  // The "Replicate Notice": kMrOk or kMrCancel; on OK `deletionDelay` holds the seconds typed.
  [[nodiscard]] virtual int ShowReplicateNotice(int& deletionDelay) = 0;
};

}  // namespace halvoren::engine
