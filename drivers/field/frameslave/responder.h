// The slave's side of the FT3 conversation: from what was read to the frame that answers it.
// It remembers the command in progress, whose reply may take many packets. It does no I/O; one thread uses it.
#pragma once

#include "drivers/common/callback.h"
#include "drivers/field/frameslave/data_replies.h"
#include "drivers/field/frameslave/framing.h"

namespace velmora::ft3 {

enum Command : int {
    kResetChannel = 0,
    kResetData = 1,
    kSetData = 3,
    kSetTime = 4,
    kAskNewData = 8,
    kTestChannel = 9,
    kDataClass1 = 10,
    kDataClass3 = 12,
    kDataAll = 13,
    kDataAddr = 14,
    kNoCommand = 15,
};

enum ReplyCode : int { kConfirmed = 0, kRefused = 1, kUserData = 8, kNoData = 9, kFcbError = 10 };

struct SlaveProcedures {
    Callback<FrameslaveTUProc> control;
    Callback<FrameslaveDAProc> read;
    Callback<FrameslaveServingProc> serving;

    bool CanServe(int line) const {
        const auto bound = serving.Get();
        return !bound || bound(line) != 0;
    }
};

class Responder {
public:
    Responder(const Image& image, int line, const SlaveProcedures& procedures)
        : image_{image}, line_{line}, procedures_{procedures}, replies_{image} {}

    // `frame` begins with the start octets. The result is empty when no reply is due, and valid until the next call.
    ByteView Answer(ByteView frame);

private:
    struct Reply {
        ReplyCode code = kRefused;
        Bytes data{};
    };

    bool IsForUs(const Head& head) const;
    ByteView AnswerCounted(int command, bool fcb, ByteView data);
    ByteView Begin(int command, ByteView data);
    void EndCommand();
    ByteView Send(Reply reply);
    ByteView SendNextPacket();
    std::size_t PacketCount() const;

    Reply Carry(int command, ByteView data);
    Reply SetData(ByteView data) const;
    void SetTime(ByteView data) const;
    Reply ReadPoint(ByteView data) const;
    Reply ReadImage(int command);

    const Image& image_;
    const int line_;
    const SlaveProcedures& procedures_;
    DataReplies replies_;
    int address_ = 0;
    bool fcb_ = false;
    int command_ = kNoCommand;
    std::optional<Reply> reply_;
    std::size_t packetsSent_ = 0;
    Bytes lastFrame_;
};

}  // namespace velmora::ft3
