#include "runtime/tasks/controlmgr/command_intake.h"

#include <cstring>
#include <optional>

#include "core/errors/errors.h"
#include "core/format/formats.h"
#include "core/log/log.h"
#include "core/points/value_cast.h"
#include "core/time/date_time.h"
#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

using Code = DirectCommandCode;

constexpr std::int32_t kDirectPacketType = 2014;

struct [[gnu::packed]] PeerPacket {
    std::int32_t type = 0;
    std::int32_t length = 0;
    DirectCommand command;
};

int PlainMode(const DirectCommand& command) {
    return command.mode & ~kDirectFromMaster;
}

std::string ValueModeName(const DirectCommand& command) {
    switch (PlainMode(command)) {
        case kDirectImpulse: return "IMPULSE";
        case kDirectLevel: return "LEVEL";
        default: return std::to_string(command.mode);
    }
}

std::string StatusModeName(const DirectCommand& command) {
    switch (PlainMode(command)) {
        case kDirectStatusSet: return "SET";
        case kDirectStatusClear: return "CLEAR";
        case kDirectStatusNew: return "NEW";
        default: return std::to_string(command.mode);
    }
}

bool RefuseMode(std::string_view summary, int mode) {
    LogPrintf(kLogWarning, "%s: Ignored, unsupported set type (%d)\n", summary, mode);
    return false;
}

}  // namespace

CommandIntake::CommandIntake(const TablePointers& tables, PendingCommands& pending, Redirector redirect,
                             ClockSetter setClock)
    : tables_{tables}, pending_{pending}, redirect_{std::move(redirect)}, setClock_{std::move(setClock)} {}

bool CommandIntake::FromQueue(const DirectCommand& command) const {
    constexpr Origin kDirect{"DIRECT", kLogInfo};
    constexpr Origin kMaster{"MASTER", kLogRuntime};
    switch (command.code) {
        case Code::SetStatus: return SetStatus(kDirect, command);
        case Code::SetValue: return SetValue(kDirect, command);
        case Code::SetTime: return SetTime(kDirect, command);
        case Code::AckEvent: return AckEvent(kDirect, command);
        case Code::MasterSetStatus: return SetStatus(kMaster, command);
        case Code::MasterSetValue: return SetValue(kMaster, command);
        default: break;
    }
    LogPrintf(kLogError, "Unknown command 0x%04X from DIRECT queue, ignored\n", Underlying(command.code));
    return false;
}

bool CommandIntake::FromPeer(std::string_view peerName, std::span<const std::byte> packet) const {
    PeerPacket received;
    if (packet.size() < sizeof received) return false;
    std::memcpy(&received, packet.data(), sizeof received);
    if (received.type != kDirectPacketType) return false;

    const Origin peer{peerName, kLogRuntime};
    const DirectCommand& command = received.command;
    switch (command.code) {
        case Code::SetStatus: return SetStatus(peer, command);
        case Code::SetValue: return SetValue(peer, command);
        case Code::SetTime: return SetTime(peer, command);
        case Code::AckEvent: return AckEvent(peer, command);
        default: break;
    }
    LogPrintf(kLogWarning, "%s: Unknown DIRECT command 0x%04X from node, ignored\n", peerName,
              Underlying(command.code));
    return false;
}

bool CommandIntake::SetValue(const Origin& origin, const DirectCommand& command) const {
    const int pointNo = command.number;
    const double value = command.value;
    const PointRecord* point = RecordAt(tables_.points, pointNo);
    if (!point) {
        LogPrintf(kLogWarning, "%s: control command SET VALUE: Ignored, invalid point (%d)\n", origin.label, pointNo);
        return false;
    }

    const std::string summary = StrPrintf("%s: control command SET VALUE, point %d, value %g, type %s", origin.label,
                                          pointNo, value, ValueModeName(command));
    if (!IsOwnNode(*tables_.header, point->nodeNo)) return Redirect(summary, point->nodeNo, command);
    if ((command.mode & kDirectFromMaster) && tables_.pointRuntime[pointNo].status.Has(PointStatus::Simulated)) {
        LogPrintf(kLogRuntime, "%s: Ignored due to EMUL point mode\n", summary);
        return false;
    }

    const int mode = PlainMode(command);
    if (mode != kDirectImpulse && mode != kDirectLevel) return RefuseMode(summary, mode);
    // Whoever sends a value need not know the point's type, but the point holds only what its type can.
    const std::optional<double> held = HeldValue(value, point->daType);
    if (!held) {
        LogPrintf(kLogWarning, "%s: Ignored, value out of range of the point type (%d)\n", summary,
                  Underlying(point->daType));
        return false;
    }
    pending_.PostValue(pointNo, mode == kDirectImpulse ? ValueMode::Impulse : ValueMode::Level, *held);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return true;
}

bool CommandIntake::SetStatus(const Origin& origin, const DirectCommand& command) const {
    const int pointNo = command.number;
    const PointStatusWord mask{command.statusMask};
    const PointRecord* point = RecordAt(tables_.points, pointNo);
    if (!point) {
        LogPrintf(kLogWarning, "%s: control command SET STATUS ignored: Invalid point (%d)\n", origin.label, pointNo);
        return false;
    }

    const std::string summary = StrPrintf("%s: control command SET STATUS, point %d, mask 0x%08X, type %s",
                                          origin.label, pointNo, mask.Bits(), StatusModeName(command));
    if (!IsOwnNode(*tables_.header, point->nodeNo)) return Redirect(summary, point->nodeNo, command);

    const int mode = PlainMode(command);
    if (mode != kDirectStatusSet && mode != kDirectStatusClear) return RefuseMode(summary, mode);
    pending_.PostStatus(pointNo, mode == kDirectStatusSet ? StatusMode::Set : StatusMode::Clear, mask);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return true;
}

bool CommandIntake::SetTime(const Origin& origin, const DirectCommand& command) const {
    const double utc = command.value;
    if (DtValidateDateTime(utc) != kTimeValid) {
        LogPrintf(kLogWarning, "%s: control command SET TIME ignored: Invalid time (%s)\n", origin.label,
                  DtDateTimeToStr(utc));
        return false;
    }

    LogPrintf(origin.logLevel, "%s: control command SET TIME, time %s (UTC)\n", origin.label,
              FmtDateTimeToStr("ddddd tt.zzz", utc));
    if (setClock_(utc) >= 0) return true;
    LogPrintf(kLogError, "Unable to change time. Error code %d. %s.\n", _wingeterrno(), LastErrorText());
    return false;
}

bool CommandIntake::AckEvent(const Origin& origin, const DirectCommand& command) const {
    const int eventNo = command.number;
    const int cookie = command.cookie;
    const EventRecord* event = RecordAt(tables_.events, eventNo);
    if (!event) {
        LogPrintf(kLogWarning, "%s: control command ACK EVENT ignored: Invalid event (%d)\n", origin.label, eventNo);
        return false;
    }

    const std::string summary =
        StrPrintf("%s: control command ACK EVENT, event %d, cookie %d", origin.label, eventNo, cookie);
    if (!IsOwnNode(*tables_.header, event->nodeNo)) return Redirect(summary, event->nodeNo, command);

    const int userNo = command.mode;
    pending_.PostAcknowledgement(eventNo, userNo, cookie);
    LogPrintf(origin.logLevel, "%s\n", summary);
    return true;
}

bool CommandIntake::Redirect(std::string_view summary, int nodeNo, const DirectCommand& command) const {
    LogPrintf(kLogRuntime, "%s: Redirected to node %d\n", summary, nodeNo);
    redirect_(nodeNo, command);
    return true;
}

}  // namespace velmora
