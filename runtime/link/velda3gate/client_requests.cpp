// What the previous generation's clients ask of the server: packets of values, and commands.
#include "core/format/formats.h"
#include "core/time/date_time.h"
#include "drivers/common/exceptions.h"
#include "runtime/link/drivers/steer3s/steer3s.h"
#include "runtime/link/drivers/velda3s/velda3s.h"
#include "runtime/link/velda3gate/legacy_gate.h"

namespace velmora {
namespace {

constexpr std::uint32_t kBitsThatClientsKnow = 0xF80F0FFF;
// Faults that stop a value and that the clients have no bit for; a lost link among them, or they would take a peer's
// last value for a live one.
constexpr PointStatusWord kShownAsIoError =
    PointStatus::ConfigError | PointStatus::IoDisabled | PointStatus::Init | PointStatus::NetError;
constexpr int kNanosecondsPerMs = 1'000'000;

std::uint32_t LegacyStatus(PointStatusWord status) {
    if (status.HasAny(kShownAsIoError)) status.Set(PointStatus::IoError);
    return status.Bits() & kBitsThatClientsKnow;
}

LegacyPointRecord Serve(LegacyPointItem& link, const PointRuntime& point) {
    link.address.lastValue = point.value;
    link.address.lastStatus = point.status;
    double raw = 0;
    ShmGetPointIOValue(point, link.io, raw);
    return {static_cast<std::uint16_t>(link.address.number), LegacyStatus(point.status), raw, point.time};
}

void Trace(std::string_view client, const LegacyPointsPacket& head, std::span<const LegacyPointRecord> records) {
    if (!LogEnabled(kLogDump)) return;
    LogPrintf(kLogDump, "%s: Send points, time %s, status 0x%08X, points %d\n", client,
              FmtDateTimeToStr(kTracePicture, head.time), head.status, head.count);
    for (const LegacyPointRecord& record : records) {
        const PointRuntime shown{record.time, record.rawValue, PointStatusWord{record.status}};
        LogPrintf(kLogDump, "%s: Send point %d, %s\n", client, record.number, Describe(shown, kTracePicture));
    }
}

// A packet without any point of the line goes out too: its time tells the client that the node lives.
Bytes Translate(const LegacyLine& line, std::string_view client, const LinkPacket& source) {
    std::vector<LegacyPointRecord> records;
    ForEachPackedPoint(source.Bytes(), [&](int pointNo, const PointRuntime& point) {
        for (auto [item, end] = line.served.equal_range(pointNo); item != end; ++item) {
            records.push_back(Serve(*item->second, point));
        }
    });
    const ByteView body = std::as_bytes(std::span{records});
    const LegacyPointsPacket head{.time = source.Header().time,
                                  .count = static_cast<std::int32_t>(records.size()),
                                  .recordBytes = static_cast<std::int32_t>(body.size())};
    Trace(client, head, records);

    Bytes packet;
    ByteWriter{packet}.Write(head).Append(body);
    return packet;
}

void LogUnknownLine(std::string_view client) {
    LogPrintf(kLogDebug, "%s: Unknown line handle\n", client);
}

}  // namespace

int LegacyGate::OnFetch(int line, int client, double* packetNo, std::byte** packet, bool allData, void* gate) {
    return FailOnException([&] {
        return static_cast<LegacyGate*>(gate)->Fetch(line, Velda3sGetLineName(line, client), *packetNo, allData,
                                                     packet);
    });
}

double LegacyGate::OnFind(int line, int client, double utc, void* gate) {
    return static_cast<LegacyGate*>(gate)->Find(Velda3sGetLineName(line, client), utc);
}

int LegacyGate::OnCommand(int line, int client, ByteView packet, void* gate) {
    const auto command = ByteReader{packet}.Read<LegacyControlPacket>();
    return static_cast<LegacyGate*>(gate)->Execute(line, Steer3sGetLineName(line, client), command) ? 0 : -1;
}

int LegacyGate::Fetch(int lineHandle, std::string_view client, double& packetNo, bool allData, std::byte** packet) {
    LogPrintf(kLogTrace, "%s: Requesting new %s packet starting from %.f\n", client, allData ? "DATA" : "POINTS",
              packetNo);
    *packet = nullptr;
    if (const std::string_view withheld = renewal_.Withheld(); !withheld.empty()) {
        LogPrintf(kLogInfo, "%s: %s, the connection is ended\n", client, withheld);
        return -1;
    }
    const auto lock = LockPoints();
    const LegacyLine* line = lines_.FindIf([&](const LegacyLine& each) { return each.data.Handle() == lineHandle; });
    if (!line) LogUnknownLine(client);
    if (!line || !queue_.Open(client)) return -1;

    const int length = Read(*line, client, packetNo, allData);
    return length > 0 ? HandOutPacket(Translate(*line, client, queue_.Packet()), packet) : length;
}

int LegacyGate::Read(const LegacyLine& line, std::string_view client, double& packetNo, bool allData) {
    if (allData || packetNo == kFromPresentState) {
        return line.servedPoints.empty() ? 0 : queue_.ReadImage(client, packetNo, line.servedPoints);
    }
    const int length = queue_.ReadNext(client, packetNo);
    if (length == 0) LogPrintf(kLogTrace, "%s: No more POINTS packets\n", client);
    return length;
}

double LegacyGate::Find(std::string_view client, double utc) {
    const auto lock = LockPoints();
    if (!queue_.Open(client)) return kNoPacket;
    const bool fromNow = utc < 1;
    const double packetNo = fromNow ? queue_.NewestPacketNo() - 1 : queue_.FindPacketNo(utc);
    LogPrintf(kLogDebug, "%s: Found packet no %.f for timestamp %s\n", client, packetNo, DtDateTimeToStr(utc));
    return packetNo;
}

bool LegacyGate::Execute(int lineHandle, std::string_view client, const LegacyControlPacket& command) {
    std::vector<DirectCommand> orders;
    {
        const auto lock = LockCommands();
        const LegacyLine* line =
            lines_.FindIf([&](const LegacyLine& each) { return each.control.Handle() == lineHandle; });
        if (!line) {
            LogUnknownLine(client);
            return false;
        }
        if (command.code == LegacyControlCode::SetTime) {
            orders.push_back(SetTime(client, command.time));
        } else {
            const bool setsStatus = command.code == LegacyControlCode::SetStatus;
            const int number = command.number;
            LogPrintf(kLogInfo, "%s: control command SET %s, point %d, set type %d\n", client,
                      setsStatus ? "STATUS" : "VALUE", number, command.setType);
            auto [item, end] = line->commanded.equal_range(number);
            if (item == end) LogPrintf(kLogInfo, "%s: control command ignored: unknown point\n", client);
            for (; item != end; ++item) {
                orders.push_back(setsStatus ? SetStatus(*item->second, client, command)
                                            : SetValue(*item->second, client, command));
            }
        }
    }
    // Sent with no lock held: a command for another node's point may wait seconds for its outcome, and the task's
    // configuration, its dump and the other clients' commands go on meanwhile. The client is answered as before.
    Commands().SendAll(orders);
    return true;
}

DirectCommand LegacyGate::SetTime(std::string_view client, LegacyTime time) {
    const double utc = DtUnixTimeToDateTime(time.seconds, time.nanoseconds / kNanosecondsPerMs);
    LogPrintf(kLogInfo, "%s: control command SET TIME, new time %s (UTC)\n", client,
              FmtDateTimeToStr(kDumpPicture, utc));
    return CommandSender::TimeCommand(utc);
}

DirectCommand LegacyGate::SetStatus(LegacyPointItem& link, std::string_view client,
                                    const LegacyControlPacket& command) {
    const int type = command.setType;
    const int mode = type == kDirectStatusSet || type == kDirectStatusClear ? type : kDirectStatusNew;
    constexpr std::string_view kModeNames[] = {"SET", "CLR", "NEW"};
    link.address.lastStatus = PointStatusWord{command.statusMask};
    LogPrintf(kLogRuntime, "%s: control command SET STATUS, point %d, mask 0x%08X, type %s\n", client, link.pointNo,
              command.statusMask, kModeNames[mode - kDirectStatusSet]);
    return CommandSender::StatusCommand(link.pointNo, link.address.lastStatus, mode);
}

DirectCommand LegacyGate::SetValue(LegacyPointItem& link, std::string_view client, const LegacyControlPacket& command) {
    link.address.lastValue = command.rawValue;
    const int mode = command.setType == kDirectImpulse ? kDirectImpulse : kDirectLevel;
    return CommandSender::RawValueCommand(link, command.rawValue, mode, client);
}

}  // namespace velmora
