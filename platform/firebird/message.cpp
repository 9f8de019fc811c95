#include "platform/firebird/message.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/base/exception.h"
#include "platform/firebird/client_call.h"

namespace velmora {
namespace {

constexpr short kNullableBit = 1;
constexpr short kIsNull = -1;
constexpr std::size_t kSegmentSize = 32000;
constexpr int kDayZero = 15018;  // 1899-12-30 among Firebird's days, which start on 1858-11-17
constexpr double kTicksPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

int BaseType(const XSQLVAR& variable) {
    return variable.sqltype & ~kNullableBit;
}

template <typename T>
T Load(const std::vector<char>& data) {
    T value;
    std::memcpy(&value, data.data(), sizeof value);
    return value;
}

class Blob {
public:
    Blob() = default;
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    ~Blob() {
        if (handle != 0) isc_cancel_blob(CallStatus{}, &handle);
    }

    isc_blob_handle handle = 0;
};

std::string ReadBlob(ISC_QUAD id, BlobAccess access) {
    Blob blob;
    CallStatus status;
    status.Check(isc_open_blob2(status, access.database, access.transaction, &blob.handle, &id, 0, nullptr));

    std::string content;
    char segment[kSegmentSize];
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status, &blob.handle, &length, sizeof segment, segment);
        if (result == isc_segstr_eof) break;
        if (result != isc_segment) status.Check(result);
        content.append(segment, length);
    }
    status.Check(isc_close_blob(status, &blob.handle));
    return content;
}

ISC_QUAD WriteBlob(std::string_view content, BlobAccess access) {
    Blob blob;
    ISC_QUAD id{};
    CallStatus status;
    status.Check(isc_create_blob2(status, access.database, access.transaction, &blob.handle, &id, 0, nullptr));
    for (std::size_t done = 0; done < content.size(); done += kSegmentSize) {
        const std::string_view segment = content.substr(done, kSegmentSize);
        status.Check(
            isc_put_segment(status, &blob.handle, static_cast<unsigned short>(segment.size()), segment.data()));
    }
    status.Check(isc_close_blob(status, &blob.handle));
    return id;
}

SqlValue Scaled(std::int64_t number, int scale) {
    if (scale == 0) return number;
    return static_cast<double>(number) / std::pow(10.0, -scale);
}

double ToDays(ISC_TIMESTAMP stamp) {
    return stamp.timestamp_date - kDayZero + stamp.timestamp_time / kTicksPerDay;
}

ISC_TIMESTAMP ToTimestamp(double days) {
    const double whole = std::floor(days);
    const double ticks = std::fmin(std::round((days - whole) * kTicksPerDay), kTicksPerDay - 1);
    return {SqlValue{whole + kDayZero}.AsInteger(), static_cast<ISC_TIME>(ticks)};
}

bool IsTemporal(int type) {
    return type == SQL_TIMESTAMP || type == SQL_TYPE_DATE || type == SQL_TYPE_TIME;
}

SqlType ColumnType(const XSQLVAR& variable) {
    const bool scaled = variable.sqlscale != 0;
    switch (BaseType(variable)) {
        case SQL_BOOLEAN: return SqlType::Boolean;
        case SQL_SHORT: return scaled ? SqlType::Double : SqlType::SmallInt;
        case SQL_LONG: return scaled ? SqlType::Double : SqlType::Integer;
        case SQL_INT64: return scaled ? SqlType::Double : SqlType::BigInt;
        case SQL_FLOAT:
        case SQL_DOUBLE: return SqlType::Double;
        case SQL_TYPE_DATE: return SqlType::Date;
        case SQL_TYPE_TIME: return SqlType::Time;
        case SQL_TIMESTAMP: return SqlType::Timestamp;
        case SQL_BLOB: return variable.sqlsubtype == isc_blob_text ? SqlType::TextBlob : SqlType::BinaryBlob;
        default: return SqlType::Text;
    }
}

std::string WithoutPadding(const char* text, std::size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return {text, length};
}

}  // namespace

SqlMessage::SqlMessage(isc_stmt_handle& statement, Direction direction) {
    const auto describe = direction == Direction::Parameters ? isc_dsql_describe_bind : isc_dsql_describe;
    CallStatus status;
    Reserve(1);
    status.Check(describe(status, &statement, SQLDA_VERSION1, Descriptor()));
    if (Descriptor()->sqld > Descriptor()->sqln) {
        Reserve(Descriptor()->sqld);
        status.Check(describe(status, &statement, SQLDA_VERSION1, Descriptor()));
    }

    slots_.resize(Descriptor()->sqld);
    for (std::size_t index = 0; index < slots_.size(); ++index) {
        XSQLVAR& variable = Variable(index);
        Slot& slot = slots_[index];
        slot.declared = variable;
        slot.data.resize(variable.sqllen + sizeof(short));  // a VARCHAR starts with its length
        slot.nullFlag = kIsNull;
        variable.sqltype |= kNullableBit;
        variable.sqldata = slot.data.data();
        variable.sqlind = &slot.nullFlag;
    }
}

