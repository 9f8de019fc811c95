#include "runtime/link/archive/archive_records.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

#include "runtime/tasks/frame/node_tables.h"

namespace velmora {
namespace {

constexpr std::size_t kSmallIntWidth = 6;
constexpr std::size_t kIntegerWidth = 12;
constexpr std::size_t kDoubleWidth = 24;
constexpr std::size_t kValueTextWidth = 80;
constexpr std::size_t kMessageWidth = 128;
constexpr std::size_t kNameWidth = 32;
constexpr int kNoChecksum = 0;

// The database would refuse the whole file for a number that underflows as it is read.
double ZeroIfTiny(double number) {
    constexpr double kSmallest = 1e-290;
    return std::abs(number) < kSmallest ? 0 : number;
}

// Fills a record column by column.
class Columns {
public:
    explicit Columns(std::span<char> record) : rest_{record} { std::ranges::fill(record, ' '); }

    void Integer(std::int32_t number, std::size_t width = kIntegerWidth) {
        std::array<char, kIntegerWidth> digits;
        Text({digits.data(), std::to_chars(digits.begin(), digits.end(), number).ptr}, width);
    }

    void SmallInt(std::int32_t number) { Integer(number, kSmallIntWidth); }
    void Bits(std::uint32_t bits) { Integer(static_cast<std::int32_t>(bits)); }
    void Double(double number) { ExactDouble(ZeroIfTiny(number)); }

    // "1.234500000000000E+003": the exponent always has three digits.
    std::string_view ExactDouble(double number) {
        constexpr int kDecimals = 15;
        constexpr int kShortExponentLength = sizeof "e+03" - 1;
        const std::span<char> column = Take(kDoubleWidth);
        char* const begin = column.data();
        char* const end =
            std::to_chars(begin, begin + column.size(), number, std::chars_format::scientific, kDecimals).ptr;
        char* const exponent = std::find(begin, end, 'e');
        if (exponent != end) *exponent = 'E';
        if (end - exponent == kShortExponentLength) {
            std::copy_backward(end - 2, end, end + 1);
            end[-2] = '0';
        }
        return {begin, column.size()};
    }

    // N_VALUE, and the same text as S_VALUE.
    void Value(double value) { Text(ExactDouble(ZeroIfTiny(value)), kValueTextWidth); }

    void Text(std::string_view text, std::size_t width) { text.copy(Take(width).data(), width); }

    void EndLine() {
        Text("\r\n", 2);
        assert(rest_.empty());
    }

private:
    std::span<char> Take(std::size_t width) { return std::exchange(rest_, rest_.subspan(width)).first(width); }

    std::span<char> rest_;
};

template <class Record>
const Record& RowOrBlank(std::span<Record> table, int number) {
    static const Record kBlank;
    const Record* row = RecordAt(table, number);
    return row ? *row : kBlank;
}

}  // namespace

PointArchiveRecord FormatArchiveRecord(const TablePointers& tables, int pointNo, const PointRuntime& point,
                                       const LinkPacketHeader& packet) {
    PointArchiveRecord record;
    Columns out{record};
    out.Integer(pointNo);
    out.Integer(RowOrBlank(tables.nodes, packet.node).nodeId);
    out.Double(packet.time);
    out.Integer(RowOrBlank(tables.points, pointNo).pointId);
    out.Double(point.time);
    out.Bits(point.status.Bits());
    out.SmallInt(Underlying(point.valueType));
    out.Value(point.value);
    out.Integer(kNoChecksum);
    out.EndLine();
    return record;
}

EventArchiveRecord FormatArchiveRecord(const TablePointers& tables, int eventNo, const EventRuntime& event,
                                       const LinkPacketHeader& packet) {
    const NodeRecord& node = RowOrBlank(tables.nodes, packet.node);
    const PointRecord& point = RowOrBlank(tables.points, event.pointNo);
    const UserRecord& user = RowOrBlank(tables.users, event.ackUserNo);

    EventArchiveRecord record;
    Columns out{record};
    out.Integer(eventNo);
    out.Integer(node.nodeId);
    out.Double(packet.time);
    out.Integer(RowOrBlank(tables.events, eventNo).eventId);
    out.Double(event.time);
    out.Double(event.activeTime);
    out.SmallInt(static_cast<std::int32_t>(event.changeMask.Bits()));
    out.SmallInt(static_cast<std::int32_t>(event.state.Bits()));
    out.SmallInt(event.severity);
    out.Text(event.text, kMessageWidth);
    out.Integer(Underlying(event.eventType));
    out.Integer(Underlying(event.conditionType));
    out.Integer(RowOrBlank(tables.conditions, event.conditionNo).conditionId);
    out.ExactDouble(event.limitValue);
    out.Integer(point.pointId);
    out.Bits(event.pointStatus.Bits());
    out.SmallInt(Underlying(event.valueType));
    out.Value(event.pointValue);
    out.Integer(event.ackCookie);
    out.Integer(user.userId);
    out.Integer(kNoChecksum);
    out.Text(node.nodeName, kNameWidth);
    out.Text(point.pointName, kNameWidth);
    out.Text(user.userName, kNameWidth);
    out.EndLine();
    return record;
}

PointArchiveRecord FormatVacantRecord(int pointNo) {
    return FormatArchiveRecord({}, pointNo, PointRuntime{}, {});
}

}  // namespace velmora
