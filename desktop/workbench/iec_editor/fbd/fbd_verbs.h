// The context-menu verbs of FBD elements and of the diagram sheet, added to the element context-menu editor: names
// and declarations to choose or open, negations, inputs, breakpoints, the order of execution, and the new variable
// or constant for the free pin under the mouse. Requests to the editor window go out as unit notifications.
#pragma once

namespace velmora {

class TComponent;
class IVelDesigner;

// Registers the verbs and the editor for the FBD element classes.
void RegisterFbdElementVerbs();
// The properties command of the editor: the parameters of the unit that a call element calls.
bool FbdElementHasProperties(IVelDesigner& designer);
void ShowFbdElementProperties(IVelDesigner& designer);

}  // namespace velmora
