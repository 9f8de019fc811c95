#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "core/queues/link_queues.h"
#include "core/tests/scratch_runtime.h"

namespace velmora {
namespace {

constexpr int kKillRounds = 200;
constexpr auto kKeep = LinkPutMode::KeepOldest;
constexpr auto kOverwrite = LinkPutMode::Overwrite;

// Its bytes follow from its number, so a torn or misplaced packet shows.
std::vector<std::byte> Pattern(double packetNo, int size) {
    std::vector<std::byte> bytes(static_cast<std::size_t>(size));
    auto next = static_cast<unsigned>(packetNo) * 7;
    std::ranges::generate(bytes, [&] { return static_cast<std::byte>(next++ % 251); });
    return bytes;
}

bool IsPattern(double packetNo, const LinkPacket& packet) {
    return std::ranges::equal(packet.Bytes(), Pattern(packetNo, static_cast<int>(packet.Bytes().size())));
}

// With four tasks HISTORY is small: a CPB of 4096 bytes, 1028 entries and 1024 SPB slots.
class HistoryQueue : public testing::Test {
protected:
    HistoryQueue() { EXPECT_EQ(LinkCreateHistoryQueue(runtime_.Shm(), kHistoryQueueVersion, queue_), 0); }

    int Put(int size, LinkPutMode mode = kKeep, double time = 0) {
        const LinkQueueLock lock{queue_};
        return LinkQueuePutPacket(queue_, time, Pattern(LinkQueueNextPacketNo(queue_), size), mode);
    }

    // The size of a packet that reads back whole.
    int Get(double packetNo) {
        const LinkQueueLock lock{queue_};
        const int size = LinkQueueGetPacket(queue_, packetNo, packet_);
        return IsPattern(packetNo, packet_) ? size : -1;
    }

