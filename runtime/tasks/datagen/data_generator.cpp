#include "runtime/tasks/datagen/data_generator.h"

#include <array>
#include <bit>
#include <unordered_set>

#include "core/errors/errors.h"
#include "core/points/point_io.h"
#include "core/points/value_cast.h"
#include "core/time/date_time.h"
#include "platform/os/random.h"

namespace velmora {
namespace {

bool OneIn(int chances) {
    return Rand() % chances == 0;
}

double RandomBitPattern() {
    constexpr int kByteValues = 255;
    constexpr int kNotFiniteOdds = 3;
    constexpr int kInfinityOdds = 7;
    constexpr std::uint64_t kExponent = 0x7FF0'0000'0000'0000;
    constexpr std::uint64_t kSignAndExponent = 0xFFF0'0000'0000'0000;

    std::array<std::uint8_t, sizeof(double)> bytes;
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(Rand() % kByteValues);
    auto bits = std::bit_cast<std::uint64_t>(bytes);
    if (OneIn(kNotFiniteOdds)) {
        bits |= kExponent;
        if (OneIn(kInfinityOdds)) bits &= kSignAndExponent;
    }
    return std::bit_cast<double>(bits);
}

double RandomBetween(double lowest, double highest) {
    return lowest + Rand() * (highest - lowest) / kRandMax;
}

double RandomValue(const PointRecord& point, bool rawBits) {
    switch (point.daType) {
        case TBasicType::Bool: return CastToType(RandomBetween(0, 1), point.daType);
        case TBasicType::Dint:
        case TBasicType::Int: return CastToType(RandomBetween(point.euMin, point.euMax), point.daType);
        case TBasicType::Lreal:
        case TBasicType::Real:
        case TBasicType::Time:
        case TBasicType::DateAndTime: return rawBits ? RandomBitPattern() : RandomBetween(point.euMin, point.euMax);
        default: return RandomBetween(point.euMin, point.euMax);
    }
}

}  // namespace

DataGenerator::DataGenerator(const TaskFrame& frame, const GeneratorOptions& options)
    : tables_{frame.Tables()}, options_{options} {}

bool DataGenerator::Registered() {
    return AllocateAtStart("POINTS index buffer", [this] { points_.reserve(tables_.points.size()); });
}

void DataGenerator::Configure(const Reload& /*reload*/) {
    const std::unordered_set<int> ignored{options_.ignoredPoints.begin(), options_.ignoredPoints.end()};
    points_.clear();
    for (int pointNo = 1; pointNo < std::ssize(tables_.points); ++pointNo) {
        const PointRecord& point = tables_.points[pointNo];
        if (point.pointNo == 0 || (options_.onlyLinked && point.deviceNo == 0) || ignored.contains(pointNo)) continue;
        points_.push_back(pointNo);
    }
    LogPrintf(kLogRuntime, "SHM update: points %d\n", points_.size());
}

void DataGenerator::Work(int /*entry*/) {
    const std::size_t share = DrawShare();
    const std::span<const int> points{points_};
    if (!options_.toHistory) {
        WriteIntoTable(points.last(share));
    } else if (PutIntoHistory(points.first(share)) && options_.toTable) {
        WriteIntoTable(points.subspan(share));
    }
}

// How many points this cycle takes; a random share comes from a shuffled list.
std::size_t DataGenerator::DrawShare() {
    if (!options_.randomShare || points_.empty()) return points_.size();
    for (int& pointNo : points_) std::swap(pointNo, points_[Rand() % points_.size()]);
    return Rand() % points_.size() + 1;
}

// False when the cycle is given up.
bool DataGenerator::PutIntoHistory(std::span<const int> points) {
    // Noted before anything goes into the queue: a generator killed in between would leave them good.
    for (const int pointNo : points) ShmKeepPoint(tables_.pointRuntime[pointNo]);
    if (!history_.IsOpen() && LinkOpenHistoryQueue(tables_, kHistoryQueueVersion, history_) < 0) {
        LogPrintf(kLogTrace, "Unable to open HISTORY queue. Error code %d. %s\n", _wingeterrno(), LastErrorText());
        return false;
    }
    LinkFreeUnusedHistory(history_);
    try {
        BuildPacket(points);
    } catch (const std::bad_alloc&) {
        LogPrintf(kLogError, "Not enough memory to allocate HISTORY packet of %d points\n", points.size());
        return false;
    }

    const double packetNo = packet_.Header().packetNo;
    LogPrintf(kLogDebug, "Generated HISTORY packet %.f of %d points\n", packetNo, points.size());
    if (LinkPutHistoryPacket(history_, packet_.Bytes(), LinkPutMode::Overwrite) < 0) {
        LogPrintf(kLogError, "Unable to add packet %.f to the HISTORY queue. Error code %d. %s\n", packetNo,
                  _wingeterrno(), LastErrorText());
    }
    return true;
}

void DataGenerator::BuildPacket(std::span<const int> points) {
    const double now = DtGetUtcTime();
    packet_.Clear();
    for (const int pointNo : points) {
        packet_.Add(pointNo,
                    PointRuntime{.time = now, .value = Generate(pointNo), .valueType = tables_.points[pointNo].daType});
    }

    LinkPacketHeader& header = packet_.Header();
    header.time = now;
    header.cycleNo = tables_.header->cycleNo;
    header.packetNo = LinkQueueNextPacketNo(history_);  // a guess without the lock, for the journal
    header.flags = tables_.pointRuntime.empty() ? 0 : tables_.pointRuntime.front().status.Bits();
}

void DataGenerator::WriteIntoTable(std::span<const int> points) const {
    for (const int pointNo : points) {
        PointRuntime& point = tables_.pointRuntime[pointNo];
        point.value = Generate(pointNo);
        ShmKeepPoint(point);
    }
    LogPrintf(kLogDebug, "Generated SHM values of %d points\n", points.size());
}

double DataGenerator::Generate(int pointNo) const {
    const double value = RandomValue(tables_.points[pointNo], options_.rawBits);
    LogPrintf(kLogDump, "Generated point %d, value %g, status 0x00000000\n", pointNo, value);
    return value;
}

}  // namespace velmora
