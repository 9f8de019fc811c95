// Registers the action and input elements of schemes: the scheme action, buttons, check boxes and radio buttons.
#pragma once

namespace velmora {

void RegisterControlClasses();

}  // namespace velmora
