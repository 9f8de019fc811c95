// The design-time hint lines of an element: what it is, where it lies, its tab stop and its context menu.
#pragma once

#include <string_view>

namespace velmora {

class TComponent;
class TStringList;

// `menu` may be null; `defaultCaption` serves a class that is not registered.
void AddElementHint(TStringList& lines, TComponent& element, const TComponent* menu, std::string_view defaultCaption);

}  // namespace velmora
