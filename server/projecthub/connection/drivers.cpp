#include "server/projecthub/connection/drivers.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "server/accounts/accounts.h"
#include "server/projecthub/connection/database_name.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {
namespace {

struct DriverLink {
    std::string_view name;
    std::string_view driver;
};

constexpr DriverLink kExtensions[] = {
    {"fdb", "Firebird Embedded"}, {"fdb", "Firebird"}, {"ib", "InterBase"}, {"gdb", "InterBase"}};
constexpr DriverLink kAliases[] = {{"InterBase/Firebird", "Firebird"}, {"Yaffil", "Firebird"}};

constexpr std::string_view kAllFilesFilter = "Все файлы (*.*)|*.*"_cp;

// Of every driver when the name is empty.
std::string FilePatterns(std::string_view driverName) {
    std::string patterns;
    for (const auto& [extension, driver] : kExtensions) {
        if (!driverName.empty() && driver != driverName) continue;
        patterns += Format("%s*.%s", patterns.empty() ? "" : ";", extension);
    }
    return patterns;
}

std::string FilterOfOne(std::string_view driverName) {
    const std::string patterns = FilePatterns(driverName);
    return patterns.empty() ? std::string{kAllFilesFilter}
                            : Format("Базы данных %s (%s)|%1:s"_cp, driverName, patterns);
}

}  // namespace

std::string DriverList() {
    TStringList list;
    for (const std::string_view name : kDriverNames) list.Add(Format("%s=", name));
    return list.CommaText();
}

std::string DriverFilter(std::string_view driverName) {
    if (!driverName.empty()) return FilterOfOne(driverName);
    std::string filter;
    for (const std::string_view name : kDriverNames) filter += FilterOfOne(name) + '|';
    return filter + Format("Все базы данных (%s)|%0:s|%s"_cp, FilePatterns(""), kAllFilesFilter);
}

std::string CompatibleDriver(std::string_view driverName) {
    const auto alias = std::ranges::find(kAliases, driverName, &DriverLink::name);
    return std::string{alias == std::end(kAliases) ? driverName : alias->driver};
}

bool IsKnownDriver(std::string_view driverName) {
    return std::ranges::find(kDriverNames, CompatibleDriver(driverName)) != std::end(kDriverNames);
}

bool AreDriversCompatible(std::string_view first, std::string_view second) {
    return IsKnownDriver(first) && IsKnownDriver(second);
}

ConnectionOptions DriverOptions(std::string_view driverName, std::string_view databaseName, std::string_view params) {
    TStringList given;
    given.SetCommaText(params);
    const TMemIniFile ini = LoadHubIni();
    const auto resolve = [&](std::string_view param, std::string_view key, std::string_view fallback) {
        const std::string value = given.Value(param);
        return value.empty() ? ini.ReadString(driverName, key, fallback) : value;
    };
    return {.database = NormalizeDatabaseName(driverName, databaseName),
            .userName = resolve("user_name", "UserName", kDefaultDatabaseUser),
            .password = resolve("password", "Password", ReadAccountPasswords().database),
            .charSet = resolve("lc_ctype", "CharSet", kDefaultDatabaseCharSet)};
}

std::string DefaultDriverParams(std::string_view driverName) {
    const ConnectionOptions options = DriverOptions(driverName, "", "");
    return TStringList{"user_name=" + options.userName, "lc_ctype=" + options.charSet}.CommaText();
}

}  // namespace velmora
