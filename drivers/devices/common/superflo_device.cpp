#include "drivers/devices/common/superflo_device.h"

#include <algorithm>
#include <cstring>

namespace velmora::superflo {

Device::Device(LineLog& log, const Model& model, int address, std::uint32_t dataMask, std::uint32_t runMask)
    : address{address}, log_{log}, model_{model}, data_(model.blockSize) {
    SetMasks(dataMask, runMask);
}

void Device::SetMasks(std::uint32_t dataMask, std::uint32_t runMask) {
    dataMask_ = dataMask | 1;
    runMask_ = runMask;
}

bool Device::Requested(const Record& record) const {
    if ((record.type & dataMask_) == 0) return false;
    if (record.run != 0 && (runMask_ >> (record.run - 1) & 1) == 0) return false;
    // Archive records are asked by the flow computer's own time.
    return record.archive == 0 || data_[model_.records.front().flagAt] != std::byte{0};
}

void Device::SetFlag(const Record& record, bool valid) {
    std::memset(data_.data() + record.flagAt, 0, model_.flagSize);
    data_[record.flagAt] = std::byte{valid};
}

ByteView Device::NextRequest(std::span<std::byte> buffer) {
    for (; next_ < model_.records.size(); ++next_) {
        const Record& record = model_.records[next_];
        if (!Requested(record)) {
            SetFlag(record, false);
            continue;
        }
        if (record.run != 0) {
            log_.Debug(RuntimeFormat{StrPrintf("Read run %%d from device %%u, %s 0x%%02X", model_.code)},
                       RunIndex(record), address, record.code);
        } else {
            log_.Debug(RuntimeFormat{StrPrintf("Read from device %%u, %s 0x%%02X", model_.code)}, address, record.code);
        }
        asked_ = &record;
        ++next_;
        return model_.build(*this, record, data_, buffer);
    }
    return {};
}

bool Device::GoSilent() {
    if (std::exchange(online_, false)) log_.Print(kLogRuntime, "Device %u is offline", address);
    for (const Record& record : model_.records) SetFlag(record, false);
    return false;
}

void Device::GoOnline() {
    if (!std::exchange(online_, true)) log_.Print(kLogRuntime, "Device %u is online", address);
}

bool Device::TakeAnswer(ByteView answer) {
    if (answer.empty() || !asked_) return GoSilent();
    const Record& record = *asked_;
    const Model::Reply reply = model_.parse(*this, record, answer, log_);
    if (!reply.checked) return GoSilent();
    GoOnline();
    if (reply.exception) {
        log_.Debug("Exception response, code 0x%02X", reply.exceptionCode);
        SetFlag(record, false);
        return true;
    }
    // What came is kept and the rest zeroed; a record that lacks bytes that matter is not valid.
    const std::size_t count = std::min<std::size_t>(reply.data.size(), record.size);
    std::byte* const at = data_.data() + record.dataAt;
    std::memcpy(at, reply.data.data(), count);
    std::memset(at + count, 0, record.size - count);
    SetFlag(record, reply.data.size() >= static_cast<std::size_t>(record.needed));
    return true;
}

}  // namespace velmora::superflo
