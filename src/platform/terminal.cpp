/*
 * Asks isatty about standard error; a failed query counts as no.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace halvoren::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace halvoren::platform
