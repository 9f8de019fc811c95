#include "drivers/field/frameslave/responder.h"

#include "core/errors/errors.h"
#include "core/time/date_time.h"
#include "drivers/common/line_log.h"

namespace velmora::ft3 {
namespace {

constexpr int kLogRequest = 9;
constexpr std::byte kProtocolVersion{4};

constexpr bool UsesFcb(int command) {
    return command == kSetData || (command >= kDataClass1 && command <= kDataAddr);
}

// Types 2 to 4 set the status in the kinds 1 to 3; types 5 and 6 set the value in the kinds 1 and 2.
std::optional<FrameslaveTuCommand> ParseSetData(int type, ByteReader& in) {
    constexpr int kFirstStatusType = 2;
    constexpr int kFirstValueType = 5;
    constexpr int kLastValueType = 6;
    if (type < kFirstStatusType || type > kLastValueType) return std::nullopt;
    const int parameter = in.U16Le();
    if (type < kFirstValueType) {
        return {{.code = DirectCommandCode::SetStatus,
                 .kind = type - kFirstStatusType + 1,
                 .parameter = parameter,
                 .mask = in.U32Le()}};
    }
    return {{.code = DirectCommandCode::SetValue,
             .kind = type - kFirstValueType + 1,
             .parameter = parameter,
             .value = in.F32Le()}};
}

Bytes EncodePoint(const PointRuntime& point) {
    Bytes data;
    PointStatusWord status = point.status;
    if (status.Has(PointStatus::BoolType)) {
        status.Set(PointStatus::BoolValue, point.value != 0);
        ByteWriter{data}.U32Le(status.Bits());
    } else {
        ByteWriter{data}.U32Le(status.Bits()).F32Le(static_cast<float>(point.value));
    }
    return data;
}

}  // namespace

ByteView Responder::Answer(ByteView frame) {
    {
        const auto lock = image_.Lock();
        address_ = image_.Header().address;
    }
    const std::optional<Head> head = PeekHead(frame);
    if (head && !IsForUs(*head)) return {};

    const auto [data, fault] = DecodeFrame(frame);
    if (!fault.empty()) {
        LogPrintf(kLogDebug, "FT3: %s\n", fault);
        LogPrintf(kLogDump, "%s\n", DumpAsHex(frame));
        LogPrint(kLogInfo, "FT3: Received MSG with bad CRC or SIZE, MSG ignored\n");
        return {};
    }
    const int command = head->control & kFunctionBits;
    return UsesFcb(command) ? AnswerCounted(command, (head->control & kFcbOrMore) != 0, data) : Begin(command, data);
}

bool Responder::IsForUs(const Head& head) const {
    if (head.address == kBroadcast) {
        if ((head.control & kFunctionBits) != kSetTime) {
            LogPrint(kLogInfo, "FT3: Received broadcast MSG not CLASS 1, MSG ignored\n");
            return false;
        }
    } else if (head.address != address_) {
        LogPrintf(kLogDebug, "FT3: Received MSG to SLAVE %d (I am %d), MSG ignored\n", head.address, address_);
        return false;
    }
    if ((head.control & kFromMaster) != 0) return true;
    LogPrint(kLogDebug, "FT3: Received MSG from SLAVE (not from MASTER), MSG ignored\n");
    return false;
}

ByteView Responder::AnswerCounted(int command, bool fcb, ByteView data) {
    const bool repeated = std::exchange(fcb_, fcb) == fcb;
    if (repeated && command == command_) {
        LogPrintf(kLogRequest, "FT3: Repeating packet %d of %d (CMD %d)\n", packetsSent_, PacketCount(), command);
        return lastFrame_;
    }
    if (repeated) {
        LogPrintf(kLogInfo, "FT3: Received new CMD %d with invalid FCB\n", command);
        command_ = kNoCommand;
        return Send({kFcbError});
    }
    if (command == command_ && packetsSent_ < PacketCount()) {
        LogPrintf(kLogRequest, "FT3: Continue CMD %d, sending packet %d of %d\n", command, packetsSent_ + 1,
                  PacketCount());
        return SendNextPacket();
    }
    return Begin(command, data);
}

ByteView Responder::Begin(int command, ByteView data) {
    EndCommand();
    command_ = command;
    if (UsesFcb(command)) LogPrintf(kLogDebug, "FT3: Begin CMD %d\n", command);
    if (command == kSetTime) {
        SetTime(data);
        return {};
    }
    const ByteView frame = Send(Carry(command, data));
    if (reply_->code == kUserData && command >= kDataClass1 && command <= kDataAll) {
        LogPrintf(kLogRequest, "S3: SERVER DATA REPLY packet %d of %d\n", packetsSent_, PacketCount());
    }
    return frame;
}

void Responder::EndCommand() {
    if (command_ != kNoCommand) {
        const bool whole = packetsSent_ >= PacketCount();
        LogPrintf(whole ? kLogDebug : kLogInfo, "FT3: End of CMD %d, %s\n", command_, whole ? "success" : "incomplete");
    }
    reply_.reset();
}

ByteView Responder::Send(Reply reply) {
    reply_ = std::move(reply);
    packetsSent_ = 0;
    return SendNextPacket();
}

ByteView Responder::SendNextPacket() {
    const ByteView rest = ByteView{reply_->data}.subspan(packetsSent_++ * kPacketSize);
    const int more = rest.size() > kPacketSize ? kFcbOrMore : 0;
    lastFrame_ = EncodeFrame(reply_->code | more, address_, rest.first(std::min(rest.size(), kPacketSize)));
    return lastFrame_;
}

std::size_t Responder::PacketCount() const {
    if (!reply_) return 0;
    return reply_->data.empty() ? 1 : (reply_->data.size() - 1) / kPacketSize + 1;
}

Responder::Reply Responder::Carry(int command, ByteView data) {
    switch (command) {
        case kResetChannel:
            LogPrint(kLogRequest, "S2: RESET CHANNEL\n");
            fcb_ = false;
            [[fallthrough]];
        case kResetData: LogPrint(kLogRequest, "S2: RESET DATA\n"); return {kConfirmed};
        case kTestChannel:
            LogPrintf(kLogRequest, "S3: TEST CHANNEL (ver %d)\n", kProtocolVersion);
            return {kUserData, {kProtocolVersion}};
        case kSetData: return SetData(data);
        case kDataAddr: return ReadPoint(data);
        case kAskNewData: LogPrint(kLogRequest, "S3: ASK NEW DATA\n"); return ReadImage(command);
        case kDataAll: LogPrint(kLogRequest, "S3: DATA ALL\n"); return ReadImage(command);
        default: break;
    }
    if (command >= kDataClass1 && command <= kDataClass3) {
        LogPrintf(kLogRequest, "S3: DATA CLASS %d\n", command - kDataClass1 + 1);
        return ReadImage(command);
    }
    LogPrintf(kLogDebug, "FT3: Unknown MASTER request CMD %d\n", command);
    command_ = kNoCommand;
    return {kRefused};
}

Responder::Reply Responder::SetData(ByteView data) const {
    ByteReader in{data};
    const int type = in.U8();
    LogPrintf(kLogInfo, "S2: SET DATA, type %d\n", type);
    const std::optional<FrameslaveTuCommand> command = ParseSetData(type, in);
    const auto control = procedures_.control.Get();
    if (!in.Ok()) {
        LogPrintf(kLogInfo, "S2: SET DATA command failed, request is too short (%d bytes)\n", data.size());
    } else if (!command) {
        LogPrintf(kLogInfo, "S2: SET DATA command failed, unknown command %d\n", type);
    } else if (!control) {
        LogPrint(kLogError, "S2: SET DATA command failed, callback function pointer TUProc() is NULL\n");
    } else if (const int result = control(line_, *command); result != kFrameslaveAccepted) {
        LogPrintf(kLogInfo, "S2: SET DATA commmand failed, callback function TUProc() return %d, error code %d\n",
                  result, _wingeterrno());
    } else {
        return {kConfirmed};
    }
    return {kRefused};
}

void Responder::SetTime(ByteView data) const {
    LogPrint(kLogInfo, "S1: SET TIME\n");
    ByteReader in{data};
    const double utc = DtUnixTimeToDateTime(in.U32Le());  // unsigned, so that it reaches 2106
    const auto control = procedures_.control.Get();
    if (!in.Ok()) {
        LogPrintf(kLogInfo, "S1: SET TIME command failed, request is too short (%d bytes)\n", data.size());
    } else if (!control) {
        LogPrint(kLogError, "S1: SET TIME command failed, callback function TUProc() is NULL\n");
    } else {
        control(line_, FrameslaveTuCommand{.code = DirectCommandCode::SetTime, .value = utc});
    }
}

Responder::Reply Responder::ReadPoint(ByteView data) const {
    ByteReader in{data};
    const int parameter = in.U16Le();
    LogPrintf(kLogRequest, "S3: DATA ADDR %d\n", parameter);
    const auto read = procedures_.read.Get();
    FrameslavePointUpdate record;
    if (!in.Ok()) {
        LogPrintf(kLogInfo, "S3: DATA ADDR command failed, request is too short (%d bytes)\n", data.size());
    } else if (!read) {
        LogPrint(kLogError, "S3: DATA ADDR commmand failed, callback function pointer DAProc() is NULL\n");
    } else if (const int result = read(line_, parameter, &record); result != kFrameslaveAccepted) {
        LogPrintf(kLogInfo, "S3: DATA ADDR commmand failed, callback function DAProc() return %d, error code %d\n",
                  result, _wingeterrno());
    } else {
        LogPrint(kLogRequest, "S3: DATA SERVER DATA REPLY packet 1\n");
        return {kUserData, EncodePoint(record.point)};
    }
    return {kRefused};
}

Responder::Reply Responder::ReadImage(int command) {
    const double now = DtGetUtcTime();
    const auto lock = image_.Lock();
    if (image_.Header().hasData == 0) {
        LogPrint(kLogRequest, "S3: SERVER DATA REPLY - no data (flag HasData = 0)\n");
        return {kNoData, {std::byte{0}}};
    }
    if (command == kAskNewData) return {kUserData, replies_.Summary(now)};

    Bytes data = command == kDataAll ? replies_.All(now) : replies_.TakeClass(command - kDataClass1, now);
    if (data.size() > 1) return {kUserData, std::move(data)};
    LogPrint(kLogRequest, "S3: SERVER DATA REPLY - no data\n");
    return {kNoData, std::move(data)};
}

}  // namespace velmora::ft3