    ScratchRuntime runtime_;
    LinkQueue queue_;
    LinkPacket packet_;
};

TEST_F(HistoryQueue, PacketGoesWhereItsSizeAndTheRoomSay) {
    ASSERT_EQ(Put(4097), 0);
    ASSERT_EQ(Put(2048) + Put(2000) + Put(2048), 0);
    EXPECT_EQ(LinkCpbGetUsedMem(queue_), 4048);
    EXPECT_EQ(LinkSpbGetUsedPackets(queue_), 2);
    EXPECT_EQ(LinkSpbGetTailPacketNo(queue_), 1);
    EXPECT_EQ(LinkSpbGetHeadPacketNo(queue_), 4);
    EXPECT_EQ(Get(1), 4097);
    EXPECT_EQ(LinkQueueFreePacket(queue_, packet_), 1);
    EXPECT_EQ(Get(1), 4097);
    EXPECT_EQ(Get(2), 2048);
    EXPECT_EQ(LinkQueueFreePacket(queue_, packet_), 0);

    EXPECT_FAILS(Put(2047), -1, kENOMEM);
    ASSERT_EQ(Put(2047, kOverwrite), 0);
    EXPECT_EQ(LinkQueueGetTailPacketNo(queue_), 3);
    EXPECT_LT(LinkCpbGetHeadOffset(queue_), LinkCpbGetTailOffset(queue_));
    EXPECT_EQ(Get(6), 2047);
    for (const double missing : {2, 5, 7}) EXPECT_EQ(Get(missing), 0);
}

TEST_F(HistoryQueue, FullIndexSaysSoOrDropsTheOldestAndIsSearchedAcrossItsWrap) {
    for (int n = 1; n <= 1028; ++n) ASSERT_EQ(Put(1, kKeep, n), 0);
    EXPECT_EQ(LinkQueueGetFreePackets(queue_), 0);
    EXPECT_FAILS(Put(1), -1, kENOMEM);
    for (int n = 1030; n <= 1500; ++n) ASSERT_EQ(Put(1, kOverwrite, n), 0);

    for (int n = 472; n <= 1500; ++n) ASSERT_EQ(Get(n), n == 1029 ? 0 : 1) << n;
    EXPECT_EQ(LinkQueueFindPacket(queue_, 471.5), kPacketNotFound);
    EXPECT_EQ(LinkQueueFindPacket(queue_, 472), 472);
    EXPECT_EQ(LinkQueueFindPacket(queue_, 1029.5), 1028);
    EXPECT_EQ(LinkQueueFindPacket(queue_, 1200), 1200);
    EXPECT_EQ(LinkQueueFindPacket(queue_, 9999), 1500);
}

TEST_F(HistoryQueue, SourceKeepsItsSectionUntilTheManagerHasTakenThePacket) {
    LinkQueue source;
    ASSERT_EQ(LinkOpenHistoryQueue(runtime_.Shm(), kHistoryQueueVersion, source), 0);
    std::vector<std::byte> bytes(5000);
    EXPECT_FAILS(LinkPutHistoryPacket(source, std::span{bytes}.first(39), kKeep), -1, kEINVAL);
    ASSERT_EQ(LinkPutHistoryPacket(source, bytes, kKeep), 0);
    EXPECT_EQ(LinkFreeUnusedHistory(source), 0);

    double packetNo = 0;
    ASSERT_EQ(LinkQueueDelPacket(queue_, &packetNo, &packet_), 5000);
    EXPECT_EQ(LinkFreeUnusedHistory(source), 1);
    EXPECT_EQ(packetNo, 1);
    EXPECT_EQ(packet_.Header().packetNo, 1);
    EXPECT_EQ(LinkQueueDelPacket(queue_, &packetNo, &packet_), 0);
}

TEST_F(HistoryQueue, KilledWritersAndTakersLeaveOnlyWholePackets) {
    for (int round = 0; round < kKillRounds; ++round) {
        ASSERT_TRUE(KillWhileRunning([&](const auto& running) {
            running();
            for (int i = round; Put(i % 9 == 0 ? 5000 : 1 + i * 37 % 1500, kOverwrite) == 0; ++i) {
                const LinkQueueLock lock{queue_};
                double packetNo = 0;
                if (i % 4 == 0 && LinkQueueDelPacket(queue_, &packetNo, &packet_) < 0) break;
                if (i % 4 == 0 && !IsPattern(packetNo, packet_)) break;
            }
            return 1;
        }));
        ASSERT_EQ(Put(300, kOverwrite), 0);
        EXPECT_EQ(Get(LinkQueueGetHeadPacketNo(queue_)), 300);
        for (double n = LinkQueueGetTailPacketNo(queue_); n < LinkQueueGetHeadPacketNo(queue_); ++n)
            ASSERT_GE(Get(n), 0);
    }
    while (LinkQueueDelPacket(queue_, nullptr, nullptr) > 0) continue;
    EXPECT_EQ(LinkCpbGetFreeMem(queue_), 4096);
    EXPECT_EQ(LinkSpbGetFreePackets(queue_), 1024);
    EXPECT_EQ(queue_.spb->bytesHeld, 0);
}

using Values = std::map<int, double>;

struct PointsKind {
    static constexpr auto kCreate = LinkCreatePointsQueue;
    static constexpr auto kOpen = LinkOpenPointsQueue;
    static constexpr auto kNext = LinkGetPointsPacket;
    static constexpr auto kAll = LinkGetPointsData;
    static constexpr auto kSetImage = LinkSetPointImage;
    static constexpr int kVersion = kPointsQueueVersion;
    static constexpr auto kType = LinkPacketType::Points;

    static PointRuntime Record(double value) { return {.time = value}; }
    static void ForEach(const LinkPacket& packet, auto visit) { ForEachPackedPoint(packet.Bytes(), visit); }
};

struct EventsKind {
    static constexpr auto kCreate = LinkCreateEventsQueue;
    static constexpr auto kOpen = LinkOpenEventsQueue;
    static constexpr auto kNext = LinkGetEventsPacket;
    static constexpr auto kAll = LinkGetEventsState;
    static constexpr auto kSetImage = LinkSetEventImage;
    static constexpr int kVersion = kEventsQueueVersion;
    static constexpr auto kType = LinkPacketType::Events;

