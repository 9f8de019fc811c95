#include "platform/data/record.h"

#include <algorithm>

#include "platform/data/errors.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr int kKindShift = 29;
constexpr std::uint32_t kEndMask = (1U << kKindShift) - 1;

CellKind KindOf(std::uint32_t word) {
    return static_cast<CellKind>(word >> kKindShift);
}
std::size_t EndOf(std::uint32_t word) {
    return word & kEndMask;
}

bool SizeFits(CellKind kind, std::size_t size) {
    switch (kind) {
        case CellKind::Unassigned:
        case CellKind::Null: return size == 0;
        case CellKind::Integer: return size == sizeof(std::int32_t);
        case CellKind::Float: return size == sizeof(double);
        case CellKind::Bytes: return true;
    }
    return false;
}

// The record whose cell i is choose(i).
template <class Choose>
Record Compose(std::size_t size, Choose choose) {
    Record record;
    for (std::size_t i = 0; i < size; ++i) record.Append(choose(i));
    return record;
}

}  // namespace

std::int32_t Cell::Integer() const {
    return ByteReader{AsBytes(bytes)}.I32Le();
}

double Cell::Number() const {
    return kind == CellKind::Integer ? Integer() : ByteReader{AsBytes(bytes)}.F64Le();
}

Variant Cell::ToVariant() const {
    switch (kind) {
        case CellKind::Unassigned: break;
        case CellKind::Null: return Variant::Null();
        case CellKind::Integer: return Integer();
        case CellKind::Float: return Number();
        case CellKind::Bytes: return bytes;
    }
    return {};
}

Record Record::Of(std::initializer_list<Variant> values) {
    Record record;
    for (const Variant& value : values) {
        if (value.IsInteger()) {
            record.AppendInteger(value.AsInt());
        } else if (value.IsNumber()) {
            record.AppendFloat(value.AsDouble());
        } else if (value.HasValue()) {
            record.AppendBytes(AsText(value.AsBytes()));
        } else {
            record.Append(value.IsNull() ? kNullCell : Cell{});
        }
    }
    return record;
}

Cell Record::operator[](std::size_t index) const {
    if (index >= ends_.size()) return {};
    const std::size_t begin = index == 0 ? 0 : EndOf(ends_[index - 1]);
    return {.kind = KindOf(ends_[index]), .bytes = {payload_.data() + begin, EndOf(ends_[index]) - begin}};
}

void Record::Set(std::size_t index, Cell value) {
    *this = Compose(std::max(Size(), index + 1), [&](std::size_t i) { return i == index ? value : (*this)[i]; });
}

void Record::Append(Cell value) {
    if (value.bytes.size() > kEndMask - payload_.size()) throw EDataSetError("The record is too large");
    payload_.append(value.bytes);
    ends_.push_back(static_cast<std::uint32_t>(value.kind) << kKindShift | static_cast<std::uint32_t>(payload_.size()));
}

void Record::AppendInteger(std::int32_t value) {
    Append({.kind = CellKind::Integer, .bytes = AsText(BytesOf(value))});
}

void Record::AppendFloat(double value) {
    Append({.kind = CellKind::Float, .bytes = AsText(BytesOf(value))});
}

void Record::Clear() {
    ends_.clear();
    payload_.clear();
}

std::optional<Record> Record::FromPacked(std::vector<std::uint32_t> ends, std::string payload) {
    std::size_t begin = 0;
    for (const std::uint32_t word : ends) {
        if (EndOf(word) < begin || !SizeFits(KindOf(word), EndOf(word) - begin)) return std::nullopt;
        begin = EndOf(word);
    }
    if (begin != payload.size()) return std::nullopt;
    Record record;
    record.ends_ = std::move(ends);
    record.payload_ = std::move(payload);
    return record;
}

Record ChangedCells(const Record& before, const Record& after) {
    return Compose(after.Size(), [&](std::size_t i) { return after[i] == before[i] ? Cell{} : after[i]; });
}

Record Overlay(const Record& base, const Record& changes) {
    return Compose(std::max(base.Size(), changes.Size()),
                   [&](std::size_t i) { return changes[i].IsAssigned() ? changes[i] : base[i]; });
}

}  // namespace velmora
