// Variables linked to points. The links are recorded in the image's descriptors; the machine keeps them as two lists,
// so that loading and saving in every run touch nothing else.
#pragma once

#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::vm {

// Makes the lists from the descriptors; needed whenever a link has changed.
void CollectPointLinks(BoundMachine& machine);

void LoadLinkedInputs(BoundMachine& machine);
void SaveLinkedOutputs(BoundMachine& machine);

}  // namespace velmora::vm
