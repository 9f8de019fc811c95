// The themed look of the parts of controls, from the application's QStyle.
// It is what lets a control on a scheme match the widgets around it.
#pragma once

#include "platform/controls/graphics/parts.h"

class QPainter;
class QRect;

namespace velmora {

// False for a part that has only the classic look.
bool DrawThemedPart(QPainter& painter, TPart part, const QRect& rect, TPartStates states);

}  // namespace velmora
