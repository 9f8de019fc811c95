#include "desktop/common/reports/true_type_subset.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <utility>

#include "platform/os/bytes.h"

namespace velmora {
namespace {

constexpr std::size_t kHeadLength = 54;
constexpr std::size_t kHeadChecksumAdjustment = 8;
constexpr std::size_t kHeadUnitsPerEm = 18;
constexpr std::size_t kHeadBox = 36;
constexpr std::size_t kHeadIndexToLocFormat = 50;
constexpr std::size_t kHheaLength = 36;
constexpr std::size_t kHheaAscent = 4;
constexpr std::size_t kMaxpNumGlyphs = 4;
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::size_t kGlyphHeader = 10;

// The flags of a composite glyph's component record.
constexpr std::uint16_t kArgumentsAreWords = 0x0001;
constexpr std::uint16_t kHasScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHasXYScale = 0x0040;
constexpr std::uint16_t kHasTwoByTwo = 0x0080;

std::uint16_t U16At(std::string_view table, std::size_t at) {
    ByteReader in{AsBytes(table)};
    in.Skip(at);
    return in.U16Be();
}

void PutU16(std::string& table, std::size_t at, std::uint16_t value) {
    table[at] = static_cast<char>(value >> 8);
    table[at + 1] = static_cast<char>(value & 0xFF);
}

void PutU32(std::string& table, std::size_t at, std::uint32_t value) {
    PutU16(table, at, static_cast<std::uint16_t>(value >> 16));
    PutU16(table, at + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

void AppendU32(std::string& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, value);
}

void AppendU16(std::string& out, std::uint16_t value) {
    out.resize(out.size() + 2);
    PutU16(out, out.size() - 2, value);
}

std::uint32_t Checksum(std::string_view table) {
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < table.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto byte = at + i < table.size() ? static_cast<unsigned char>(table[at + i]) : 0u;
            word = (word << 8) | byte;
        }
        sum += word;
    }
    return sum;
}

// Where each glyph's outline starts in glyf, and where the last one ends: glyphCount + 1 offsets, never decreasing and
// never past the table.
std::optional<std::vector<std::uint32_t>> GlyphOffsets(const TrueTypeTables& tables, int glyphCount) {
    const bool longOffsets = U16At(tables.head, kHeadIndexToLocFormat) != 0;
    ByteReader in{AsBytes(tables.loca)};
    std::vector<std::uint32_t> offsets(static_cast<std::size_t>(glyphCount) + 1);
    for (std::uint32_t& offset : offsets) offset = longOffsets ? in.U32Be() : 2u * in.U16Be();
    if (!in.Ok() || !std::is_sorted(offsets.begin(), offsets.end()) || offsets.back() > tables.glyf.size()) {
        return std::nullopt;
    }
    return offsets;
}

// The glyphs a composite glyph is made of; a simple glyph has none.
void AddComponents(std::string_view glyph, std::vector<std::uint16_t>& pending) {
    ByteReader in{AsBytes(glyph)};
    if (static_cast<std::int16_t>(in.U16Be()) >= 0) return;
    in.Skip(kGlyphHeader - 2);
    for (;;) {
        const std::uint16_t flags = in.U16Be();
        const std::uint16_t component = in.U16Be();
        in.Skip((flags & kArgumentsAreWords) != 0 ? 4 : 2);
        if ((flags & kHasScale) != 0) {
            in.Skip(2);
        } else if ((flags & kHasXYScale) != 0) {
            in.Skip(4);
        } else if ((flags & kHasTwoByTwo) != 0) {
            in.Skip(8);
        }
        if (!in.Ok()) return;
        pending.push_back(component);
        if ((flags & kMoreComponents) == 0) return;
    }
}

// An sfnt file of the tables, sorted by tag as the format asks, with the whole file's checksum in head.
std::string Assemble(std::vector<std::pair<std::string_view, std::string>> tables) {
    std::erase_if(tables, [](const auto& table) { return table.second.empty(); });
    std::sort(tables.begin(), tables.end());
    const auto count = static_cast<std::uint16_t>(tables.size());
    const auto power = static_cast<std::uint16_t>(std::bit_floor(std::max<unsigned>(count, 1)));
    std::string font;
    AppendU32(font, kTrueTypeVersion);
    AppendU16(font, count);
    AppendU16(font, static_cast<std::uint16_t>(power * kDirectoryEntry));
    AppendU16(font, static_cast<std::uint16_t>(std::bit_width(power) - 1));
    AppendU16(font, static_cast<std::uint16_t>((count - power) * kDirectoryEntry));
    std::size_t offset = font.size() + tables.size() * kDirectoryEntry;
    std::size_t headAt = 0;
    for (const auto& [tag, data] : tables) {
        font += tag;
        AppendU32(font, Checksum(data));
        AppendU32(font, static_cast<std::uint32_t>(offset));
        AppendU32(font, static_cast<std::uint32_t>(data.size()));
        if (tag == "head") headAt = offset;
        offset += (data.size() + 3) & ~std::size_t{3};
    }
    for (const auto& table : tables) {
        font += table.second;
        font.resize((font.size() + 3) & ~std::size_t{3}, '\0');
    }
    PutU32(font, headAt + kHeadChecksumAdjustment, kChecksumMagic - Checksum(font));
    return font;
}

}  // namespace

