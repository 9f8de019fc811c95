// A node of the project: a controller or an operator's computer, or a redundant pair A and B of them.
// Every runtime holds the records of all nodes, its own among them.
#pragma once

#include <cstdint>

#include "core/records/fixed_text.h"

namespace velmora {

enum class NodeType : std::int32_t {
    None = 0,
    Plc = 1,
    Hmi = 2,
    Archive = 3,
    Gateway = 4,
};

enum class NodeOs : std::int32_t {
    None = 0,
    Qnx4 = 1,
    Win32 = 2,
    Ecos = 3,
};

struct [[gnu::packed]] NodeRecord {
    std::int32_t nodeNo = 0;  // 0 in a free slot
    std::int32_t nodeId = 0;
    std::int32_t idno = 0;
    NodeType nodeType = {};
    NodeOs nodeOs = {};
    FixedText<32> nodeName;
    FixedText<128> description;
    FixedText<40> guid;
    FixedText<16> tcpA1;  // first address of computer A
    FixedText<16> tcpB1;
    FixedText<16> tcpA2;
    FixedText<16> tcpB2;
    std::int32_t qnxNodeA = 0;
    std::int32_t qnxNodeB = 0;
    std::int32_t cycleSize = 0;        // ms
    std::int32_t environmentTime = 0;  // never loaded
    FixedText<256> environment;        // ini syntax
    std::int32_t cryptKey = 0;         // never loaded
    std::int32_t userCertificate = 0;  // never loaded
};
static_assert(sizeof(NodeRecord) == 564);

}  // namespace velmora
