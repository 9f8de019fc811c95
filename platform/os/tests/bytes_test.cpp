#include "platform/os/bytes.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Bytes, NumbersKeepTheirByteOrder) {
    Bytes buffer;
    ByteWriter{buffer}.U16Be(0x0102).U32Le(0x06050403).F32Be(1.5F);
    EXPECT_EQ(AsText(buffer), std::string_view("\x01\x02\x03\x04\x05\x06\x3F\xC0\0\0", 10));

    ByteReader in{buffer};
    EXPECT_EQ(in.U16Le(), 0x0201);
    EXPECT_EQ(in.U32Be(), 0x03040506U);
    EXPECT_EQ(in.F32Be(), 1.5F);
    EXPECT_TRUE(in.Ok() && in.AtEnd());
}

TEST(Bytes, ReaderGivesNothingOnceItHasPassedTheEnd) {
    ByteReader in{AsBytes("abc")};
    EXPECT_EQ(in.U32Le(), 0U);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_FALSE(in.Ok());
}

}  // namespace
}  // namespace velmora
