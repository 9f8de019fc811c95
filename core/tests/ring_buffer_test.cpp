#include "core/ring/ring_buffer.h"

#include <gtest/gtest.h>

#include "platform/os/bytes.h"

namespace velmora {
namespace {

// Three one-letter records: "c", "d" and "e" with the keys 2, 3 and 4.
class Ring : public testing::Test {
protected:
    Ring() {
        RbCreate(owner, 3, 1);
        RbSetN(owner.Header(), AsBytes("abcde"), 5);
    }

    std::string NewerThan(double key) {
        Bytes records(RbScan(owner.Header(), key));
        RbFetch(owner.Header(), records, lastKey);
        return std::string{AsText(records)};
    }

    OwnedRing owner;
    std::array<std::byte, 3> buffer{};
    double lastKey = -1;
};

TEST_F(Ring, KeepsTheNewestRecordsWhereverItIsMapped) {
    owner = OwnedRing{owner};
    EXPECT_EQ(NewerThan(-1), "cde");
    EXPECT_EQ(NewerThan(2), "de");
    EXPECT_EQ(lastKey, RbLastKey(owner.Header()));
    EXPECT_NE(RbFind(owner.Header(), AsBytes("e")), nullptr);
    EXPECT_EQ(RbFind(owner.Header(), AsBytes("c")), nullptr);

    EXPECT_EQ(NewerThan(4), "");
    EXPECT_EQ(RbFetch(owner.Header(), buffer, lastKey), 0);
}

TEST_F(Ring, ExtractionClosesTheGapAndKeepsTheKeys) {
    RbScan(owner.Header(), -1);
    EXPECT_EQ(RbExtract1(owner.Header(), buffer, lastKey), 2);
    EXPECT_EQ(lastKey, 2);
    EXPECT_EQ(NewerThan(-1), "de");
    EXPECT_EQ(NewerThan(3), "e");

    EXPECT_EQ(RbExtract(owner.Header(), buffer, lastKey), 1);
    RbSet(owner.Header(), AsBytes("f"));
    EXPECT_EQ(NewerThan(-1), "df");
    EXPECT_EQ(lastKey, 5);
}

TEST_F(Ring, RefusesSizesAndPositionsThatDoNotFit) {
    EXPECT_EQ(RbSize(10, 32), 520);
    EXPECT_EQ(RbSize(INT32_MAX, INT32_MAX), 0);
    EXPECT_EQ(RbInit(buffer, 1, 1), 0);
    EXPECT_EQ(RbSet(owner.Header(), {}), 0);
    EXPECT_EQ(RbFetchRO(owner.Header(), buffer, 12345, lastKey), 0);
    RbScan(owner.Header(), -1);
    EXPECT_EQ(RbExtract(owner.Header(), std::span{buffer}.first(2), lastKey), 0);
    EXPECT_EQ(NewerThan(-1), "cde");
}

}  // namespace
}  // namespace velmora
