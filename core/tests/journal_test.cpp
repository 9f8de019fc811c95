#include "core/log/journal.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "tests/support/child_process.h"
#include "tests/support/sandbox.h"

namespace velmora {
namespace {

using Sequences = std::vector<std::uint32_t>;

constexpr int kAdministrator = 3;

class Journal : public testing::Test {
protected:
    void Create(int capacity) { ASSERT_EQ(LogShmCreate(name, capacity, journal), kIpcCreated); }

    void Write(int count) {
        while (count-- > 0) ASSERT_GE(LogShmWrite(journal, {}), 0);
    }

    std::vector<LogRecord> Read(int& position) {
        std::vector<LogRecord> records(64);
        const int bytes = LogShmRead(journal, position, records);
        EXPECT_GE(bytes, 0);
        records.resize(std::max(bytes, 0) / sizeof(LogRecord));
        return records;
    }

    Sequences SequencesFrom(int position) {
        Sequences sequences;
        for (const LogRecord& record : Read(position)) sequences.push_back(record.sequence);
        return sequences;
    }

    ScopedHome home;
    const std::string name = LogJournalName(kAdministrator);
    JournalHandle journal;
};

TEST_F(Journal, TwoProcessesFillItAndAReaderSeesNoGap) {
    constexpr int kMessages = 2000;
    Create(2 * kMessages - 1000);
    // The second half starts only once the first has been read, so the ring wraps but never overtakes the reader.
    const auto writer = [](int level) {
        return ChildProcess::Fork([level] {
            LogSetDevice(LogDeviceType::AdminJournal, kAdministrator);
            for (int message = 0; message < kMessages; ++message) {
                if (message == kMessages / 2) std::getchar();
                if (LogPrintf(level, "%d", message) < 0) return 1;
            }
            return 0;
        });
    };
    const ChildProcess writers[] = {writer(kLogStart), writer(kLogUsage)};

    int position = 0;
    std::uint32_t sequence = 0;
    std::map<int, int> messagesOfLevel;
    const auto readUpTo = [&](std::uint32_t count) {
        return WaitUntil([&] {
            for (const LogRecord& record : Read(position)) {
                EXPECT_EQ(+record.sequence, sequence++);
                EXPECT_EQ(record.text.View(), std::to_string(messagesOfLevel[record.level]++));
            }
            return sequence == count;
        });
    };
    ASSERT_TRUE(readUpTo(kMessages));
    for (const ChildProcess& child : writers) child.WriteInput("\n");
    ASSERT_TRUE(readUpTo(2 * kMessages));
    for (const ChildProcess& child : writers) EXPECT_EQ(child.Wait(), 0);
}

TEST_F(Journal, BackwardPositionsStayInsideWhatIsKept) {
    Create(4);
    Write(3);
    EXPECT_EQ(SequencesFrom(kLogOldestRecord), (Sequences{0, 1, 2}));
    EXPECT_EQ(SequencesFrom(-2), (Sequences{1, 2}));
    EXPECT_EQ(SequencesFrom(-9), (Sequences{0, 1, 2}));
    Write(2);
    EXPECT_EQ(SequencesFrom(kLogOldestRecord), (Sequences{2, 3, 4}));
    EXPECT_EQ(SequencesFrom(-2), (Sequences{3, 4}));
    EXPECT_EQ(SequencesFrom(INT32_MIN), (Sequences{2, 3, 4}));
    EXPECT_EQ(SequencesFrom(1), Sequences{});
}

TEST_F(Journal, ReaderIsWokenAtEveryHundredthRecord) {
    Create(300);
    IpcEventRecord event{};
    ASSERT_EQ(IpcCreateEvent({}, 0, event), 0);
    LogShmSetReaderEvent(journal, event);
    Write(99);
    EXPECT_EQ(IpcWaitEvent(event, 0), 0);
    Write(1);
    EXPECT_EQ(IpcWaitEvent(event, 0), 1);
    IpcCloseEvent(event);
}

TEST_F(Journal, ExistingOneKeepsItsCapacityAndAnythingElseIsRefused) {
    const auto expectFailure = [](int result, ErrorNumber number) {
        EXPECT_EQ(result, -1);
        EXPECT_EQ(_wingeterrno(), _winmaperr(number));
    };
    JournalHandle other;
    expectFailure(LogShmOpen(name, other), kENOENT);
    expectFailure(LogShmWrite(other, {}), kEINVAL);
    expectFailure(LogShmCreate("", 1, other), kEINVAL);
    expectFailure(LogShmCreate(name, 0, other), kEINVAL);
    expectFailure(LogShmCreate(name, 7354395, other), kENOMEM);

    Create(3);
    ASSERT_EQ(LogShmCreate(name, 50, other), kIpcExisted);
    EXPECT_EQ(+other.Header().capacity, 3);
    int position = 3;
    expectFailure(LogShmRead(other, position, {}), kEINVAL);

    journal.Header().magic = 0;
    expectFailure(LogShmCreate(name, 3, other), kEACCES);
    expectFailure(LogShmOpen(name, other), kEACCES);
}

}  // namespace
}  // namespace velmora
