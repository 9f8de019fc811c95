// The tables of an installed font, damaged at will: the subset is a whole font or none, and never reads past them.
// The input is each table (head, hhea, maxp, loca, glyf, hmtx) after its length in two bytes, then the glyphs to keep
// as a bit map.
#include <cstdint>
#include <cstdlib>

#include "desktop/common/reports/true_type_subset.h"
#include "platform/os/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    ByteReader in{std::as_bytes(std::span{data, size})};
    TrueTypeTables tables;
    for (std::string* table : {&tables.head, &tables.hhea, &tables.maxp, &tables.loca, &tables.glyf, &tables.hmtx}) {
        const std::uint16_t length = in.U16Be();
        *table = std::string{AsText(in.Take(std::min<std::size_t>(length, in.Remaining())))};
    }
    std::vector<bool> used;
    for (const std::byte bits : in.TakeRest()) {
        for (int bit = 0; bit < 8; ++bit) used.push_back(((static_cast<unsigned>(bits) >> bit) & 1) != 0);
    }
    const std::optional<std::string> font = TrueTypeSubset(tables, used);
    if (font && font->size() < 12) std::abort();
    return 0;
}
