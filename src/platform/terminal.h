// Whether standard error is a terminal, where a status line may be rewritten in place.
#pragma once

namespace halvoren::platform {

[[nodiscard]] bool StandardErrorIsTerminal();

}  // namespace halvoren::platform
