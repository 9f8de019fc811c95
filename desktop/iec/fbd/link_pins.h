// New variables or constants wired to the free pins of an element: the commands that link a pin, or all free pins,
// to a new data element beside it. The editor names, selects and records what they make.
#pragma once

#include <vector>

#include "desktop/iec/fbd/exec_elements.h"

namespace velmora {

class TFbdContainer;

enum class TLinkPinsMode { PinAtPoint = 0, FreePins = 1 };

struct TLinkPinsRequest {
    TIecExecElement* element = nullptr;
    TLinkPinsMode mode = TLinkPinsMode::FreePins;
    TPoint point;        // in the element's pixels, for the pin under it
    bool named = false;  // constants: a declared constant in place of a literal
};

// The pin under a point of the element's pixels: the band from the pin's end to the body, 4 pixels above and below.
std::optional<FbdPinAt> PinAtPoint(TIecPinnedElement& element, TPoint point);

// False after an error, which is shown, and then nothing that was made is left.
bool LinkPinsToConstants(TFbdContainer& diagram, const TLinkPinsRequest& request, std::vector<TControl*>& made);
bool LinkPinsToVariables(TFbdContainer& diagram, const TLinkPinsRequest& request, std::vector<TControl*>& made);

}  // namespace velmora
