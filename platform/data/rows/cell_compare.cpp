#include "platform/data/rows/cell_compare.h"

#include <cmath>
#include <functional>

#include "platform/base/collation.h"

namespace velmora {
namespace {

// NaN has a rank of its own, which keeps the order total.
enum class Rank { Null, NotANumber, Number, Text };

Rank RankOf(Cell cell) {
    if (!cell.HasValue()) return Rank::Null;
    if (cell.kind == CellKind::Bytes) return Rank::Text;
    return std::isnan(cell.Number()) ? Rank::NotANumber : Rank::Number;
}

template <class T>
int Compare(T left, T right) {
    return static_cast<int>(left > right) - static_cast<int>(left < right);
}

}  // namespace

int CompareCells(Cell left, Cell right, bool caseless) {
    const Rank rank = RankOf(left);
    if (const int byRank = Compare(rank, RankOf(right))) return byRank;
    if (rank == Rank::Number) return Compare(left.Number(), right.Number());
    if (rank != Rank::Text) return 0;
    return caseless ? CompareText(left.bytes, right.bytes) : CompareStr(left.bytes, right.bytes);
}

std::size_t HashCell(Cell cell) {
    switch (RankOf(cell)) {
        case Rank::Number: return std::hash<double>{}(cell.Number());
        case Rank::Text: return CaselessHash{}(cell.bytes);
        default: return 0;
    }
}

}  // namespace velmora
