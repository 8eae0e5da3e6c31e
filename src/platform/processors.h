// How many processors this process may run on.
#pragma once

namespace halvoren::platform {

// The processors of this process's affinity mask (taskset narrows it); at least 1.
[[nodiscard]] int ProcessorsAvailable();

}  // namespace halvoren::platform
