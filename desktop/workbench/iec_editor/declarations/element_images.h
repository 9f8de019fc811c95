// The pictures that the declaration lists show beside their rows, drawn here: the folder of a section, open while the
// row is selected, a variable and a constant in the shapes they have on a diagram, and the mark of a function's
// result laid over a variable.
#pragma once

#include <QIcon>

namespace velmora {

enum class ElementPicture { Section, Variable, Constant };

// The picture of a row; a section's shows the open folder for a selected row.
QIcon ElementImage(ElementPicture picture, bool resultMark = false);

}  // namespace velmora
