// The DA 1.0 streams: what a server writes reads back, and a block that lies about its counts or offsets is refused.
#include <gtest/gtest.h>

#include "opc/client/data_stream.h"

namespace velmora {
namespace {

template <class T>
void PutAt(Bytes& block, std::size_t offset, T value) {
    const auto bytes = BytesOf(value);
    std::copy(bytes.begin(), bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::uint32_t ReadAt(const Bytes& block, std::size_t offset) {
    ByteReader in{ByteView{block}.subspan(offset)};
    return in.U32Le();
}

TEST(DataStream, ValuesOfEveryKindReadBack) {
    const DataStream sent{.groupHandle = 7,
                          .transactionId = 3,
                          .items = {{.clientHandle = 0, .quality = 0xC0, .timeStamp = 11, .value = Variant{2.5}},
                                    {.clientHandle = 1, .quality = 0x54, .value = Variant{std::int16_t{-4}}},
                                    {.clientHandle = 2, .quality = 0xC0, .value = Variant{true}},
                                    {.clientHandle = 3, .quality = 0x00, .value = Variant{std::string{"12,5"}}},
                                    {.clientHandle = 4, .quality = 0xC0, .value = Variant{VarUInt{9}}}}};
    const std::optional<DataStream> read = ParseDataStream(MakeDataStream(sent));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->groupHandle, 7U);
    EXPECT_EQ(read->transactionId, 3U);
    ASSERT_EQ(read->items.size(), sent.items.size());
    for (std::size_t index = 0; index < sent.items.size(); ++index) {
        EXPECT_EQ(read->items[index].clientHandle, sent.items[index].clientHandle);
        EXPECT_EQ(read->items[index].quality, sent.items[index].quality);
        EXPECT_EQ(read->items[index].value, sent.items[index].value) << index;
    }
    EXPECT_EQ(read->items[0].timeStamp, 11U);

    const WriteCompleteStream results{.groupHandle = 2, .transactionId = 5, .items = {{1, S_OK}, {0, E_FAIL}}};
    const std::optional<WriteCompleteStream> back = ParseWriteCompleteStream(MakeWriteCompleteStream(results));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->transactionId, 5U);
    ASSERT_EQ(back->items.size(), 2U);
    EXPECT_EQ(back->items[1].error, E_FAIL);
}

TEST(DataStream, CountsOffsetsAndSizesBeyondTheBlockAreRefused) {
    const Bytes good = MakeDataStream({.items = {{.value = Variant{1.0}}, {.value = Variant{std::string{"ab"}}}}});
    ASSERT_TRUE(ParseDataStream(good));

    struct Lie {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    };
    const Lie lies[] = {
        {"a size beyond the block", 0, static_cast<std::uint32_t>(good.size() + 1)},
        {"a count beyond the block", 4, 0x10000000},
        {"a count that the size cannot hold", 4, 3},
        {"a value offset past the end", kGroupHeaderSize + 4, static_cast<std::uint32_t>(good.size() - 8)},
    };
    for (const Lie& lie : lies) {
        Bytes block = good;
        PutAt(block, lie.offset, lie.value);
        EXPECT_FALSE(ParseDataStream(block)) << lie.what;
    }

    Bytes longText = good;
    const std::size_t textVariant = kGroupHeaderSize + 2 * kItemHeaderSize + kVariantSize;
    const auto textOffset = ReadAt(longText, textVariant + 8);
    PutAt<std::uint32_t>(longText, textOffset, 0x7FFFFFFE);
    EXPECT_FALSE(ParseDataStream(longText)) << "a text longer than the block";

    EXPECT_FALSE(ParseDataStream(ByteView{good}.first(kGroupHeaderSize - 1))) << "a short header";
    Bytes writes = MakeWriteCompleteStream({.items = {{1, S_OK}}});
    PutAt<std::uint32_t>(writes, 0, 2);
    EXPECT_FALSE(ParseWriteCompleteStream(writes)) << "more results than the block holds";
}

}  // namespace
}  // namespace velmora
