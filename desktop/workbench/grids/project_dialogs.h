// Gives the project tree's project item and its table items the settings dialogs: properties, resources, the time
// zone, the status bits, the severities and the user grants; and the new-device action the OPC choosers.
#pragma once

namespace velmora {

void RegisterProjectDialogs();

}  // namespace velmora
