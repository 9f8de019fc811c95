#include "desktop/common/runtime_names/core_binding.h"

#include <cstring>

#include "core/digest/crc.h"
#include "core/digest/password.h"
#include "core/points/display_defaults.h"
#include "core/text/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kBasicTypeCount = 8;  // the seven basic types and text

// Row: from, column: to.
constexpr std::uint8_t kConversionKinds[kBasicTypeCount][kBasicTypeCount] = {
    {2, 2, 2, 2, 2, 2, 2, 2},  // BOOL
    {1, 2, 2, 1, 2, 2, 2, 2},  // DINT
    {1, 1, 2, 1, 1, 2, 2, 2},  // LREAL
    {1, 2, 2, 2, 2, 2, 2, 2},  // INT
    {1, 1, 2, 1, 2, 2, 2, 2},  // REAL
    {1, 1, 2, 1, 1, 2, 0, 2},  // TIME
    {1, 1, 2, 1, 1, 0, 2, 2},  // DATE_AND_TIME
    {1, 1, 1, 1, 1, 1, 1, 2},  // text
};

}  // namespace

std::uint32_t Crc32Str(std::string_view text) {
    return Crc32String(text);
}

std::string MD5Str(std::string_view text) {
    return MD5DigestToStr(MD5String(text));
}

std::string MD5DigestToStr(const Md5Digest& digest) {
    return MD5ToStr(digest);
}

std::string SHA1DigestToStr(const Sha1Digest& digest) {
    return SHA1ToStr(digest);
}

std::string NewPasswdStr(std::string_view password) {
    return NewPasswd(password);
}

int LogPrintStr(int level, std::string_view text) {
    if (level > LogGetLevel()) return 0;
    const std::string copy{text};
    return LogPrint(level, copy);
}

std::string VelGetSpecialDirStr(SpecialDir kind) {
    std::string folder = VelGetSpecialDir(kind).string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return FromUtf8(folder);
}

int CompareVersionsStr(std::string_view a, std::string_view b) {
    return StrCompareVersions(a, b);
}

int GetTypeConversionKind(int from, int to) {
    if (from < 1 || from > kBasicTypeCount || to < 1 || to > kBasicTypeCount) return 0;
    return kConversionKinds[from - 1][to - 1];
}

std::string GetNameOrId(std::string_view name, std::string_view defaultText, TNameIdKind idKind, int number,
                        std::string_view textId) {
    if (!name.empty()) return std::string{name};
    switch (idKind) {
        case TNameIdKind::Number: return Format("%s (%d)", defaultText, number);
        case TNameIdKind::Text: return Format("%s (%s)", defaultText, textId);
        case TNameIdKind::None: break;
    }
    return std::string{defaultText};
}

std::string StatusBitsToStr(PointStatusWord status, std::span<const StatusBitRecord> table) {
    if (table.empty()) table = ShmGetStatusBitsDef();
    std::string result;
    const StatusBitRecord* normal = nullptr;
    for (const StatusBitRecord& bit : table) {
        if (bit.bitNo == 0) continue;
        if (bit.bitMask.Empty()) {
            normal = &bit;
        } else if (status.HasAny(bit.bitMask)) {
            if (!result.empty()) result += ' ';
            result += bit.shortName.View();
        }
    }
    if (result.empty() && normal != nullptr) result = normal->shortName.View();
    return result;
}

void InitConditionRecord(ConditionRecord& record) {
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

void InitValuePair(std::int32_t (&pair)[2]) {
    pair[0] = 0;
    pair[1] = 0;
}

}  // namespace velmora
