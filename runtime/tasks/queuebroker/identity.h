// Which point or event a slot held when it was last looked at. A new configuration may give the slot to another one,
// or hand it over to this node, and readers must then get its state even though no value has changed.
#pragma once

#include <cstdint>

namespace velmora {

struct Identity {
    std::int32_t id = 0;
    std::int32_t nodeNo = 0;

    // Remembers `now`; true when the record must be sent for it.
    bool Renew(Identity now, int ownNodeNo) {
        const bool renewed = now.id != id || (now.nodeNo != nodeNo && now.nodeNo == ownNodeNo);
        *this = now;
        return renewed;
    }
};

}  // namespace velmora
