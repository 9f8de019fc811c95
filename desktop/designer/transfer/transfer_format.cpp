#include "desktop/designer/transfer/transfer_format.h"

#include <chrono>

#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/system_info.h"
#include "platform/components/component_text.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"

namespace velmora {
namespace {

constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr char kLineBreak[] = "\r\n";

// 1899-12-30 is day 0 of a date-time, and 1970-01-01 day 25569.
constexpr double kUnixEpochDay = 25569;
constexpr double kSecondsPerDay = 86400;

double UtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochDay + std::chrono::duration<double>(since).count() / kSecondsPerDay;
}

std::string DateTimeText(double utcDateTime) {
    // Separators are ours, whatever the user's locale says.
    return FormatDateTime("dd/mm/yyyy hh:nn:ss", utcDateTime, GetFixedFormatSettings());
}

std::string_view UpToZero(std::string_view text) {
    const auto zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace

std::string MakeTransferHeader(std::string_view projectGuid, std::string_view serverName, std::string_view format,
                               int objectCount) {
    return MakeTransferHeaderAt(projectGuid, serverName, format, objectCount, UtcNow());
}

std::string MakeTransferHeaderAt(std::string_view projectGuid, std::string_view serverName, std::string_view format,
                                 int objectCount, double utcDateTime) {
    const std::pair<std::string_view, std::string> lines[] = {
        {"Label", std::string{kTransferLabel}},
        {"Generator", RunningProgram().filename().string()},
        {"Version", GetFileVersionString({}, "FileVersion")},
        {"DateTime", DateTimeText(utcDateTime)},
        {"ProjectGUID", std::string{projectGuid}},
        {"ServerName", std::string{serverName}},
        {"Format", std::string{format}},
        {"ObjectCount", std::to_string(objectCount)},
    };
    std::string header;
    for (const auto& [name, value] : lines) header.append(name).append("=").append(value).append(kLineBreak);
    return header.append(kLineBreak);
}

bool CopyObjectsToClipboard(std::string_view header, std::string_view format, std::span<TComponent* const> objects) {
    return SetClipboardTransferText(format, ComponentsToText(objects, header));
}

bool SetClipboardTransferText(std::string_view format, std::string_view text) {
    try {
        Clipboard().SetText(text, format);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SaveTextToFile(std::string_view text, const std::filesystem::path& fileName) {
    return ReplaceFile(fileName, text);
}

bool ClipboardHasFormat(std::string_view format) {
    try {
        return Clipboard().HasFormat(format);
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadClipboardText(std::string& text, std::size_t maxLength) {
    try {
        if (!Clipboard().HasText()) return false;
        text = Clipboard().Text();
        if (maxLength > 0 && text.size() > maxLength) text.resize(maxLength);
        return !text.empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool ClipboardHasObjects(std::string_view format) {
    std::string text;
    return ReadClipboardText(text, kTransferHeaderLimit) && IsTransferText(text, format);
}

bool PasteObjectsFromClipboard(std::vector<Owned<TComponent>>& objects, std::string& projectGuid,
                               std::vector<TUnresolvedReference>* unresolved) {
    std::string text;
    return ReadClipboardText(text) && ReadTransferText(text, objects, projectGuid, unresolved);
}

bool ParseTransferHeader(std::string_view text, TStringList& lines, std::size_t& bodyOffset) {
    lines.Clear();
    bodyOffset = std::string_view::npos;
    const std::string_view content = UpToZero(text);
    const auto end = content.find(kHeaderEnd);
    if (end == std::string_view::npos || end + 1 >= kTransferHeaderLimit) return false;
    lines.SetText(content.substr(0, end));
    bodyOffset = end + kHeaderEnd.size();
    return true;
}

bool GetTransferHeaderValue(const TStringList& lines, std::string_view name, std::string& value) {
    value.clear();
    for (const std::string& line : lines) {
        const auto equals = line.find('=');
        if (equals == std::string::npos || !EqualsNoCase(std::string_view{line}.substr(0, equals), name)) continue;
        value = line.substr(equals + 1);
        return true;
    }
    return false;
}

std::optional<int> GetTransferHeaderInt(const TStringList& lines, std::string_view name) {
    std::string value;
    if (!GetTransferHeaderValue(lines, name, value)) return std::nullopt;
    return TryStrToInt(value);
}

bool TransferHeaderValueIs(const TStringList& lines, std::string_view name, std::string_view expected) {
    std::string value;
    return GetTransferHeaderValue(lines, name, value) && EqualsNoCase(value, expected);
}

namespace {

// The header checks a reader makes before any object: the split, the label, a numeric count and a project line.
struct AcceptedHeader {
    TStringList lines;
    std::size_t body = 0;
    int count = 0;
    std::string projectGuid;
};

std::optional<AcceptedHeader> AcceptHeader(std::string_view text) {
    AcceptedHeader header;
    if (!ParseTransferHeader(text, header.lines, header.body) ||
        !TransferHeaderValueIs(header.lines, "Label", kTransferLabel)) {
        return std::nullopt;
    }
    const std::optional<int> count = GetTransferHeaderInt(header.lines, "ObjectCount");
    if (!count || !GetTransferHeaderValue(header.lines, "ProjectGUID", header.projectGuid)) return std::nullopt;
    header.count = *count;
    return header;
}

}  // namespace

bool IsTransferText(std::string_view text, std::string_view format) {
    const std::optional<AcceptedHeader> header = AcceptHeader(text);
    return header && TransferHeaderValueIs(header->lines, "Format", format);
}

bool ReadTransferText(std::string_view text, std::vector<Owned<TComponent>>& objects, std::string& projectGuid,
                      std::vector<TUnresolvedReference>* unresolved) {
    try {
        const std::optional<AcceptedHeader> header = AcceptHeader(text);
        if (!header) return true;
        projectGuid = header->projectGuid;
        const std::size_t before = objects.size();
        TextToComponents(UpToZero(text), header->body, header->count, objects, unresolved);
        return static_cast<int>(objects.size() - before) >= header->count;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace velmora
