/*
 * Takes the processor count from the affinity mask, else from the hardware.
 */
#include "platform/processors.h"

#include <sched.h>

#include <thread>

namespace halvoren::platform {

int ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // Reached when the kernel's mask outgrows cpu_set_t; hardware_concurrency may return 0.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace halvoren::platform
