#include "runtime/link/protocol/framing.h"

#include "core/records/link_packet.h"
#include "runtime/link/protocol/legacy_packets.h"
#include "runtime/link/protocol/node_packets.h"

namespace velmora {
namespace {

template <class Code>
constexpr PacketRule Exactly(Code type, int size) {
    return {Underlying(type), size};
}

constexpr PacketRule AtLeast(NodePacketType type, int size) {
    return {Underlying(type), size, true};
}

constexpr PacketRule kInit = Exactly(NodePacketType::Init, sizeof(NodeInitPacket));
constexpr PacketRule kTest = Exactly(NodePacketType::Test, sizeof(NodeTestPacket));
constexpr PacketRule kOpenEndedState = AtLeast(NodePacketType::State, sizeof(NodeStatePacket));
constexpr PacketRule kOpenEndedTest = AtLeast(NodePacketType::Test, sizeof(NodeTestPacket));
constexpr int kShortestLinkPacket = sizeof(LinkPacketHeader) + 1;
constexpr int kCidSize = 28;

constexpr PacketRule kDataServerRules[] = {kInit, kTest, Exactly(NodePacketType::StartDt, sizeof(NodeStartPacket))};
constexpr PacketRule kEventServerRules[] = {kInit, kTest, Exactly(NodePacketType::StartAe, sizeof(NodeStartPacket))};
constexpr PacketRule kControlServerRules[] = {kInit,
                                              kTest,
                                              Exactly(NodePacketType::Direct, sizeof(NodeDirectPacket)),
                                              Exactly(NodePacketType::Order, sizeof(NodeOrderPacket)),
                                              Exactly(NodePacketType::Commit, sizeof(NodeCommitPacket)),
                                              Exactly(NodePacketType::Query, sizeof(NodeQueryPacket))};

constexpr PacketRule kDataClientRules[] = {kOpenEndedState, kOpenEndedTest,
                                           AtLeast(NodePacketType::Points, kShortestLinkPacket)};
constexpr PacketRule kEventClientRules[] = {kOpenEndedState, kOpenEndedTest,
                                            AtLeast(NodePacketType::Events, kShortestLinkPacket)};
constexpr PacketRule kControlClientRules[] = {Exactly(NodePacketType::State, sizeof(NodeStatePacket)), kTest,
                                              Exactly(NodePacketType::Outcome, sizeof(NodeOutcomePacket))};

constexpr PacketRule kLegacyDataRules[] = {
    Exactly(LegacyRequestCode::Subscribe, sizeof(LegacyDataRequest)),
    Exactly(LegacyRequestCode::GetData, sizeof(LegacyDataRequest)),
    Exactly(LegacyRequestCode::GetArchive, sizeof(LegacyDataRequest)),
    Exactly(LegacyRequestCode::Calibrate, sizeof(LegacyDataRequest)),
    Exactly(LegacyRequestCode::Synchronize, sizeof(LegacyDataRequest)),
    Exactly(LegacyRequestCode::Cid, kCidSize),
    Exactly(LegacyRequestCode::Ping, sizeof(LegacyRequestCode)),
};

constexpr PacketRule kLegacyControlRules[] = {
    Exactly(LegacyControlCode::SetStatus, sizeof(LegacyControlPacket)),
    Exactly(LegacyControlCode::SetValue, sizeof(LegacyControlPacket)),
    Exactly(LegacyControlCode::SetTime, sizeof(LegacyControlPacket)),
    Exactly(LegacyControlCode::Ping, sizeof(LegacyControlCode)),
    Exactly(LegacyControlCode::Blocking, sizeof(LegacyBlockingPacket)),
};

}  // namespace

constexpr Framing kDataServerFraming{.rules = kDataServerRules};
constexpr Framing kDataClientFraming{.rules = kDataClientRules};
constexpr Framing kEventServerFraming{.rules = kEventServerRules};
constexpr Framing kEventClientFraming{.rules = kEventClientRules};
constexpr Framing kControlServerFraming{.rules = kControlServerRules};
constexpr Framing kControlClientFraming{.rules = kControlClientRules};
constexpr Framing kLegacyDataFraming{Framing::Head::LongCode, kLegacyDataRules};
constexpr Framing kLegacyControlFraming{Framing::Head::ShortCode, kLegacyControlRules};

std::size_t Framing::HeadSize() const {
    if (head == Head::TypeAndSize) return sizeof(NodePacketHeader);
    return head == Head::LongCode ? sizeof(LegacyRequestCode) : sizeof(LegacyControlCode);
}

PacketMeasure MeasurePacket(const Framing& framing, ByteView head) {
    using enum PacketMeasure::Verdict;
    ByteReader in{head};
    const int type = framing.head == Framing::Head::ShortCode ? in.U16Le() : in.I32Le();
    const auto rule = std::ranges::find(framing.rules, type, &PacketRule::type);
    if (rule == framing.rules.end()) return {.verdict = UnknownType, .type = type};

    const int size = framing.head == Framing::Head::TypeAndSize ? in.I32Le() : rule->size;
    const bool fits = rule->orLonger ? size >= rule->size : size == rule->size;
    return {.verdict = fits ? Accepted : WrongSize, .type = type, .size = size, .expected = rule->size};
}

}  // namespace velmora
