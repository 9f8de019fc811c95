#include "runtime/io/frame/chain_matcher.h"

#include <algorithm>

#include "core/shm/table_lookups.h"

namespace velmora {
namespace {

bool Accepts(const ChainLevel& level, int hwType) {
    return level.types.Holds(hwType) || std::ranges::find(level.otherTypes, hwType) != level.otherTypes.end();
}

}  // namespace

const DeviceRecord* DeviceChain::Find(const ChainLevel& level) const {
    for (int i = 0; i < depth_; ++i) {
        if (levels_[i] == &level) return rows_[i];
    }
    return nullptr;
}

bool DeviceChain::Require(int number, NumberRange range, std::string_view name) {
    if (range.Holds(number)) return true;
    Refuse("%d - invalid %s", number, name);
    return false;
}

bool DeviceChain::Fit(const ChainShape& shape) {
    int fitted = 0;
    for (const ChainStep& step : shape) {
        if (fitted < depth_ && Accepts(*step.level, rows_[fitted]->hwType)) {
            levels_[fitted++] = step.level;
        } else if (!step.optional) {
            return false;
        }
    }
    return fitted == depth_;
}

void DeviceChain::CheckLevels() {
    for (int i = 0; i < depth_; ++i) {
        const ChainLevel& level = *levels_[i];
        if (level.givesDirection) direction_ = rows_[i]->ioType;
        if (!level.numberName.empty()) Require(rows_[i]->nIndex, level.numbers, level.numberName);
    }
    verdict_.carriesValue = direction_ != IoType::None;
}

RowVerdict DeviceChain::Conclude() {
    if (disabled_) {
        LogPrintf(kLogWarning, "Device %d is disabled by user\n", deviceNo_);
        verdict_.fault = PointStatus::IoDisabled;
    }
    return verdict_;
}

std::optional<DeviceChain> ChainMatcher::Match(const TablePointers& tables, int deviceNo) const {
    const DeviceRecord& row = tables.devices[deviceNo];
    const bool onThisNode = row.nodeNo != 0 && row.nodeNo == tables.header->nodeNo;
    if (row.deviceNo == 0 || row.ieType != rules_.group || !onThisNode) return std::nullopt;

    DeviceChain chain;
    chain.deviceNo_ = deviceNo;
    chain.depth_ = ShmGetDeviceAddr(tables.devices, deviceNo, std::span{chain.rows_}.first(rules_.depth));
    if (std::ranges::none_of(shapes_, [&](const ChainShape& shape) { return chain.Fit(shape); })) return std::nullopt;

    chain.disabled_ = rules_.heedsDisabling && ShmGetDisabledDevice(tables.devices, deviceNo) > 0;
    chain.CheckLevels();
    return chain;
}

}  // namespace velmora
