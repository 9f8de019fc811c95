// How the log shows an information object: "<name> packet, " and then these two texts, one after the other.
// They allocate, so ask LogEnabled first wherever objects come in thousands.
#pragma once

#include <string>

#include "drivers/field/iec60870/asdu.h"

namespace velmora::iec60870 {

// "type 45, cot 6, ca 1, ioa 100"
std::string AddressText(const DataUnitId& head, int objectAddress);

// ", scs 1, qu 0, se 0"; empty for a type without an element.
std::string ElementText(const TypeInfo& type, const Element& element);

}  // namespace velmora::iec60870
