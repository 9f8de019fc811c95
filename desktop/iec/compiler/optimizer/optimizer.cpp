#include "desktop/iec/compiler/optimizer/optimizer.h"

namespace velmora {

void OptimizeUnit(TUnitScope /*scope*/) {}

}  // namespace velmora
