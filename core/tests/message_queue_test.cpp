#include "core/queues/message_queue.h"

#include <algorithm>

#include "core/queues/direct_queue.h"
#include "core/tests/scratch_runtime.h"
#include "platform/os/files.h"

namespace velmora {
namespace {

constexpr std::string_view kName = "vel4_adm1_mq_test";
constexpr int kCapacity = 3;
constexpr int kPayload = 8;

int Send(MqQueue& queue, std::string_view text, MqKind kind = MqKind::Asynchronous) {
    return MqSend(queue, std::as_bytes(std::span{text}), kind);
}

std::string Receive(MqQueue& queue, MqSlot* slot = nullptr) {
    char buffer[kPayload];
    const int length = MqReceive(queue, std::as_writable_bytes(std::span{buffer}), -1, slot);
    return length < 0 ? "failed" : std::string(buffer, static_cast<std::size_t>(length));
}

int Reply(MqQueue& queue, std::string_view text, const MqSlot& request) {
    return MqReply(queue, std::as_bytes(std::span{text}), -1, request);
}

class MessageQueue : public testing::Test {
protected:
    void Connect() {
        ASSERT_EQ(MqCreate(kName, kMqVersion, kCapacity, kPayload, owner_), 0);
        ASSERT_EQ(MqOpen(kName, kMqVersion, sender_), 0);
    }

    ScopedHome home_;
    MqQueue owner_;
    MqQueue sender_;
};

TEST_F(MessageQueue, DeliversInOrderAndSaysWhenItIsFull) {
    EXPECT_FAILS(MqOpen(kName, kMqVersion, sender_), -1, kENOENT);
    EXPECT_FAILS(Send(sender_, "a"), -1, kEBADF);
    Connect();
    MqQueue rival;
    EXPECT_FAILS(MqCreate(kName, kMqVersion, kCapacity, kPayload, rival), -1, kEACCES);
    EXPECT_FAILS(Send(sender_, "too long!"), -1, kENOMEM);

    EXPECT_EQ(Send(sender_, "a") + Send(sender_, "bb") + Send(sender_, "ccc"), 6);
    EXPECT_FAILS(Send(sender_, "d"), 0, kENOSPC);
    EXPECT_EQ(IpcWaitEvent(owner_.event, 0), 1);
    EXPECT_FAILS(MqReceive(owner_, {}), -1, kENOMEM);
    MqSlot slot;
    EXPECT_EQ(Receive(owner_, &slot), "a");
    EXPECT_TRUE(slot.messageId == 1 && slot.opener == 1);
    EXPECT_EQ(Send(sender_, "d"), 1);
    for (const char* expected : {"bb", "ccc", "d", ""}) EXPECT_EQ(Receive(owner_), expected);
}

TEST_F(MessageQueue, SenderThatLosesTheLastSlotWhileWaitingForTheMutexHearsOfIt) {
    Connect();
    Send(sender_, "a");
    Send(sender_, "b");
    ASSERT_EQ(IpcLockMutex(owner_.mutex, -1), 0);
    const ChildProcess late = ChildProcess::Fork([&] { return Send(sender_, "late") == 0 ? _wingeterrno() : 0; });
    const std::string stateFile = StrPrintf("/proc/%d/stat", late.Id());
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(stateFile).value_or("").find(") S ") != std::string::npos; }));
    EXPECT_EQ(Send(sender_, "c"), 1);
    IpcUnlockMutex(owner_.mutex);
    EXPECT_EQ(late.Wait(), _winmaperr(kENOSPC));
}

TEST_F(MessageQueue, RequestGetsOneReplyOrIsAbandoned) {
    Connect();
    EXPECT_EQ(Send(sender_, "ask", MqKind::Synchronous), 3);
    EXPECT_FAILS(Send(sender_, "again", MqKind::Synchronous), -1, kEBUSY);
    MqSlot request;
    EXPECT_EQ(Receive(owner_, &request), "ask");
    EXPECT_EQ(Receive(owner_) + Receive(sender_), "");
    EXPECT_FAILS(Reply(sender_, "mine", request), -1, kEACCES);
    EXPECT_EQ(Reply(owner_, "a long answer", request), kPayload);
    EXPECT_EQ(IpcWaitEvent(sender_.event, 0), 1);
    EXPECT_FAILS(MqReceive(sender_, {}), -1, kENOMEM);
    EXPECT_EQ(Receive(sender_), "a long a");
    EXPECT_FAILS(Reply(owner_, "late", request), -1, kENOENT);

    EXPECT_EQ(Send(sender_, "ask", MqKind::Synchronous), 3);
    MqClose(owner_);
    EXPECT_EQ(IpcWaitEvent(sender_.event, 0), 1);
    EXPECT_FAILS(Receive(sender_), "failed", kEPIPE);
    EXPECT_FAILS(Receive(sender_), "failed", kESRCH);
    EXPECT_FAILS(Send(sender_, "a"), -1, kESRCH);
}

