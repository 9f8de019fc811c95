#include "server/projecthub/connection/database_name.h"

#include <algorithm>
#include <optional>

#include "platform/base/file_names.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/remote/net/hosts.h"
#include "server/projecthub/setup/settings.h"

namespace velmora {
namespace {

constexpr char kLoopback[] = "127.0.0.1";

std::string WithoutPort(const std::string& server) {
    return server.substr(0, server.find('/'));
}

std::string WithConfiguredPort(const std::string& server, std::string_view driverName) {
    const std::string host = WithoutPort(server);
    const std::string named = host == server ? "" : server.substr(host.size() + 1);
    const std::string port = LoadHubIni().ReadString(driverName, "Port", named);
    return port.empty() ? host : host + '/' + port;
}

// Looks no name up, since it runs under the locks of the list and the pool.
std::optional<std::filesystem::path> CanonicalLocalFile(std::string_view databaseName) {
    const std::string host = WithoutPort(ExtractComputerNameDef(databaseName, kLoopback));
    const std::optional<IpAddress> address = IpAddress::Parse(host);
    if (address ? !IsOwnAddress(*address) : !IsLocalHostName(host)) return std::nullopt;

    std::error_code error;
    const auto file = weakly_canonical(absolute(DatabaseFile(databaseName), error), error);
    return error ? std::nullopt : std::optional{file};
}

}  // namespace

std::string NormalizeDatabaseName(std::string_view driverName, std::string_view databaseName) {
    auto [server, path] = SplitComputerPath(databaseName);
    if (server.empty() && !ContainsText(driverName, "Embedded")) server = kLoopback;
    if (!server.empty() && ContainsText(driverName, "Firebird")) server = WithConfiguredPort(server, driverName);
    return server.empty() ? path : server + ':' + path;
}

bool IsLocalDatabase(std::string_view databaseName) {
    return IsLocalAddress(WithoutPort(ExtractComputerNameDef(databaseName, kLoopback)));
}

std::filesystem::path DatabaseFile(std::string_view databaseName) {
    return ToUtf8(ExtractLocalPath(databaseName));
}

bool SameDatabase(std::string_view left, std::string_view right) {
    const auto leftFile = CanonicalLocalFile(left);
    const auto rightFile = CanonicalLocalFile(right);
    return leftFile || rightFile ? leftFile == rightFile : EqualsNoCase(left, right);
}

bool DatabaseExists(std::string_view databaseName) {
    std::error_code ignored;
    return !IsLocalDatabase(databaseName) || std::filesystem::exists(DatabaseFile(databaseName), ignored);
}

bool LiesInOneOf(const std::vector<std::filesystem::path>& folders, std::string_view databaseName) {
    if (!IsLocalDatabase(databaseName)) return false;
    const std::optional<std::filesystem::path> file = CanonicalLocalFile(databaseName);
    return file && std::ranges::any_of(folders, [&](const std::filesystem::path& folder) {
               std::error_code error;
               const std::filesystem::path inside = file->lexically_relative(weakly_canonical(folder, error));
               return !error && !inside.empty() && *inside.begin() != ".." && inside != ".";
           });
}

}  // namespace velmora
