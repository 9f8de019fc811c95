// Registers every class that a scheme text may name, with the prefixes and captions of the designer, in one order.
// Element packages call RegisterElementClass for their own rows after this.
#pragma once

namespace velmora {

void RegisterSchemeClasses();

}  // namespace velmora