TEST_F(MessageQueue, NewOwnerFindsQueuedMessagesAndAbandonsTakenRequests) {
    const ChildProcess crashing = ChildProcess::Fork([&] {
        if (MqCreate(kName, kMqVersion, kCapacity, kPayload, owner_) < 0) return 1;
        if (!WaitUntil([&] { return owner_.header->used.count == 2; }) || Receive(owner_) != "ask") return 2;
        return raise(SIGKILL);
    });
    ASSERT_TRUE(WaitUntil([&] { return MqOpen(kName, kMqVersion, sender_) == 0; }));
    Send(sender_, "ask", MqKind::Synchronous);
    Send(sender_, "kept");
    ASSERT_EQ(crashing.Wait(), kSignalExitBase + SIGKILL);
    EXPECT_FAILS(Send(sender_, "a"), -1, kESRCH);

    ASSERT_EQ(MqCreate(kName, kMqVersion, kCapacity, kPayload, owner_), 0);
    EXPECT_EQ(IpcWaitEvent(owner_.event, 0), 1);
    EXPECT_EQ(Receive(owner_), "kept");
    EXPECT_FAILS(Receive(sender_), "failed", kEPIPE);
    EXPECT_EQ(Send(sender_, "ask", MqKind::Synchronous), 3);
}

TEST_F(MessageQueue, FullQueueReclaimsRequestsOfDeadSenders) {
    Connect();
    Send(sender_, "ask", MqKind::Synchronous);
    for (int i = 1; i < kCapacity; ++i) {
        ChildProcess::Fork([] {
            MqQueue doomed;
            MqOpen(kName, kMqVersion, doomed);
            Send(doomed, "orphan", MqKind::Synchronous);
            return raise(SIGKILL);
        }).Wait();
    }
    MqSlot request;
    ASSERT_EQ(Receive(owner_, &request), "ask");
    EXPECT_EQ(Reply(owner_, "ok", request), 2);
    EXPECT_EQ(owner_.header->reclaimed, kCapacity - 1);
    EXPECT_EQ(Receive(owner_), "");
}

// Random kills rarely hit the few instructions that relink a slot, so this process dies in the worst state on purpose.
TEST_F(MessageQueue, ListsThatADeadProcessLeftBrokenAreRebuiltInOrder) {
    Connect();
    owner_.header->lastMessageId = 0xFFFFFFFD;
    Send(sender_, "gone");
    Receive(owner_);
    for (const char* text : {"a", "b", "c"}) Send(sender_, text);
    ChildProcess::Fork([&] {
        IpcLockMutex(sender_.mutex, -1);
        sender_.header->used = {.first = kMqNoSlot, .last = 1, .count = 2};
        sender_.header->free.first = 2;
        return raise(SIGKILL);
    }).Wait();

    for (const char* expected : {"a", "b", "c", ""}) EXPECT_EQ(Receive(owner_), expected);
    EXPECT_EQ(Send(sender_, "d") + Send(sender_, "e") + Send(sender_, "f") + Send(sender_, "g"), 3);
}

// Messages are long, so that kills fall into the copying, and every word of one holds its serial number.
class KilledQueueUsers : public MessageQueue {
protected:
    static constexpr int kRounds = 200;
    static constexpr int kSlots = 8;
    static constexpr int kBytes = 64 * 1024;
    using Message = std::vector<std::uint32_t>;

    static int SendSerial(MqQueue& queue, std::uint32_t serial) {
        const Message message(kBytes / sizeof serial, serial);
        return MqSend(queue, std::as_bytes(std::span{message}));
    }

    // Empties the queue. False for a torn message, or one that is not newer than the one before.
    static bool DrainIsSound(MqQueue& queue) {
        Message message(kBytes / sizeof(std::uint32_t));
        std::uint32_t previous = 0;
        while (const int length = MqReceive(queue, std::as_writable_bytes(std::span{message}))) {
            const bool whole = std::equal(message.begin() + 1, message.end(), message.begin());
            if (length != kBytes || !whole || message[0] <= previous) return false;
            previous = message[0];
        }
        return true;
    }

