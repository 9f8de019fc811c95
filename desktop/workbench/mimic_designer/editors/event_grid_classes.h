// The event tables' classes and field captions, reached through functions: the event fields' constants and the
// point fields' constants of the actions share names, so no file can include both.
#pragma once

#include <string>

#include "platform/components/class_info.h"

namespace velmora {

std::string EventColumnCaption(int field);

const ClassInfo& MsEventColumnClass();
const ClassInfo& MsEventColumnsClass();
const ClassInfo& EventFilterClass();
const ClassInfo& MsCustomEventGridClass();
const ClassInfo& MsEventGridClass();
const ClassInfo& EventGridToolbarClass();
const ClassInfo& MsEventGridToolbarClass();
const ClassInfo& MsHistEventGridClass();
const ClassInfo& MsHistEventGridToolbarClass();

}  // namespace velmora
