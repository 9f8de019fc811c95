#include "drivers/field/frameslave/data_replies.h"

#include "core/points/point_liveness.h"
#include "platform/os/numbers.h"

namespace velmora::ft3 {
namespace {

constexpr int kUntimedClass = 2;
constexpr std::size_t kHeadSize = 7;
constexpr std::size_t kTimedLimit = 32753;  // no entry begins here or later
constexpr std::size_t kUntimedLimit = 32757;

constexpr std::pair<std::uint8_t, PointStatusWord> kFlags[] = {
    {0x04, PointStatus::LL | PointStatus::LLL},
    {0x08, PointStatus::L},
    {0x10, PointStatus::BoolType},
    {0x40, PointStatus::H},
    {0x80, PointStatus::HH | PointStatus::HHH},
};
constexpr std::uint8_t kIntegerFlag = 0x01;
constexpr std::uint8_t kInvalidFlag = 0x02;  // every value that is not live, not only one that its rules reject
constexpr std::uint8_t kOnFlag = 0x20;

void WriteState(ByteWriter& out, const PointRuntime& point) {
    std::uint8_t flags = IsPointLive(point.status, point.time) ? 0 : kInvalidFlag;
    for (const auto& [flag, bits] : kFlags) {
        if (point.status.HasAny(bits)) flags |= flag;
    }
    if (point.status.Has(PointStatus::BoolType)) {
        out.U8(point.value != 0 ? flags | kOnFlag : flags);
    } else if (point.status.Has(PointStatus::IntegerType)) {
        out.U8(flags | kIntegerFlag).I32Le(TruncateClamped<std::int32_t>(point.value));
    } else {
        out.U8(flags).F32Le(static_cast<float>(point.value));
    }
}

constexpr int ClassBit(int dataClass, std::size_t count) {
    return count > 0 ? 1 << dataClass : 0;
}

std::uint16_t Count16(std::size_t count) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint16_t>::max()));
}

}  // namespace

std::uint32_t Ft3Time(double utc) {
    constexpr double kFirstDay = 36526;
    constexpr double kUnitsPerDay = 432000;
    return static_cast<std::uint32_t>(TruncateClamped<std::int64_t>((utc - kFirstDay) * kUnitsPerDay));
}

Bytes DataReplies::Summary(double now) const {
    TraceRingCounts();
    int classOctet = 0;
    Bytes counts;
    for (int dataClass = 0; dataClass < kFrameslaveClasses; ++dataClass) {
        const std::size_t count = CountNews(dataClass);
        classOctet |= ClassBit(dataClass, count);
        ByteWriter{counts}.U16Le(Count16(count));
    }
    Bytes data;
    ByteWriter{data}.U8(static_cast<std::uint8_t>(classOctet)).U32Le(Ft3Time(now)).Append(counts);
    return data;
}

Bytes DataReplies::TakeClass(int dataClass, double now) {
    TraceRingCounts();
    auto [records, fromLastValues] = NewsOf(dataClass);
    if (fromLastValues) {
        LogPrintf(kLogDebug, "S3: CLASS %d ring buffer overflow or size 0, using last values buffer\n", dataClass + 1);
    }
    LogPrintf(kLogDebug, "S3: %d points of CLASS %d\n", records.size(), dataClass + 1);
    int classOctet = 0;
    for (int other = 0; other < kFrameslaveClasses; ++other) {
        classOctet |= ClassBit(other, other == dataClass ? records.size() : CountNews(other));
    }

    Bytes data;
    const bool timed = dataClass != kUntimedClass;
    if (Encode(classOctet, now, records, timed, data) == records.size()) {
        lastKeys_[dataClass] = RbLastKey(image_.Ring(dataClass));
        return data;
    }
    std::ranges::sort(records, {}, [](const KeyedRecord& entry) { return double{entry.key}; });
    lastKeys_[dataClass] = records[Encode(classOctet, now, records, timed, data) - 1].key;
    return data;
}

Bytes DataReplies::All(double now) const {
    int classOctet = 0;
    std::vector<KeyedRecord> records;
    for (int dataClass = 0; dataClass < kFrameslaveClasses; ++dataClass) {
        classOctet |= ClassBit(dataClass, RingCount(dataClass));
        // A point that stands in two classes keeps its value in one place.
        for (const KeyedRecord& entry : image_.LastValues(dataClass)) {
            records.push_back({image_.LastValueOf(entry.record.pointNo)});
        }
    }
    LogPrintf(kLogDebug, "S3: %d points of ALL DATA\n", records.size());
    Bytes data;
    Encode(classOctet, now, records, false, data);
    return data;
}

DataReplies::News DataReplies::NewsOf(int dataClass) const {
    const RbHeader& ring = image_.Ring(dataClass);
    const std::span<const KeyedRecord> lastValues = image_.LastValues(dataClass);
    RbPosition oldest = kRbUnset;
    const int count = RbScanRO(ring, lastKeys_[dataClass], oldest);

    // A ring that is full of news may have lost some.
    News news{.fromLastValues = count == ring.capacity || (count == 0 && !lastValues.empty())};
    if (news.fromLastValues) {
        std::ranges::copy_if(lastValues, std::back_inserter(news.records),
                             [&](const KeyedRecord& entry) { return entry.key > lastKeys_[dataClass]; });
        return news;
    }
    std::vector<FrameslavePointUpdate> changes(count);
    double newestKey = kNoKey;
    RbFetchRO(ring, std::as_writable_bytes(std::span{changes}), oldest, newestKey);
    for (int i = 0; i < count; ++i) news.records.push_back({changes[i], newestKey - (count - 1 - i)});
    return news;
}

int DataReplies::RingCount(int dataClass) const {
    RbPosition oldest = kRbUnset;
    return RbScanRO(image_.Ring(dataClass), lastKeys_[dataClass], oldest);
}

void DataReplies::TraceRingCounts() const {
    if (!LogEnabled(kLogDebug)) return;
    LogPrintf(kLogDebug, "S3: Ring buffer scan C1 %d, C2 %d, C3 %d counts points\n", RingCount(0), RingCount(1),
              RingCount(2));
}

std::size_t DataReplies::CountNews(int dataClass) const {
    const std::size_t count = NewsOf(dataClass).records.size();
    LogPrintf(kLogDebug, "S3: %d new points of CLASS %d\n", count, dataClass + 1);
    return count;
}

std::size_t DataReplies::Encode(int classOctet, double now, std::span<const KeyedRecord> records, bool timed,
                                Bytes& data) const {
    Bytes entries;
    ByteWriter out{entries};
    std::size_t count = 0;
    for (; count < records.size() && kHeadSize + entries.size() < (timed ? kTimedLimit : kUntimedLimit); ++count) {
        const FrameslavePointUpdate& record = records[count].record;
        out.U16Le(static_cast<std::uint16_t>(image_.ParameterOf(record.pointNo)));
        if (timed) out.U32Le(Ft3Time(record.point.time));
        WriteState(out, record.point);
    }
    data = {static_cast<std::byte>(classOctet)};
    if (count > 0) ByteWriter{data}.U32Le(Ft3Time(now)).U16Le(Count16(count)).Append(entries);
    return count;
}

}  // namespace velmora::ft3
