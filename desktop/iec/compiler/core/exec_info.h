// Which commands came from which source position of a unit. The link fills the list, the image carries it, and the
// debugger reads it back.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

struct TExecEntry {
    std::int32_t sourcePos = 0;  // a line counted from 0, or an execution index
    std::int32_t firstAddress = 0;
    std::int32_t count = 0;
    bool breakpoint = false;
    bool reserved = false;
};

struct TExecInfo {
    std::vector<TExecEntry> entries;  // in the order of the code

    // Gives its index.
    int AddEntry(const TExecEntry& entry) {
        entries.push_back(entry);
        return static_cast<int>(entries.size()) - 1;
    }
};

}  // namespace velmora
