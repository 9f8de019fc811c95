#include <gmock/gmock.h>

#include <cmath>

#include "runtime/tasks/testing/stepped_node.h"

namespace velmora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kBroker = 2;
constexpr int kGenerator = 7;
constexpr int kPoints = 5;

class DataGen : public testing::Test {
protected:
    DataGen() {
        node.List(kBroker, "queuebroker");
        node.List(kGenerator, "datagen");
        for (int pointNo = 1; pointNo <= kPoints; ++pointNo) node.AddPoint(pointNo).euMin = 50;
    }

    // The points that have been given a value since the last call.
    std::vector<int> TakeWritten() {
        std::vector<int> written;
        for (int pointNo = 1; pointNo <= kPoints; ++pointNo) {
            if (node.Point(pointNo).value != 0) written.push_back(pointNo);
            node.Point(pointNo).value = 0;
        }
        return written;
    }

    SteppedNode node;
};

TEST_F(DataGen, FillsTheChosenPointsWithinTheirRangeAndType) {
    node.Shm().points[1].daType = TBasicType::Int;
    node.Shm().points[1].euMin = node.Shm().points[1].euMax = 40000;
    for (const int pointNo : {1, 2, 3, 4}) node.Shm().points[pointNo].deviceNo = 1;
    std::vector<std::string> words{"datagen", "-e"};
    for (int i = 0; i < 512; ++i) words.insert(words.end(), {"-I", i == 511 ? "3" : "40"});
    words.insert(words.end(), {"-I", "4"});  // one too many

    node.Start(kGenerator, words);
    node.Work(kGenerator);
    EXPECT_EQ(double{node.Point(1).value}, 40000 - 65536);
    EXPECT_NEAR(node.Point(2).value, 75, 25);
    EXPECT_THAT(TakeWritten(), ElementsAre(1, 2, 4));
}

TEST_F(DataGen, ThroughHistoryChangesNothingUntilTheQueueManagersTurn) {
    node.Start(kGenerator, {"datagen", "-H"});
    node.Work(kGenerator);  // no queue yet
    node.Start(kBroker, {"queuebroker"});
    node.Work(kGenerator);
    EXPECT_THAT(TakeWritten(), IsEmpty());
    node.Work(kBroker);
    EXPECT_THAT(TakeWritten(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(DataGen, ARandomShareGoesThroughHistoryAndTheRestIntoTheTable) {
    node.Start(kBroker, {"queuebroker"});
    node.Start(kGenerator, {"datagen", "-SHrb"});
    bool sawShare = false;
    bool sawNotFinite = false;
    ASSERT_TRUE(WaitUntil([&] {
        node.Work(kGenerator);
        sawNotFinite |= !std::isfinite(node.Point(1).value);
        const std::size_t direct = TakeWritten().size();
        node.Work(kBroker);
        EXPECT_EQ(direct + TakeWritten().size(), std::size_t{kPoints});
        sawShare |= direct > 0;
        return sawShare && sawNotFinite;
    }));
}

}  // namespace
}  // namespace velmora
