// The tokens of the SMS tasks' message texts: M marker, V value, W write, D date, P password and Q query.
#include <algorithm>
#include <cstring>

#include "core/format/formats.h"
#include "core/text/numbers.h"
#include "core/text/printf.h"
#include "drivers/field/sms/sms.h"

namespace velmora {
namespace {

constexpr std::size_t kQuotedRoom = 70;
constexpr std::size_t kLongestText = 160;
constexpr std::size_t kLongestWideText = 70;
constexpr std::string_view kDatePicture = "dd/mm/yyyy hh:mm:ss.zzz";
constexpr std::string_view kShortDatePicture = "dd/mm/yyyy";

bool IsWide(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

FmtLocaleInfo DateSettings() {
    FmtLocaleInfo settings = FmtGetLocaleInfo();
    settings.dateSeparator = '.';
    settings.timeSeparator = ':';
    settings.shortDatePicture = kShortDatePicture;
    return settings;
}

std::string Quoted(std::string_view text) {
    const bool needed = text.find_first_of(" :\"") != std::string_view::npos;
    std::string result;
    if (needed) result += '"';
    for (const char character : text) {
        result += character;
        if (character == '"') result += '"';
    }
    if (needed) result += '"';
    return result;
}

std::string Dequoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
    }
    return result;
}

// Writes the text with its NUL, cut to the buffer, and gives its length or -1 when it was cut.
int Put(std::span<char> out, std::string_view text) {
    if (out.empty()) return -1;
    const std::size_t length = std::min(text.size(), out.size() - 1);
    text.copy(out.data(), length);
    out[length] = '\0';
    return length == text.size() ? static_cast<int>(length) : -1;
}

// The first `count` fields of the token, split at colons outside quotes; fewer when it has fewer.
std::vector<std::string_view> Fields(std::string_view token, std::size_t count) {
    std::vector<std::string_view> fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= token.size() && fields.size() < count; ++i) {
        if (i < token.size() && token[i] == '"') quoted = !quoted;
        if (i == token.size() || (token[i] == ':' && !quoted)) {
            fields.push_back(token.substr(start, i - start));
            start = i + 1;
        }
    }
    return fields;
}

std::optional<std::vector<std::string_view>> Token(std::string_view token, char letter, std::size_t count) {
    std::vector<std::string_view> fields = Fields(token, count);
    if (fields.size() < count || fields[0] != std::string_view{&letter, 1}) return std::nullopt;
    return fields;
}

std::optional<int> Integer(std::string_view field) {
    const std::optional<std::int64_t> value = ParseCInteger(field);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

int ScanNumbered(std::string_view token, char letter, int& parameter, double& value) {
    const auto fields = Token(token, letter, 3);
    if (!fields) return -1;
    const std::optional<int> number = Integer((*fields)[1]);
    const std::optional<double> read = ParseCFloat((*fields)[2]);
    if (!number || !read) return -1;
    parameter = *number;
    value = *read;
    return *number;
}

int ScanSingle(std::string_view token, char letter, int& number) {
    const auto fields = Token(token, letter, 2);
    if (!fields) return -1;
    const std::optional<int> read = Integer((*fields)[1]);
    if (!read) return -1;
    number = *read;
    return *read;
}

}  // namespace

int SmsQuoteParam(std::span<char> out, std::string_view text) {
    const std::string quoted = Quoted(text);
    if (out.size() < 2 || quoted.size() > out.size() - 2) return -1;
    return Put(out, quoted);
}

int SmsDequoteParam(std::span<char> out, std::string_view text) {
    return Put(out, Dequoted(text));
}

int SmsPrintMarker(std::span<char> out, int version) {
    return Put(out, StrPrintf("%c:%d", 'M', version));
}

int SmsPrintValue(std::span<char> out, int parameter, double value) {
    return Put(out, StrPrintf("%c:%d:%g", 'V', parameter, value));
}

int SmsPrintWrite(std::span<char> out, int parameter, double value) {
    return Put(out, StrPrintf("%c:%d:%g", 'W', parameter, value));
}

int SmsPrintDate(std::span<char> out, int step, double dateTime) {
    const std::string date = FmtDateTimeToStrEx(kDatePicture, dateTime, DateSettings());
    return Put(out, StrPrintf("%c:%d:%s", 'D', step, Quoted(date.substr(0, kQuotedRoom - 3))));
}

int SmsPrintPassword(std::span<char> out, std::string_view password) {
    if (password.empty()) return Put(out, {});
    // A password too long to quote in the room of a token is refused rather than cut.
    const std::string quoted = Quoted(password);
    if (quoted.size() > kQuotedRoom - 1) {
        Put(out, {});
        return -1;
    }
    return Put(out, StrPrintf("%c:%s", 'P', quoted));
}

int SmsPrintQuery(std::span<char> out, int number) {
    return Put(out, StrPrintf("%c:%d", 'Q', number));
}

int SmsCatMessage(std::span<char> message, std::string_view token) {
    if (token.empty()) return 0;
    const std::size_t length = strnlen(message.data(), message.size());
    const std::string_view text{message.data(), length};
    const std::size_t most = IsWide(text) || IsWide(token) ? kLongestWideText : kLongestText;
    const std::size_t limit = std::min(message.size(), most);
    const std::size_t added = token.size() + (length > 0 ? 1 : 0);
    if (length + added >= limit) return -1;
    if (length > 0) message[length] = ' ';
    token.copy(message.data() + length + (length > 0 ? 1 : 0), token.size());
    message[length + added] = '\0';
    return static_cast<int>(added);
}

std::optional<std::string_view> SmsScanMessage(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return std::nullopt;
    }
    rest.remove_prefix(start);
    bool quoted = false;
    std::size_t end = 0;
    for (; end < rest.size() && (quoted || rest[end] != ' '); ++end) {
        if (rest[end] == '"') quoted = !quoted;
    }
    const std::string_view token = rest.substr(0, end);
    rest = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
    return token;
}

int SmsScanMarker(std::string_view token, int& version) {
    return ScanSingle(token, 'M', version);
}

int SmsScanValue(std::string_view token, int& parameter, double& value) {
    return ScanNumbered(token, 'V', parameter, value);
}

int SmsScanWrite(std::string_view token, int& parameter, double& value) {
    return ScanNumbered(token, 'W', parameter, value);
}

int SmsScanDate(std::string_view token, int& step, double& dateTime) {
    const auto fields = Token(token, 'D', 3);
    if (!fields) return -1;
    const std::optional<int> number = Integer((*fields)[1]);
    int error = 0;
    const double read = DtStrToDateTimeEx(Dequoted((*fields)[2]), &error, DateSettings());
    if (!number || error != 0) return -1;
    step = *number;
    dateTime = read;
    return *number;
}

int SmsScanQuery(std::string_view token, int& number) {
    return ScanSingle(token, 'Q', number);
}

int SmsScanPassword(std::string_view token, std::string& password) {
    const auto fields = Token(token, 'P', 2);
    if (!fields) return -1;
    password = Dequoted((*fields)[1]);
    return 0;
}

std::string SmsHidePassword(std::string_view text) {
    std::string shown;
    std::size_t copied = 0;
    std::string_view rest = text;
    while (const std::optional<std::string_view> token = SmsScanMessage(rest)) {
        if (!token->starts_with("P:")) continue;
        const auto start = static_cast<std::size_t>(token->data() - text.data());
        shown.append(text.substr(copied, start - copied)).append("P:***");
        copied = start + token->size();
    }
    return shown.append(text.substr(copied));
}

}  // namespace velmora
