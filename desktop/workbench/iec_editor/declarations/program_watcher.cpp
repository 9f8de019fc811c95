#include "desktop/workbench/iec_editor/declarations/program_watcher.h"

#include "platform/components/class_builder.h"

namespace velmora {

VELMORA_DESCRIBE(TProgramWatcher) {}

}  // namespace velmora