std::optional<TrueTypeMetrics> ReadTrueTypeMetrics(const TrueTypeTables& tables) {
    if (tables.head.size() < kHeadLength || tables.hhea.size() < kHheaLength || tables.maxp.size() < 6) {
        return std::nullopt;
    }
    ByteReader box{AsBytes(tables.head)};
    box.Skip(kHeadBox);
    TrueTypeMetrics metrics{.unitsPerEm = U16At(tables.head, kHeadUnitsPerEm)};
    metrics.xMin = static_cast<std::int16_t>(box.U16Be());
    metrics.yMin = static_cast<std::int16_t>(box.U16Be());
    metrics.xMax = static_cast<std::int16_t>(box.U16Be());
    metrics.yMax = static_cast<std::int16_t>(box.U16Be());
    metrics.ascent = static_cast<std::int16_t>(U16At(tables.hhea, kHheaAscent));
    metrics.descent = static_cast<std::int16_t>(U16At(tables.hhea, kHheaAscent + 2));
    metrics.glyphCount = U16At(tables.maxp, kMaxpNumGlyphs);
    if (metrics.unitsPerEm == 0 || metrics.glyphCount == 0) return std::nullopt;
    return metrics;
}

std::optional<std::string> TrueTypeSubset(const TrueTypeTables& tables, std::vector<bool> used) {
    const std::optional<TrueTypeMetrics> metrics = ReadTrueTypeMetrics(tables);
    if (!metrics || tables.hmtx.empty()) return std::nullopt;
    const std::optional<std::vector<std::uint32_t>> offsets = GlyphOffsets(tables, metrics->glyphCount);
    if (!offsets) return std::nullopt;
    const auto glyphOf = [&](std::size_t glyph) {
        return std::string_view{tables.glyf}.substr((*offsets)[glyph], (*offsets)[glyph + 1] - (*offsets)[glyph]);
    };
    used.resize(static_cast<std::size_t>(metrics->glyphCount), false);
    used[0] = true;
    std::vector<std::uint16_t> pending;
    for (std::size_t glyph = 0; glyph < used.size(); ++glyph) {
        if (used[glyph]) AddComponents(glyphOf(glyph), pending);
    }
    while (!pending.empty()) {
        const std::uint16_t glyph = pending.back();
        pending.pop_back();
        if (glyph >= used.size() || used[glyph]) continue;
        used[glyph] = true;
        AddComponents(glyphOf(glyph), pending);
    }

    std::string glyf, loca;
    for (std::size_t glyph = 0; glyph < used.size(); ++glyph) {
        AppendU32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (!used[glyph]) continue;
        glyf += glyphOf(glyph);
        glyf.resize((glyf.size() + 3) & ~std::size_t{3}, '\0');
    }
    AppendU32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string head = tables.head;
    PutU16(head, kHeadIndexToLocFormat, 1);
    PutU32(head, kHeadChecksumAdjustment, 0);
    return Assemble({{"head", std::move(head)},
                     {"hhea", tables.hhea},
                     {"maxp", tables.maxp},
                     {"hmtx", tables.hmtx},
                     {"loca", std::move(loca)},
                     {"glyf", std::move(glyf)},
                     {"cvt ", tables.cvt},
                     {"fpgm", tables.fpgm},
                     {"prep", tables.prep}});
}

}  // namespace velmora
