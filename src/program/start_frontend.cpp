/*
 * Default panel refresh, defined where SyncContext is a complete type.
 */
#include "program/start_frontend.h"

#include "engine/context.h"

namespace halvoren::program {

void StartFrontend::RefreshPanels(engine::SyncContext& context) { context.RefreshFileListings(); }

}  // namespace halvoren::program
