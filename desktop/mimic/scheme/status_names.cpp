#include "desktop/mimic/scheme/status_names.h"

#include "desktop/common/runtime_names/core_binding.h"

namespace velmora {

std::string StatusNames(std::uint32_t status, std::span<const StatusBitRecord> table) {
    return StatusBitsToStr(PointStatusWord{status}, table);
}

}  // namespace velmora
