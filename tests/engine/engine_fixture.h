// A context over the real file system with a scripted host and a program folder of its own.
#pragma once

#include <memory>

#include "engine/context.h"
#include "engine/walk_state.h"
#include "support/scripted_host.h"
#include "support/fault_file_system.h"
#include "platform/posix_file_system.h"
#include "support/fixed_clock.h"
#include "support/temp_tree.h"

namespace halvoren::testing {

struct EngineFixture {
  EngineFixture();

  TempTree Tree;
  TempTree Home;
  platform::PosixFileSystem Disk;
  platform::FaultFileSystem Faults{Disk};
  engine::ScriptedHost Host;
  // Starts at the real now and stands still; a test sets Wall for a date of its own.
  FixedClock Time{CurrentSeconds()};
  std::unique_ptr<engine::SyncContext> Context;
  // The walk a test drives a run's routines with, as the run driver would.
  engine::WalkState Walk;

  engine::SyncContext& Ctx() { return *Context; }
  // Names of the listed items of a list, in order.
  static std::vector<std::string> Names(const engine::FileList& list);
  // Lines of a report page.
  std::vector<std::string> Page(int category) const;
};

}  // namespace halvoren::testing
