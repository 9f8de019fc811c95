#include "platform/base/file_names.h"

#include <fcntl.h>

#include <cstdlib>

#include "platform/base/strings.h"
#include "platform/os/descriptor.h"
#include "platform/os/last_error.h"

namespace velmora {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::string_view kForbidden = R"(\/[]:|<>+=;,?*")";
constexpr std::string_view kSeparators = "\\/";
constexpr std::string_view kNetworkPrefix = "\\\\";
constexpr std::string_view kEllipsis = "...";
constexpr std::string_view kTempExtension = ".tmp";

// The position of the extension's dot, or the path's length.
std::size_t ExtensionStart(std::string_view path) {
    const std::size_t last = path.find_last_of("./");
    return last != kNone && path[last] == '.' ? last : path.size();
}

// The length of what ShortenPath never drops: "\\server\", or the "/" of an absolute path.
std::size_t HeadLength(std::string_view path) {
    if (!path.starts_with(kNetworkPrefix)) return path.starts_with('/') ? 1 : 0;
    const std::size_t afterServer = path.find_first_of(kSeparators, kNetworkPrefix.size());
    return afterServer == kNone ? path.size() : afterServer + 1;
}

ComputerPath SplitAt(std::string_view text, std::size_t separator) {
    return {std::string{text.substr(0, separator)}, separator == kNone ? "" : std::string{text.substr(separator + 1)}};
}

bool Succeeded(const std::error_code& error) {
    if (error) SetErrorFromErrno(error.value());
    return !error;
}

}  // namespace

bool IsValidFileName(std::string_view name) {
    return !Trim(name).empty() && name.find_first_of(kForbidden) == kNone;
}

std::string MakeValidFileName(std::string_view name, char replacement) {
    std::string valid = CollapseChar(ReplaceChars(name, kForbidden, replacement), ' ');
    valid = ReplaceChar(valid, ' ', replacement);
    valid = ReplaceChars(valid, "№"_cp, '#');
    return ReplaceChars(valid, "—"_cp, '-');
}

std::string ShortenPath(std::string_view path, int maxLength) {
    const std::size_t lastSeparator = path.find_last_of(kSeparators);
    const std::size_t head = HeadLength(path);
    if (std::ssize(path) <= maxLength || lastSeparator == kNone || lastSeparator < head) return std::string{path};

    const std::string marker = std::string{kEllipsis} + path[lastSeparator];
    const std::string_view name = path.substr(lastSeparator + 1);
    std::string_view folders = path.substr(0, lastSeparator + 1);
    while (folders.size() > head && std::ssize(folders) + std::ssize(name) + std::ssize(marker) > maxLength) {
        folders.remove_suffix(1);
        folders = folders.substr(0, folders.find_last_of(kSeparators) + 1);
    }
    return (folders.empty() ? "" : std::string{folders} + marker).append(name);
}

std::string ExtractFileNameEx(std::string_view path, bool keepExtension) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return std::string{keepExtension ? name : name.substr(0, ExtensionStart(name))};
}

std::string ExtractFileExtEx(std::string_view path, bool withDot) {
    const std::string_view extension = path.substr(ExtensionStart(path));
    return std::string{withDot || extension.empty() ? extension : extension.substr(1)};
}

std::string ExtractParentPath(std::string_view path) {
    return std::string{path.substr(0, path.rfind('/') + 1)};
}

std::string GetBackupFileName(std::string_view path) {
    return std::string{path.substr(0, ExtensionStart(path))} + ".~" + ExtractFileExtEx(path, false);
}

bool IsLocalDrivePath(std::string_view text) {
    if (text.empty() || text.starts_with('/')) return true;
    const std::string_view rest = text.substr(1);
    return IsAsciiLetter(text.front()) && (rest.empty() || rest == ":" || rest.starts_with(":\\"));
}

ComputerPath SplitComputerPath(std::string_view text) {
    text = Trim(text);
    if (text.starts_with(kNetworkPrefix)) {
        text.remove_prefix(kNetworkPrefix.size());
        return SplitAt(text, text.find('\\'));
    }
    if (IsLocalDrivePath(text) || text.find(':') == kNone) return {"", std::string{text}};
    return SplitAt(text, text.find(':'));
}

std::string ExtractComputerNameDef(std::string_view text, std::string_view fallback) {
    const std::string computer = SplitComputerPath(text).computer;
    return computer.empty() ? std::string{fallback} : computer;
}

std::string ExtractLocalPath(std::string_view text) {
    return SplitComputerPath(text).path;
}

void SplitCommandLine(std::string_view line, std::string& program, std::string& parameters) {
    std::string_view rest = Trim(line);
    const bool quoted = rest.starts_with('"');
    if (quoted) rest.remove_prefix(1);
    const std::size_t end = rest.find(quoted ? '"' : ' ');
    if (end == kNone) {
        program = Trim(line).empty() ? "" : line;
        parameters.clear();
    } else {
        program = Trim(rest.substr(0, end));
        parameters = Trim(rest.substr(end + 1));
    }
}

bool ForceDirectoriesEx(const std::filesystem::path& folder) {
    if (folder.empty()) {
        SetSystemError(kErrorInvalidName);
        return false;
    }
    std::error_code error;
    if (std::filesystem::is_directory(folder, error) || error == std::errc::permission_denied) return true;
    std::filesystem::create_directories(folder, error);
    return Succeeded(error);
}

std::int64_t GetFileSize64(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return Succeeded(error) ? static_cast<std::int64_t>(size) : 0;
}

bool RenameToBackup(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::exists(file, error)) std::filesystem::rename(file, GetBackupFileName(file.native()), error);
    return Succeeded(error);
}

std::filesystem::path CreateTempFileName(const std::filesystem::path& folder, std::string_view prefix) {
    std::string name = (folder / (ToUtf8(prefix) + "XXXXXX").append(kTempExtension)).native();
    const Descriptor file{mkostemps(name.data(), static_cast<int>(kTempExtension.size()), O_CLOEXEC)};
    if (file) return name;
    SetErrorFromErrno();
    return {};
}

}  // namespace velmora
