#include "desktop/designer/model/context_menu.h"

#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TContextMenu) {}

}  // namespace velmora
