#include "server/projecthub/jobs/job_slot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "server/interfaces/server_callback.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Far beyond any wait of a loaded machine: a job only ends by this when nobody released it.
constexpr auto kHeldAtMost = 120s;

class HeardStates : public IVelServerCallback {
public:
    void OnMessage(std::int32_t, std::int32_t msg, std::int32_t wParam, std::int32_t, const std::string&) override {
        const std::lock_guard lock{mutex_};
        if (msg == CM_PROGRESS_STATE) states_.push_back(wParam);
    }
    std::vector<std::int32_t> States() const {
        const std::lock_guard lock{mutex_};
        return states_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::int32_t> states_;
};

// A job that runs, as a database server's service would, until the test lets it end, whether cancelled or not. One
// that commits does so as it starts. What the job's thread uses is its own, since the thread may outlast the test.
class HeldJob {
public:
    explicit HeldJob(bool commits = false) { held_->commits = commits; }

    JobWork Work(const ClientRegistry& clients, std::int32_t clientId, bool endsAtCancel) {
        return {.clients = clients,
                .clientId = clientId,
                .database = "plant.fdb",
                .endsAtCancel = endsAtCancel,
                .run = [held = held_, clientId](JobRun& run) {
                    run.Notify({clientId, CM_PROGRESS_STATE, DB_PROGRESS_STILL_ACTIVE, 10});
                    const bool committed = held->commits && run.Commit();
                    held->started.set_value();
                    held->released.wait_for(kHeldAtMost);
                    run.Notify({clientId, CM_PROGRESS_STATE, DB_PROGRESS_STILL_ACTIVE, 20});
                    held->ended = true;
                    return Notification{clientId, CM_PROGRESS_STATE,
                                        committed ? DB_PROGRESS_COMPLETE : DB_PROGRESS_CANCELED};
                }};
    }
    void AwaitStart() { held_->started.get_future().wait(); }
    void Release() { held_->release.set_value(); }
    bool Ended() const { return held_->ended; }

private:
    struct Held {
        bool commits = false;
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> ended = false;
    };
    const std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

class JobSlotTest : public testing::Test {
protected:
    JobSlotTest() { clients.SetCallback(clientId, heard); }