    void ExpectEverySlotUsable() {
        for (std::uint32_t serial = 1; serial <= kSlots; ++serial) EXPECT_EQ(SendSerial(sender_, serial), kBytes);
        EXPECT_FAILS(SendSerial(sender_, 0), 0, kENOSPC);
        EXPECT_TRUE(DrainIsSound(owner_));
    }
};

TEST_F(KilledQueueUsers, OwnerNeverReadsAHalfWrittenMessage) {
    ASSERT_EQ(MqCreate(kName, kMqVersion, kSlots, kBytes, owner_), 0);
    ASSERT_EQ(MqOpen(kName, kMqVersion, sender_), 0);
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(KillWhileRunning([&](const auto& running) {
            // Making room through the inherited owner's end keeps the sender busy for as long as it lives.
            Message scrap(kBytes / sizeof(std::uint32_t));
            running();
            for (std::uint32_t serial = 1; SendSerial(sender_, serial) >= 0; ++serial) {
                if (serial >= kSlots / 2) MqReceive(owner_, std::as_writable_bytes(std::span{scrap}));
            }
            return 1;
        }));
        ASSERT_TRUE(DrainIsSound(owner_)) << round;
    }
    ExpectEverySlotUsable();
}

TEST_F(KilledQueueUsers, SenderGoesOnOnceANewOwnerHasTakenOver) {
    ASSERT_EQ(MqCreate(kName, kMqVersion, kSlots, kBytes, owner_), 0);
    ASSERT_EQ(MqOpen(kName, kMqVersion, sender_), 0);
    MqClose(owner_);
    const ChildProcess survivor = ChildProcess::Fork([&] {
        for (std::uint32_t serial = 1;; ++serial) {
            if (SendSerial(sender_, serial) <= 0) std::this_thread::yield();
        }
        return 1;
    });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(KillWhileRunning([&](const auto& running) {
            if (MqCreate(kName, kMqVersion, kSlots, kBytes, owner_) < 0) return 1;
            running();
            while (DrainIsSound(owner_)) IpcWaitEvent(owner_.event, -1);
            return 2;
        })) << round;
    }

    ASSERT_EQ(MqCreate(kName, kMqVersion, kSlots, kBytes, owner_), 0);
    Message one(kBytes / sizeof(std::uint32_t));
    for (int i = 0; i <= kSlots; ++i) {
        ASSERT_TRUE(WaitUntil([&] { return MqReceive(owner_, std::as_writable_bytes(std::span{one})) == kBytes; }));
    }
    survivor.Kill();
    EXPECT_TRUE(DrainIsSound(owner_));
    ExpectEverySlotUsable();
}

TEST(DirectQueue, IsSizedByTheTablesAndCarriesCommandsFromAnotherProcess) {
    SegmentHeader header = SmallWorkHeader();
    header.capacity.events = 1200;
    ScratchRuntime runtime{header};
    MqQueue manager;
    ASSERT_EQ(DirectCreateQueue(runtime.Shm(), kMqVersion, manager), 0);
    EXPECT_EQ(manager.section.size, 300 * 68 + 68);

    const ChildProcess station = ChildProcess::Fork([&] {
        MqQueue queue;
        if (DirectOpenQueue(runtime.Shm(), kMqVersion, queue) < 0) return 1;
        int sent = DirectSetValue(queue, 5, 1.5, kDirectLevel);
        sent += DirectSetStatus(queue, 6, PointStatus::Masked, kDirectStatusSet);
        sent += DirectAckEvent(queue, 7, 8, -9);
        sent += DirectSetTime(queue, 45000.5, 0);
        return sent + DirectCloseQueue(queue);
    });
    ASSERT_EQ(station.Wait(), 4 * 20);

    DirectCommand got[4];
    for (DirectCommand& command : got) ASSERT_EQ(DirectReceiveMsg(manager, command), 20);
    EXPECT_TRUE(Underlying(got[0].code) == 1028 && got[0].mode == 2 && got[0].number == 5 && got[0].value == 1.5);
    EXPECT_TRUE(Underlying(got[1].code) == 1027 && got[1].number == 6 && got[1].statusMask == 0x10000);
    EXPECT_TRUE(Underlying(got[2].code) == 1057 && got[2].mode == 8 && got[2].number == 7 && got[2].cookie == -9);
    EXPECT_TRUE(Underlying(got[3].code) == 1031 && got[3].value == 45000.5);
    EXPECT_EQ(DirectReceiveMsg(manager, got[0]), 0);
}

}  // namespace
}  // namespace velmora
