// The pictures that the declaration lists and the diagram dialogs show beside their rows, drawn here: the folder of a
// section, open while the row is selected, a variable and a constant in the shapes they have on a diagram, the mark of
// a function's result laid over a variable, a label, a jump, a return, and a function or a block in the colour of the
// library it comes from.
#pragma once

#include <QIcon>

#include "desktop/iec/model/language/enumerations.h"

namespace velmora {

enum class ElementPicture { Section, Variable, Constant, Label, Jump, Return };

// The picture of a row; a section's shows the open folder for a selected row.
QIcon ElementImage(ElementPicture picture, bool resultMark = false);
// A function or a function block by the kind of its unit: the standard library, the user's own (the library and the
// program), the host library, or any other; a call without a unit takes the last.
QIcon UnitImage(TUnitClass unitClass, TUnitKind unitKind);

}  // namespace velmora
