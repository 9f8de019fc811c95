#include "runtime/io/iecio/remote_station.h"

#include "platform/os/ticks.h"

namespace velmora::iec60870 {
namespace {

// A point takes an object of its kind with any time tag or none.
int FamilyOf(int typeId) {
    constexpr int kFirstEvent = 17;
    constexpr NumberRange kEventsWithCp56{38, 40};
    return kEventsWithCp56.Holds(typeId) ? typeId - kEventsWithCp56.lowest + kFirstEvent : UntimedType(typeId);
}

}  // namespace

RemoteStation::ObjectKey RemoteStation::KeyOf(int typeId, int objectAddress) {
    constexpr int kAddressBits = 32;
    return static_cast<ObjectKey>(FamilyOf(typeId)) << kAddressBits | static_cast<std::uint32_t>(objectAddress);
}

void RemoteStation::Configure(DeviceOptions options) {
    ReadOptions(options);
    validity.Configure(options);
    forceWrite_ = options.Flag("ForceWrite", true);
    ForceOutputs();
}

void RemoteStation::Inherit(const RemoteStation& old) {
    LineDevice::Inherit(old);
    for (const auto& [key, links] : old.inputs_) {
        if (const RemoteAddress& input = links.front()->address; input.hasValue) inherited_[key] = input.lastRaw;
    }
}

void RemoteStation::MakeDueRequests(int line) {
    const auto makeIfDue = [&](int request) {
        auto& [lengthMs, lastTick] = periods_[request];
        if (lengthMs <= 0 || (lastTick && std::cmp_less_equal(TicksSince(*lastTick), lengthMs))) return;
        lastTick = TickCount();
        Iec870cAsyncCmd(line, handle, request);
    };
    makeIfDue(kIecRequestClockSync);
    for (int group = 0; group <= kLastGroup; ++group) makeIfDue(group);
}

void RemoteStation::Attach(RemoteLink& link) {
    RemoteAddress& at = link.address;
    const ObjectKey key = KeyOf(at.typeId, at.objectAddress);
    if (link.direction == IoType::Output) {
        outputs_[key].push_back(&link);
        ++outputCount_;
    } else if (link.direction == IoType::Input) {
        inputs_[key].push_back(&link);
        ++inputCount_;
        if (const auto old = inherited_.find(key); old != inherited_.end()) {
            at.lastRaw = old->second;
            at.hasValue = true;
        }
    }
}

std::span<RemoteLink* const> RemoteStation::Take(const IecInfoObject& object) {
    if (IsProcessCommand(object.typeId)) {
        TakeConfirmation(object);
        return {};
    }
    const auto found = inputs_.find(KeyOf(object.typeId, object.objectAddress));
    if (found == inputs_.end()) return {};

    const bool valid = !IsMonitored(object.typeId) || !object.Quality().Has(PointStatus::Invalid);
    for (RemoteLink* link : found->second) {
        link->address.hasValue = valid;
        if (valid) link->address.lastRaw = object.value;
    }
    return valid ? found->second : std::span<RemoteLink* const>{};
}

void RemoteStation::TakeConfirmation(const IecInfoObject& object) {
    const auto found = outputs_.find(KeyOf(object.typeId, object.objectAddress));
    if (found == outputs_.end()) return;
    for (RemoteLink* link : found->second) {
        if (object.status < 0) link->address.refused = true;
        if (object.status == kActivationConfirmed && object.select != 0 && selectBeforeOperate)
            link->address.selected = true;
    }
}

void RemoteStation::Dump() const {
    LogPrintf(kLogRuntime, "  ASDU %d: M objects %d, C objects %d, state %s\n", address, inputCount_, outputCount_,
              validity.StateText());
    LogPrintf(kLogRuntime, "    Options: ForceWrite=%d, OfflineFilter=%d\n", int{forceWrite_}, validity.Tolerance());
    DumpOptions();
    DumpObjects(inputs_);
    DumpObjects(outputs_);
}

void RemoteStation::DumpObjects(const LinksByObject& links) {
    std::map<std::pair<ObjectKey, int>, const RemoteAddress*> distinct;
    for (const auto& [key, group] : links) {
        for (const RemoteLink* link : group) distinct.try_emplace({key, link->address.typeId}, &link->address);
    }
    for (const auto& [key, at] : distinct) DumpObject(at->objectAddress, at->typeId, at->lastRaw);
}

}  // namespace velmora::iec60870
