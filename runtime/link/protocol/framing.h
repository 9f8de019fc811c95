// Which packets each end of each port accepts, and how long they are. No I/O.
// A receiver never looks for the next packet inside a stream: a head that fits no rule ends the connection.
#pragma once

#include <span>

#include "platform/os/bytes.h"

namespace velmora {

struct PacketRule {
    int type = 0;
    int size = 0;
    bool orLonger = false;
};

struct Framing {
    enum class Head { TypeAndSize, LongCode, ShortCode };

    Head head = Head::TypeAndSize;
    std::span<const PacketRule> rules;

    std::size_t HeadSize() const;
};

struct PacketMeasure {
    enum class Verdict { Accepted, UnknownType, WrongSize };

    Verdict verdict = Verdict::Accepted;
    int type = 0;
    int size = 0;      // of the whole packet
    int expected = 0;  // by the type's rule
};

// `head` is the first HeadSize() bytes of a packet.
PacketMeasure MeasurePacket(const Framing& framing, ByteView head);

// By who receives.
extern const Framing kDataServerFraming;
extern const Framing kDataClientFraming;
extern const Framing kEventServerFraming;
extern const Framing kEventClientFraming;
extern const Framing kControlServerFraming;
extern const Framing kControlClientFraming;
extern const Framing kLegacyDataFraming;
extern const Framing kLegacyControlFraming;

}  // namespace velmora
