// The data packet in its XML form, as a table export writes it: the fields under METADATA/FIELDS, one ROW element a
// record under ROWDATA with a value attribute for each field that is not null. A reader of outside bytes: it never
// reads past its input, and anything it does not understand is an error, not a guess.
#pragma once

#include <string_view>

#include "platform/data/packets.h"

namespace velmora {

// Throws EDataSetError. Texts are taken as CP1251 unless the declaration says UTF-8.
DataPacket ReadXmlDataPacket(std::string_view xml);

}  // namespace velmora
