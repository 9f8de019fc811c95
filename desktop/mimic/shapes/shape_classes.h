// Registers the shape elements of schemes.
#pragma once

namespace velmora {

void RegisterShapeClasses();

}  // namespace velmora