    ClientRegistry clients;
    const std::int32_t clientId = clients.Add();
    const std::shared_ptr<HeardStates> heard = std::make_shared<HeardStates>();
    JobThreads threads;
    JobSlot slot;
};

// The client hears at once that its backup is cancelled, and hears nothing more of it, while the service that cannot
// be stopped runs on; the connection takes a new job meanwhile, and a job on the same database waits for the old one.
TEST_F(JobSlotTest, ACancelledBackupIsAnsweredAtOnceWhileItsServiceRunsOn) {
    HeldJob left;
    const std::int32_t id = slot.StartJob(threads, left.Work(clients, clientId, true));
    left.AwaitStart();

    EXPECT_EQ(slot.ReleaseJob(id), id);
    EXPECT_FALSE(left.Ended());
    EXPECT_THAT(heard->States(), testing::ElementsAre(DB_PROGRESS_STILL_ACTIVE, DB_PROGRESS_CANCELED));
    EXPECT_EQ(slot.InProgress(), 0);
    EXPECT_EQ(slot.ReleaseJob(id), 0);

    HeldJob next;
    const std::int32_t nextId = slot.StartJob(threads, next.Work(clients, clientId, true));
    EXPECT_NE(nextId, id);
    EXPECT_EQ(slot.InProgress(), DB_PROGRESS_STILL_ACTIVE);
    next.AwaitStart();

    std::stop_source stop;
    auto waiting = std::async(std::launch::async, [&] { return threads.AwaitLeft("plant.fdb", stop.get_token()); });
    EXPECT_TRUE(threads.AwaitLeft("other.fdb", stop.get_token()));
    EXPECT_EQ(waiting.wait_for(0s), std::future_status::timeout);
    left.Release();
    EXPECT_TRUE(waiting.get());
    EXPECT_TRUE(left.Ended());

    next.Release();
    std::stop_source given;
    given.request_stop();
    EXPECT_TRUE(threads.AwaitLeft("plant.fdb", given.get_token())) << "nothing is left";
}

// Past its commit a job ends as it was going to, and the client has heard that by the time its cancel returns, as it
// has for a job that does not end at a cancel; any job is waited for when its connection goes.
TEST_F(JobSlotTest, ACommittedOrAnOrdinaryJobIsHeardToItsEnd) {
    HeldJob committed{true};
    const std::int32_t id = slot.StartJob(threads, committed.Work(clients, clientId, true));
    committed.AwaitStart();
    // Released while the slot waits, or before, even before the cancel: either way it returns only once the job has
    // ended.
    std::jthread releasing{[&] { committed.Release(); }};
    EXPECT_THAT(slot.ReleaseJob(id), testing::AnyOf(id, 0));
    EXPECT_TRUE(committed.Ended());
    EXPECT_EQ(slot.InProgress(), 0);
    EXPECT_EQ(slot.ReleaseJob(id), 0);
    EXPECT_THAT(heard->States(),
                testing::ElementsAre(DB_PROGRESS_STILL_ACTIVE, DB_PROGRESS_STILL_ACTIVE, DB_PROGRESS_COMPLETE));

    HeldJob ordinary;
    slot.StartJob(threads, ordinary.Work(clients, clientId, false));
    ordinary.AwaitStart();
    std::jthread cancelling{[&] { ordinary.Release(); }};
    slot.ReleaseJob(kAnyJob);
    EXPECT_TRUE(ordinary.Ended());
    EXPECT_EQ(slot.InProgress(), 0);

    EXPECT_EQ(heard->States().back(), DB_PROGRESS_CANCELED);
    EXPECT_EQ(heard->States().size(), 6U);
}

// A server that ends stops its jobs and waits for each, also for one whose client has long been answered.
TEST_F(JobSlotTest, TheServersThreadsOutwaitALeftJob) {
    HeldJob left;
    std::jthread releaser;
    {
        JobThreads ending;
        slot.StartJob(ending, left.Work(clients, clientId, true));
        left.AwaitStart();
        slot.ReleaseJob(kAnyJob);
        EXPECT_FALSE(left.Ended());
        releaser = std::jthread{[&] { left.Release(); }};
    }
    EXPECT_TRUE(left.Ended());
}

// The server's end stops a job only before its commit: after it, nothing is undone, and the job is to end as it was
// going to and be heard so.
TEST_F(JobSlotTest, TheServersEndStopsAJobOnlyBeforeItsCommit) {
    JobRun running{1, clients, clientId, "plant.fdb", true};
    running.Stop();
    EXPECT_FALSE(running.Commit());

    JobRun committed{2, clients, clientId, "plant.fdb", true};
    ASSERT_TRUE(committed.Commit());
    committed.Stop();
    EXPECT_FALSE(committed.StopToken().stop_requested());
}

// A job that waits for a left one on its database gives up as the server ends, also when the left one ends in the
// moment before the waiting one is stopped.
TEST_F(JobSlotTest, AJobWaitingForALeftOneGivesUpAsTheServerEnds) {
    HeldJob left;
    std::promise<bool> awaited;
    const std::shared_future<bool> awaitedFuture = awaited.get_future().share();
    std::promise<void> holding;
    JobSlot leftSlot;
    JobSlot holdingSlot;
    JobSlot waitingSlot;
    {
        JobThreads ending;
        leftSlot.StartJob(ending, left.Work(clients, clientId, true));
        left.AwaitStart();
        leftSlot.ReleaseJob(kAnyJob);
        // Stopped after the left job and before the waiting one, it lets the left one end in between.
        holdingSlot.StartJob(
            ending, {.clients = clients, .clientId = clientId, .database = "other.fdb", .run = [&](JobRun& run) {
                         std::promise<void> stopped;
                         const std::stop_callback atStop{run.StopToken(), [&] {
                                                             left.Release();
                                                             awaitedFuture.wait();
                                                             stopped.set_value();
                                                         }};
                         holding.set_value();
                         stopped.get_future().wait();
                         return Notification{clientId, CM_PROGRESS_STATE, DB_PROGRESS_CANCELED};
                     }});
        holding.get_future().wait();
        waitingSlot.StartJob(
            ending, {.clients = clients, .clientId = clientId, .database = "plant.fdb", .run = [&](JobRun& run) {
                         awaited.set_value(ending.AwaitLeft("plant.fdb", run.StopToken()));
                         return Notification{clientId, CM_PROGRESS_STATE, DB_PROGRESS_CANCELED};
                     }});
    }
    EXPECT_TRUE(left.Ended());
    EXPECT_FALSE(awaitedFuture.get());
}

}  // namespace
}  // namespace velmora
