// Opens the parameter dialog of an action's or a condition's kind and, on OK, writes the result into the edited
// items: for the kinds that fill a parameter record, into every item of the first one's class; for the scheme
// calls and the confirmation, into the first item alone.
#pragma once

#include <string>
#include <vector>

namespace velmora {

class TComponent;
class TObject;

// `items` is not empty, normally one per selected element; `context` is a component of the scheme. True when the
// dialog ended with OK.
bool EditExecItems(const std::vector<TObject*>& items, TComponent* context);
bool EditExecItem(TObject& item, TComponent* context);
bool IsExecItemKindEditable(const TObject* item);
// The name of an action's kind as lists show it; an action of no kind reads "(неизвестно)".
std::string ExecItemKindText(const TObject& item);

}  // namespace velmora
