// Puts the scheme designer's tool frames into the workbench's main window: the scheme inspector and the variable
// inspector pages, the scheme palette, the panel of scheme variables, and the notice of the active designer.
#pragma once

namespace velmora {

void RegisterSchemeDesigner();

}  // namespace velmora