    static EventRuntime Record(double value) { return {.time = value}; }
    static void ForEach(const LinkPacket& packet, auto visit) { ForEachPackedEvent(packet.Bytes(), visit); }
};

// Each record carries, as its time, the number of the packet that changed it.
template <class Kind>
class StateQueue : public testing::Test {
protected:
    StateQueue() {
        EXPECT_EQ(Kind::kCreate(runtime_.Shm(), Kind::kVersion, writer_), 0);
        EXPECT_EQ(Kind::kOpen(runtime_.Shm(), Kind::kVersion, reader_), 0);
    }

    // As the queue manager does.
    int Publish(std::initializer_list<int> numbers, std::size_t padTo = 0) {
        const LinkQueueLock lock{writer_};
        const double packetNo = LinkQueueNextPacketNo(writer_);
        LinkPacketBuilder builder{Kind::kType};
        for (const int number : numbers) {
            Kind::kSetImage(writer_, number, Kind::Record(packetNo));
            builder.Add(number, Kind::Record(packetNo));
        }
        builder.Header().packetNo = packetNo;
        std::vector<std::byte> bytes = std::move(builder).Release();
        bytes.resize(std::max(bytes.size(), padTo), std::byte{0xFF});
        return LinkQueuePutPacket(writer_, 0, bytes, kOverwrite);
    }

    Values Contents() const {
        Values values;
        Kind::ForEach(packet_, [&](int number, const auto& record) { values[number] = record.time; });
        return values;
    }

    Values Next() {
        EXPECT_GT(Kind::kNext(reader_, &last_, packet_), 0);
        return Contents();
    }

    bool NothingNew() { return Kind::kNext(reader_, &last_, packet_) == 0; }

