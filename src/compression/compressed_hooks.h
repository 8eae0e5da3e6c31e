// Connects the archive layer to the engine's folder pass, run start and report deletion.
#pragma once

#include "compression/compressed_sync.h"

namespace halvoren::compression {

// Sets the context's CompressionHooks to work through `zip`; both must outlive the runs.
void ConnectCompression(engine::SyncContext& context, ZipComponent& zip);

}  // namespace halvoren::compression
