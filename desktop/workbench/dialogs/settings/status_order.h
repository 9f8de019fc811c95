// The order in which the status-bit and severity dialogs list their rows: by selection, so that rows of equal rank
// keep the order of the table.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velmora {

// Indexes of `records`, highest rank first, or lowest first when `lowestFirst`.
template <class Record, class Rank>
std::vector<int> DisplayOrder(std::span<const Record> records, Rank rank, bool lowestFirst) {
    std::vector<int> order;
    std::vector<bool> placed(records.size());
    for (std::size_t position = 0; position < records.size(); ++position) {
        int chosen = -1;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (placed[i]) continue;
            if (chosen < 0) {
                chosen = static_cast<int>(i);
                continue;
            }
            const auto candidate = rank(records[i]), best = rank(records[chosen]);
            if (lowestFirst ? candidate < best : candidate > best) chosen = static_cast<int>(i);
        }
        placed[chosen] = true;
        order.push_back(chosen);
    }
    return order;
}

}  // namespace velmora
