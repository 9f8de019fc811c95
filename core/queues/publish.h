// A process can be killed between any two instructions. Data in a queue count only from the one store that publishes
// them, and this barrier keeps the compiler from moving other stores across that one.
#pragma once

#include <atomic>

namespace velmora {

inline void PublishBarrier() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace velmora
