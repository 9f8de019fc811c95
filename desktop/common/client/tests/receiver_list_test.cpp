// The receivers of one source: in order, each once, whoever leaves while they are called.
#include "desktop/common/client/receiver_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

struct Counted : Receiver {
    int number = 0;
};

TEST(ReceiverList, KeepsItsOrderWhenManyLeaveAndWhenOneRemovesOthersDuringAVisit) {
    ReceiverList list;
    std::vector<std::unique_ptr<Counted>> receivers;
    for (int number = 0; number < 10; ++number) {
        receivers.push_back(std::make_unique<Counted>());
        receivers.back()->number = number;
        list.Add(*receivers.back());
    }
    for (int number = 0; number < 10; number += 3) receivers[number].reset();  // 0, 3, 6, 9 go
    std::vector<int> called;
    list.Notify<Counted>([&](Counted& receiver) {
        called.push_back(receiver.number);
        if (receiver.number == 1) receivers[4]->Detach();  // one not yet called
        if (receiver.number == 2) receivers[1].reset();    // the one called before
    });
    EXPECT_THAT(called, testing::ElementsAre(1, 2, 5, 7, 8));

    called.clear();
    receivers[4] = std::make_unique<Counted>();
    receivers[4]->number = 4;
    list.Add(*receivers[4]);
    list.Notify<Counted>([&](Counted& receiver) { called.push_back(receiver.number); });
    EXPECT_THAT(called, testing::ElementsAre(2, 5, 7, 8, 4));
}

// A visit may pass over receivers by the marks they were added with, which stay with them as the list closes up.
TEST(ReceiverList, PicksByTheMarkEachWasAddedWith) {
    ReceiverList list;
    std::vector<std::unique_ptr<Counted>> receivers;
    for (int number = 0; number < 12; ++number) {
        receivers.push_back(std::make_unique<Counted>());
        receivers.back()->number = number;
        list.Add(*receivers.back(), number % 3);
    }
    for (int number = 0; number < 12; number += 2) receivers[number].reset();  // the list closes up
    list.Add(*receivers[5], 7);                                                // marked anew in its place
    std::vector<int> called;
    list.NotifyEachPicked<Counted>([](std::int32_t mark, const Receiver*) { return mark != 1; },
                                   [&](Counted& receiver) { called.push_back(receiver.number); });
    EXPECT_THAT(called, testing::ElementsAre(3, 5, 9, 11));
    called.clear();
    const Receiver* const only = receivers[9].get();
    list.NotifyEachPicked<Counted>([&](std::int32_t, const Receiver* receiver) { return receiver == only; },
                                   [&](Counted& receiver) { called.push_back(receiver.number); });
    EXPECT_THAT(called, testing::ElementsAre(9));
}

}  // namespace
}  // namespace velmora
