#include "platform/remote/wire/packet.h"

#include <gtest/gtest.h>

#include "platform/remote/errors.h"

namespace velmora {
namespace {

Bytes Header(std::uint32_t signature, std::int32_t size) {
    Bytes header;
    ByteWriter{header}.U32Le(signature).I32Le(size);
    return header;
}

std::vector<Message> Assemble(ByteView stream, std::size_t step, std::size_t limit = 4 * kMaxPacketSize) {
    MessageAssembler assembler{limit};
    std::vector<Message> messages;
    for (ByteReader reader{stream}; !reader.AtEnd();) {
        ByteView input = reader.Take(std::min(step, reader.Remaining()));
        while (auto message = assembler.Next(input)) messages.push_back(std::move(*message));
    }
    return messages;
}

TEST(Packets, MessagesSurviveAnyCuttingOfTheStream) {
    const Message large{MessageKind::Result, Bytes(2 * kMaxPacketSize + 5, std::byte{7})};
    Bytes stream = Header(0xDA05, 0);
    for (std::size_t offset = 0; offset < large.body.size();) offset = AppendPacket(stream, large, offset);
    EXPECT_EQ(stream.size(), large.body.size() + 4 * 8);

    for (const std::size_t step : {std::size_t{3}, std::size_t{4096}, stream.size()}) {
        const std::vector<Message> messages = Assemble(stream, step);
        ASSERT_EQ(messages.size(), 2U);
        EXPECT_EQ(messages[0].kind, MessageKind::Relayed);
        EXPECT_TRUE(messages[1].body == large.body);
    }
    EXPECT_THROW(Assemble(stream, 4096, 2 * kMaxPacketSize), EInvalidPacket);
}

TEST(Packets, BadEnvelopeIsRefusedAsSoonAsItShows) {
    EXPECT_THROW(Assemble(ByteView{Header(0xDC00, 0)}.first(4), 4), EInvalidPacket);
    EXPECT_THROW(Assemble(Header(0xDA02, -1), 8), EInvalidPacket);
    EXPECT_THROW(Assemble(Header(0xDA02, kMaxPacketSize + 1), 8), EInvalidPacket);

    Bytes changedKind = Header(0xDA82, 0);
    ByteWriter{changedKind}.Append(Header(0xDA03, 0));
    EXPECT_THROW(Assemble(changedKind, 16), EInvalidPacket);
}

}  // namespace
}  // namespace velmora