    ScratchRuntime runtime_;
    LinkQueue writer_;
    LinkQueue reader_;
    LinkPacket packet_;
    double last_ = kNoPacket;
};

using StateKinds = testing::Types<PointsKind, EventsKind>;
TYPED_TEST_SUITE(StateQueue, StateKinds);

TYPED_TEST(StateQueue, ReaderThatFellBehindCatchesUpAndGoesOn) {
    EXPECT_TRUE(this->NothingNew());
    this->Publish({1, 2});
    EXPECT_EQ(this->Next(), Values{});
    EXPECT_EQ(this->packet_.Header().length, 40);
    EXPECT_EQ(this->Next(), (Values{{1, 1}, {2, 1}}));
    EXPECT_TRUE(this->NothingNew());

    this->Publish({3, 4});
    this->Publish({5});
    this->Publish({4});
    for (int i = 0; i < 3; ++i) LinkQueueDelPacket(this->writer_, nullptr, nullptr);
    EXPECT_EQ(this->Next(), (Values{{3, 2}, {5, 3}}));
    EXPECT_EQ(this->last_, 3);
    EXPECT_EQ(this->Next(), (Values{{4, 4}}));

    this->last_ = 900;  // of an earlier life of the queue
    EXPECT_EQ(this->Next(), (Values{{1, 1}, {2, 1}, {3, 2}, {5, 3}}));
}

TYPED_TEST(StateQueue, PacketsLostWithTheirWriterAreMadeUpFromTheImage) {
    this->Publish({1});
    const ChildProcess writer = ChildProcess::Fork([&] {
        this->Publish({2}, this->writer_.cpbData.size() + 1);
        const LinkQueueLock lock{this->writer_};
        TypeParam::kSetImage(this->writer_, 3, TypeParam::Record(3));
        return raise(SIGKILL);
    });
    writer.Wait();
    this->Publish({4});

    this->last_ = 1;
    EXPECT_EQ(LinkQueueGetPacket(this->reader_, 2, this->packet_), 0);
    for (const int n : {2, 3, 4}) EXPECT_EQ(this->Next(), (Values{{n, n}}));
    EXPECT_TRUE(this->NothingNew());
}

TYPED_TEST(StateQueue, PresentStateIsSelectedByListAndAge) {
    this->Publish({1, 2});
    this->Publish({2, 3});
    const auto select = [&](double* last, LinkRecordList list) {
        return TypeParam::kAll(this->reader_, last, list, this->packet_) > 0 ? this->Contents() : Values{{-1, -1}};
    };
    EXPECT_EQ(select(nullptr, kAllRecords), (Values{{1, 1}, {2, 2}, {3, 2}}));
    EXPECT_EQ(select(nullptr, std::vector<int>{}), Values{});
    double last = 1;
    EXPECT_EQ(select(&last, std::vector{1, 3, 4}), (Values{{3, 2}}));
    EXPECT_EQ(last, 2);
    for (const int outside : {0, int{this->reader_.head->capacity}}) {
        EXPECT_FAILS(TypeParam::kAll(this->reader_, &last, std::vector{outside}, this->packet_), -1, kEINVAL);
    }
}

// The copy answers as the packet of the same points would, unpacked: random states of every type, lists in any
// order with repeats and numbers outside the image, readers of every age.
TEST(LinkQueues, CopiedPointsDataReadsAsItsPacket) {
    ScratchRuntime runtime;
    LinkQueue writer;
    LinkQueue reader;
    ASSERT_EQ(LinkCreatePointsQueue(runtime.Shm(), kPointsQueueVersion, writer), 0);
    ASSERT_EQ(LinkOpenPointsQueue(runtime.Shm(), kPointsQueueVersion, reader), 0);
    const int capacity = reader.head->capacity;
    constexpr int kNumbers = 60;  // the points used, so that lists meet changed ones and repeat
    std::mt19937 random{63};
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const double values[] = {0, 1, -1, 0.1, 2.5, -40000.75, 1e12, -3e9, 70000.5, 1e40, NAN, INFINITY, -INFINITY};
    const auto state = [&] {
        return PointRuntime{.time = pick(4) == 0 ? pick(3) * 0.7 : 40000 + pick(1'000'000) / 7.0,
                            .value = pick(3) == 0 ? pick(200'000) / 3.0 - 30'000 : values[pick(std::size(values))],
                            .status = PointStatusWord{static_cast<std::uint32_t>(random())},
                            .valueType = static_cast<TBasicType>(pick(10)),
                            .keeper = pick(5)};
    };
    const auto publish = [&] {
        const LinkQueueLock lock{writer};
        const double packetNo = LinkQueueNextPacketNo(writer);
        LinkPacketBuilder builder{LinkPacketType::Points};
        for (int count = pick(8); count > 0; --count) {
            const int number = 1 + pick(kNumbers);
            const PointRuntime point = state();
            LinkSetPointImage(writer, number, point);
            builder.Add(number, point);
        }
        builder.Header().packetNo = packetNo;
        std::vector<std::byte> bytes = std::move(builder).Release();
        ASSERT_EQ(LinkQueuePutPacket(writer, 0, bytes, kOverwrite), 0);
    };
    using Answer = std::vector<std::pair<int, std::vector<std::byte>>>;
    const auto bytesOf = [](const PointRuntime& point) {
        const auto* const begin = reinterpret_cast<const std::byte*>(&point);
        return std::vector<std::byte>{begin, begin + sizeof point};
    };
    LinkPacket packet;
    std::vector<PointRuntime> states;
    std::vector<std::uint8_t> changed;
    for (int round = 0; round < 400; ++round) {
        publish();
        std::vector<int> list(static_cast<std::size_t>(pick(30)));
        for (int& number : list) number = 1 + pick(kNumbers + 5);
        if (pick(10) == 0) list.push_back(pick(2) == 0 ? 0 : capacity);
        const double head = LinkQueueGetHeadPacketNo(reader);
        const double start = pick(5) == 0 ? kNoPacket : pick(6) == 0 ? head + 50 : head - pick(12);
        const bool noLast = pick(8) == 0;

        double packed = start;
        const int packetLength = LinkGetPointsData(reader, noLast ? nullptr : &packed, list, packet);
        const int packetError = errno;
        Answer expected;
        if (packetLength > 0) {
            ForEachPackedPoint(packet.Bytes(), [&](int number, const PointRuntime& point) {
                expected.emplace_back(number, bytesOf(point));
            });
        }
        double copied = start;
        states.assign(list.size() + pick(2), state());
        changed.assign(states.size(), 7);
        const int count = LinkCopyPointsData(reader, noLast ? nullptr : &copied, list, states, changed);
        ASSERT_EQ(count < 0, packetLength < 0) << round;
        if (count < 0) {
            EXPECT_EQ(errno, packetError);
            continue;
        }
        Answer answer;
        for (std::size_t index = 0; index < list.size(); ++index) {
            ASSERT_LE(changed[index], 1);
            if (changed[index] == 1) answer.emplace_back(list[index], bytesOf(states[index]));
        }
        EXPECT_EQ(count, std::ssize(answer));
        EXPECT_EQ(copied, packed) << round;
        ASSERT_EQ(answer, expected) << round;
    }
    const std::vector<int> one{1};
    std::vector<PointRuntime> none;
    EXPECT_FAILS(LinkCopyPointsData(reader, nullptr, one, none, changed), -1, kEINVAL);
}

TYPED_TEST(StateQueue, SurvivingReaderEndsUpWithTheImageHoweverOthersAreKilled) {
    Values known;
    for (int round = 0; round < kKillRounds; ++round) {
        ASSERT_TRUE(KillWhileRunning([&](const auto& running) {
            running();
            // Large packets make the buffer wrap; this process reads too, and so dies as a reader as well.
            for (int i = round; this->Publish({1 + i % 8, 1 + i / 8 % 8}, i % 3 * 50'000) == 0; ++i) {
                if (TypeParam::kNext(this->reader_, &this->last_, this->packet_) < 0) break;
            }
            return 1;
        }));
        ASSERT_EQ(this->Publish({9}), 0);
        while (!this->NothingNew()) {
            const double queuedAs = this->packet_.Header().packetNo;
            ASSERT_EQ(this->packet_.Header().type, TypeParam::kType);
            for (const auto& [number, value] : this->Contents()) {
                if (queuedAs != 0) {
                    ASSERT_EQ(value, this->last_);
                }
                known[number] = value;
            }
        }
        ASSERT_GT(TypeParam::kAll(this->reader_, nullptr, kAllRecords, this->packet_), 0);
        ASSERT_EQ(known, this->Contents()) << round;
    }
}

TEST(LinkQueues, AreSizedByTheSegmentAndRefuseOneThatDoesNotMatch) {
    ScratchRuntime runtime;
    ShmHandle& shm = runtime.Shm();
    EXPECT_EQ(LinkGetPointsQueueSize(shm), 20 + 50 * 40 + 84 + 36000 * 24 + 4096000 + 2000 * 8);
    EXPECT_EQ(LinkGetHistoryQueueSize(shm), 20 + 84 + 1028 * 24 + 4096 + 1024 * 8);
    EXPECT_FAILS(LinkGetPointsQueueSize({}), 0, kEACCES);

    LinkQueue first;
    LinkQueue second;
    shm.pointRuntime[3].value = 7;
    EXPECT_FAILS(LinkOpenPointsQueue(shm, kPointsQueueVersion, second), -1, kENOENT);
    ASSERT_EQ(LinkCreatePointsQueue(shm, kPointsQueueVersion, first), 0);
    EXPECT_EQ(first.pointImage[3].value, 7);

    shm.header->cycleSize = 50;
    EXPECT_EQ(LinkGetEventsQueueSize(shm), 20 + 10 * 240 + 84 + 36000 * 24 + 7372800 + 2000 * 8);
    EXPECT_EQ(LinkCreatePointsQueue(shm, kPointsQueueVersion, second), 1);
    EXPECT_EQ(LinkCpbGetFreeMem(second), 4096000);
    LinkPacket packet;
    EXPECT_FAILS(LinkGetEventsPacket(second, nullptr, packet), -1, kEINVAL);
    EXPECT_EQ(LinkClosePointsQueue(second), 0);
    EXPECT_FAILS(LinkGetPointsPacket(second, nullptr, packet), -1, kEINVAL);

    EXPECT_FAILS(LinkOpenPointsQueue(shm, kEventsQueueVersion, second), -1, kEACCES);
    shm.header->capacity.points = 49;
    EXPECT_FAILS(LinkOpenPointsQueue(shm, kPointsQueueVersion, second), -1, kEACCES);
}

}  // namespace
}  // namespace velmora