SqlColumn SqlMessage::Describe(std::size_t index) const {
    const XSQLVAR& variable = slots_.at(index).declared;
    return {.name = WithoutPadding(variable.aliasname, variable.aliasname_length),
            .table = WithoutPadding(variable.relname, variable.relname_length),
            .field = WithoutPadding(variable.sqlname, variable.sqlname_length),
            .type = ColumnType(variable),
            .size = variable.sqllen,
            .nullable = (variable.sqltype & kNullableBit) != 0};
}

SqlValue SqlMessage::Read(std::size_t index, BlobAccess blobs) const {
    const auto& [declared, data, nullFlag] = slots_.at(index);
    if (nullFlag == kIsNull) return {};
    switch (BaseType(declared)) {
        case SQL_BOOLEAN: return Load<FB_BOOLEAN>(data);
        case SQL_SHORT: return Scaled(Load<std::int16_t>(data), declared.sqlscale);
        case SQL_LONG: return Scaled(Load<std::int32_t>(data), declared.sqlscale);
        case SQL_INT64: return Scaled(Load<std::int64_t>(data), declared.sqlscale);
        case SQL_FLOAT: return double{Load<float>(data)};
        case SQL_DOUBLE: return Load<double>(data);
        case SQL_TYPE_DATE: return ToDays({Load<ISC_DATE>(data), 0});
        case SQL_TYPE_TIME: return ToDays({kDayZero, Load<ISC_TIME>(data)});
        case SQL_TIMESTAMP: return ToDays(Load<ISC_TIMESTAMP>(data));
        case SQL_TEXT: return WithoutPadding(data.data(), declared.sqllen);
        case SQL_VARYING: return std::string{data.data() + sizeof(short), Load<unsigned short>(data)};
        case SQL_BLOB: return ReadBlob(Load<ISC_QUAD>(data), blobs);
        default: return {};  // arrays
    }
}

void SqlMessage::Write(std::size_t index, const SqlValue& value, BlobAccess blobs) {
    Slot& slot = slots_.at(index);
    const int type = BaseType(slot.declared);
    slot.nullFlag = value.IsNull() ? kIsNull : 0;
    if (value.IsNull() || type == SQL_NULL) return;

    const auto store = [&](short sentType, const auto& sent) { Store(index, sentType, &sent, sizeof sent); };
    const auto* integer = std::get_if<std::int64_t>(&value.Get());
    const auto* text = std::get_if<std::string>(&value.Get());
    if (type == SQL_BLOB) {
        store(SQL_BLOB, WriteBlob(value.AsText(), blobs));
    } else if (text) {
        if (text->size() > SHRT_MAX) throw EConvertError{"Text is too long for a statement parameter"};
        Store(index, SQL_TEXT, text->data(), text->size());
    } else if (IsTemporal(type)) {
        store(SQL_TIMESTAMP, ToTimestamp(value.AsDouble()));
    } else if (type == SQL_BOOLEAN) {
        store(SQL_BOOLEAN, FB_BOOLEAN{value.AsDouble() != 0});
    } else if (integer) {
        store(SQL_INT64, *integer);
    } else {
        store(SQL_DOUBLE, value.AsDouble());
    }
}

void SqlMessage::Reserve(short count) {
    descriptor_.assign(XSQLDA_LENGTH(count), 0);
    Descriptor()->version = SQLDA_VERSION1;
    Descriptor()->sqln = count;
}

XSQLVAR& SqlMessage::Variable(std::size_t index) {
    XSQLVAR* variables = Descriptor()->sqlvar;  // declared with one element, allocated with all
    return variables[index];
}

void SqlMessage::Store(std::size_t index, short type, const void* data, std::size_t size) {
    Slot& slot = slots_[index];
    if (slot.data.size() < size) slot.data.resize(size);
    std::memcpy(slot.data.data(), data, size);

    // The subtype of a text is its character set, which only a declared text has.
    const int declared = BaseType(slot.declared);
    const bool keepsSubtype = type == declared || (type == SQL_TEXT && declared == SQL_VARYING);
    XSQLVAR& variable = Variable(index);
    variable.sqltype = static_cast<short>(type | kNullableBit);
    variable.sqlsubtype = keepsSubtype ? slot.declared.sqlsubtype : short{0};
    variable.sqlscale = type == SQL_BLOB ? slot.declared.sqlscale : short{0};
    variable.sqllen = static_cast<short>(size);
    variable.sqldata = slot.data.data();
}

}  // namespace velmora
