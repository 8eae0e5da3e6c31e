// Whether a window can be shown: the display named by the environment answers.
#pragma once

namespace halvoren::platform {

// DISPLAY or WAYLAND_DISPLAY names a display whose socket can be reached (or Qt is told to
// draw off screen).
[[nodiscard]] bool DisplayReachable();

}  // namespace halvoren::platform
