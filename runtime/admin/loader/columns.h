// The columns that the loader wants of a reply, and where each goes in a record.
// The maps of the record tables are here; a system query keeps its own beside its handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/records/conf_frame.h"
#include "runtime/admin/dbsave/conf_tables.h"

namespace velmora {

// How a column's value enters the record.
enum class ColumnUse {
    Copy,
    Flag,     // not zero sets the mask in a flag word, zero clears it
    Mono,     // 1 and 2 set the flag of computer A or B, anything else clears both
    LowHalf,  // of a 32-bit column, into a 16-bit field
};

struct ConfField {
    constexpr ConfField Required() const {
        ConfField field = *this;
        field.required = true;
        return field;
    }

    std::string_view name;
    ConfFieldType type;
    int width;  // not compared for a blob
    std::size_t recordOffset = 0;
    bool required = false;
    ColumnUse use = ColumnUse::Copy;
    std::uint32_t mask = 0;
};

// Points and events keep these at the same bits.
inline constexpr std::uint32_t kMonoABit = Underlying(PointFlags::MonoA);
inline constexpr std::uint32_t kMonoBBit = Underlying(PointFlags::MonoB);
static_assert(kMonoABit == Underlying(EventFlags::MonoA) && kMonoBBit == Underlying(EventFlags::MonoB));

using ConfFieldMap = std::span<const ConfField>;

// The column that a member of a record is loaded from; its type and width are the member's.
#define VELMORA_COLUMN(name, Record, member) \
    ::velmora::ColumnFor<decltype(Record::member)>(name, offsetof(Record, member))

template <class Member>
constexpr ConfField ColumnFor(std::string_view name, std::size_t offset) {
    ConfFieldType type = ConfFieldType::Int32;
    if (sizeof(Member) == sizeof(std::int16_t)) type = ConfFieldType::Int16;
    if (std::is_same_v<Member, double>) type = ConfFieldType::Double;
    if (std::is_convertible_v<Member, std::string_view>) type = ConfFieldType::Text;
    return {name, type, sizeof(Member), offset};
}

// The record number is the first field of each.
ConfFieldMap RecordFields(const ConfTableDesc& table);

// `value` is the column's bytes in a row, of the field's type and no wider than the field.
void StoreColumn(const ConfField& field, std::span<const std::byte> value, std::span<std::byte> record);

}  // namespace velmora
