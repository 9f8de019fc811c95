// The desktop programs' layer over the runtime core library: results as strings, a log call that formats only what
// it will print, and the rules by which the desktop shows values and status words. No Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/digest/digests.h"
#include "core/install/folders.h"
#include "core/log/log.h"
#include "core/records/display.h"
#include "core/records/event.h"
#include "desktop/common/runtime_names/type_conversion.h"
#include "platform/base/format.h"

namespace velmora {

std::uint32_t Crc32Str(std::string_view text);
std::string MD5Str(std::string_view text);  // 32 lower-case digits
std::string MD5DigestToStr(const Md5Digest& digest);
std::string SHA1DigestToStr(const Sha1Digest& digest);  // 40 upper-case digits
// The stored form of a new salted password record.
std::string NewPasswdStr(std::string_view password);

// Nothing reaches the log, and nothing is formatted, when the level is above the current one. 0 then.
int LogPrintStr(int level, std::string_view text);
template <class... Args>
int LogPrintFmt(int level, std::string_view format, const Args&... args) {
    if (level > LogGetLevel()) return 0;
    return LogPrintStr(level, Format(format, args...));
}

// CP1251, without a trailing separator.
std::string VelGetSpecialDirStr(SpecialDir kind);

// Positive when b is the higher version, negative when a is; the parts are compared as numbers.
int CompareVersionsStr(std::string_view a, std::string_view b);

enum class TNameIdKind { None = 0, Number = 1, Text = 2 };
// The name, or for an unnamed object the default text with its number or text id in parentheses.
std::string GetNameOrId(std::string_view name, std::string_view defaultText, TNameIdKind idKind, int number,
                        std::string_view textId);

// The short names of the bits set, in table order and separated by blanks; for a status without any, the name of the
// normal state. An empty table stands for the built-in one.
std::string StatusBitsToStr(PointStatusWord status, std::span<const StatusBitRecord> table = {});

// Clear the workbench's global records.
void InitConditionRecord(ConditionRecord& record);
void InitValuePair(std::int32_t (&pair)[2]);

}  // namespace velmora
