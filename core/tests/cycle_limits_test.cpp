#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "core/shm/cycle_limits.h"

namespace velmora {
namespace {

struct Turn {
    TaskWaitMode mode;
    int waitTime;
};

// A node of a 500 ms cycle and no HangTime: a hang time of 5.5 s, a late time of 1 s and a margin of 3 s.
class Standstill : public testing::Test {
protected:
    static constexpr int kCapacity = 8;

    Standstill() {
        header_.cycleSize = 500;
        work_.header = &header_;
        work_.tasks = tasks_;
        work_.taskRuntime = runtime_;
    }

    // Chains records 1 and up, one after the other.
    int Chained(const std::vector<Turn>& turns) {
        tasks_ = {};
        runtime_ = {};
        for (std::size_t i = 0; i < turns.size(); ++i) {
            tasks_[i + 1].waitMode = turns[i].mode;
            tasks_[i + 1].waitTime = turns[i].waitTime;
            runtime_[i].nextTask = static_cast<int>(i + 1);
        }
        return LongestCycleStandstill(work_);
    }

    SegmentHeader header_;
    std::array<TaskRecord, kCapacity> tasks_{};
    std::array<TaskRuntime, kCapacity> runtime_{};
    TablePointers work_;
};

TEST_F(Standstill, IsTheSumOfTheTurnsThatTheCycleWaitsFor) {
    constexpr Turn kHard{TaskWaitMode::Hard, 100};
    EXPECT_EQ(Chained({kHard, kHard, kHard, kHard, kHard}), 8500);  // within the hang time
    EXPECT_EQ(Chained({kHard, kHard, kHard, kHard, kHard, kHard, kHard}), 10000);
    EXPECT_EQ(Chained({{TaskWaitMode::Hard, 2500}, {TaskWaitMode::Hard, 9000}}), 2500 + 9000 + 3000);

    constexpr Turn kSoft{TaskWaitMode::Soft, 3000};
    EXPECT_EQ(Chained({kSoft, kSoft, kSoft, kSoft}), 15000);

    constexpr Turn kNotify{TaskWaitMode::Notify, 4000};
    constexpr Turn kNone{TaskWaitMode::None, 4000};
    EXPECT_EQ(Chained({kNotify, kNotify, kNone, kNone, kSoft}), 8500);  // the longest wait time of the list, 4 s
}

TEST_F(Standstill, ReadsAChainBeingRebuiltNoFurtherThanTheTableAndClampsItsSum) {
    Chained({{TaskWaitMode::Hard, INT_MAX}, {TaskWaitMode::Hard, INT_MAX}});
    EXPECT_EQ(LongestCycleStandstill(work_), INT_MAX);

    Chained({{TaskWaitMode::Hard, 100}, {TaskWaitMode::Hard, 100}});
    runtime_[2].nextTask = 1;  // a loop, half rebuilt
    EXPECT_EQ(LongestCycleStandstill(work_), kCapacity * 1000 + 3000);
    runtime_[2].nextTask = kCapacity;  // past the table
    EXPECT_EQ(LongestCycleStandstill(work_), 8500);
}

}  // namespace
}  // namespace velmora
