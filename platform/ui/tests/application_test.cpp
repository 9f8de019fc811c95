#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "platform/base/exception.h"
#include "platform/remote/callback_queue.h"
#include "platform/ui/tests/probes.h"

namespace velmora {
namespace {

using MainLoop = UiTest;

// What the readers of archives hand over from their own threads runs in the event loop, under a modal loop too,
// and an exception in one piece of work leaves the next one to run.
TEST_F(MainLoop, RunsTheWorkThatOtherThreadsPostToTheMainQueue) {
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds{10}, &loop, &QEventLoop::quit);
    std::vector<int> ran;
    std::thread{[&] {
        CallbackQueue::Main()->Post([&] {
            ran.push_back(1);
            throw Exception{"failed"};
        });
        CallbackQueue::Main()->Post([&] {
            ran.push_back(2);
            loop.quit();
        });
    }}.join();
    loop.exec();
    EXPECT_EQ(ran, (std::vector{1, 2}));
}

}  // namespace
}  // namespace velmora
