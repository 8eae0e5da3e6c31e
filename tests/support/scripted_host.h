// A host for tests: answers come from queues, every box and status text is recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/host.h"

namespace halvoren::engine {

class ScriptedHost : public Host {
 public:
  struct Box {
    std::string Text;
    BoxKind Kind;
    Buttons ButtonSet;
  };

  void ProcessEvents() override;
  int ShowMessage(const std::string& text, BoxKind kind, Buttons buttons, int unattended) override;
  void ShowStatus(const std::string& text) override { Statuses.push_back(text); }
  void Beep() override { ++Beeps; }
  void SetBusyCursor(bool busy) override { BusyCursor = busy; }
  void LockControls(bool locked) override { ControlsLocked = locked; }
  using Host::NotifyChanged;
  void NotifyChanged(const ChangeNotice& notice) override {
    ++Changes;
    Notices.push_back(notice);
    if (OnNotice) OnNotice(notice);
  }
  DeletionWarningResult ShowDeletionWarning(int count, int seconds, bool manualDeleteEnabled) override;
  int ShowReplicateNotice(int& deletionDelay) override;

  // Answers to give, front first; an empty queue gives the unattended answer.
  std::deque<int> Answers;
  std::deque<DeletionWarningResult> DeletionAnswers;
  // The replicate notice's answers with the delay typed in (-1 keeps the shown value).
  std::deque<std::pair<int, int>> ReplicateAnswers;
  // Run at each ProcessEvents call with its 1-based number (to press Stop at a chosen point).
  std::function<void(int)> OnProcessEvents;
  // Run at each change notice, after it is recorded.
  std::function<void(const ChangeNotice&)> OnNotice;

  std::vector<Box> Boxes;
  std::vector<std::string> Statuses;
  int ProcessEventsCalls = 0;
  int Beeps = 0;
  int Changes = 0;
  // Every change notice, in order.
  std::vector<ChangeNotice> Notices;
  int DeletionWarnings = 0;
  // The number of UnMatched items each deletion warning showed.
  std::vector<int> DeletionWarningCounts;
  int ReplicateNotices = 0;
  bool BusyCursor = false;
  bool ControlsLocked = false;
};

}  // namespace halvoren::engine
