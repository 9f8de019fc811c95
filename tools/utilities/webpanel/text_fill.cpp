#include "tools/utilities/webpanel/text_fill.h"

#include <array>

namespace velmora::webpanel {
namespace {

constexpr std::size_t kMaxValue = 127;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSidEnd(char c) {
    return c == ' ' || c == ';' || c == '\r' || c == '&';
}

// Writes asterisks over what follows `key` up to the end of its value.
void Hide(std::string& text, std::string_view key, bool (*isEnd)(char)) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        for (std::size_t i = at + key.size(); i < text.size() && !isEnd(text[i]); ++i) text[i] = '*';
    }
}

// The choice lists: the option that names the list's value in the page data becomes the selected one.
std::string MarkChoices(std::string page, std::string_view pageData) {
    constexpr std::string_view kSelect = "<select name=\"";
    std::size_t at = page.find(kSelect);
    while (at != std::string::npos) {
        const std::size_t nameStart = at + kSelect.size();
        const std::size_t nameEnd = page.find("\">", nameStart);
        const std::size_t end = page.find("</select>", at);
        if (nameEnd == std::string::npos || end == std::string::npos) break;
        const std::string choice = HtmlEscape(FieldOf(pageData, page.substr(nameStart, nameEnd - nameStart)));
        std::string block = page.substr(at, end - at);
        const std::string text = ">" + choice + "</option>";
        const std::string value = "value=\"" + choice + "\"";
        const bool valueForm = block.find(value) != std::string::npos;
        const bool textForm = !valueForm && block.find(text) != std::string::npos;
        if (valueForm || textForm) {
            constexpr std::string_view kSelected = "<option selected=\"selected\"";
            if (const std::size_t old = block.find(kSelected); old != std::string::npos) {
                block.replace(old, kSelected.size(), "<option");
            }
            const std::string plain =
                valueForm ? "<option value=\"" + choice + "\">" : "<option>" + choice + "</option>";
            const std::string marked = valueForm ? "<option selected=\"selected\" value=\"" + choice + "\">"
                                                 : "<option selected=\"selected\">" + choice + "</option>";
            if (const std::size_t option = block.find(plain); option != std::string::npos) {
                block.replace(option, plain.size(), marked);
            }
            page.replace(at, end - at, block);
        }
        at = page.find(kSelect, at + block.size());
    }
    return page;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string UrlDecode(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c != '%') {
            decoded += c;
        } else if (i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            decoded += static_cast<char>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
            i += 2;
        }
        // a "%" in the last two places is dropped
    }
    return decoded;
}

std::string ExtractSid(std::string_view text) {
    constexpr std::string_view kKey = "sid=";
    if (text.size() < 5) return {};
    const std::size_t at = text.find(kKey);
    if (at == std::string_view::npos) return {};
    const std::size_t most = std::min<std::size_t>(text.size(), 63) - kKey.size();
    std::string sid;
    for (std::size_t i = at + kKey.size(); i < text.size() && sid.size() < most && !IsSidEnd(text[i]); ++i) {
        sid += text[i];
    }
    return sid;
}

std::string HideSecrets(std::string_view text) {
    std::string hidden{text};
    const auto fieldEnd = [](char c) { return c == '&' || c == '\r' || c == '\n'; };
    Hide(hidden, "sid=", [](char c) { return IsSidEnd(c) || c == '\n'; });
    for (const std::string_view key : {"szPassword=", "szOldPasswd=", "szNewPasswd1=", "szNewPasswd2="}) {
        Hide(hidden, key, fieldEnd);
    }
    return hidden;
}

std::string FieldOf(std::string_view lines, std::string_view name, std::size_t maxLength) {
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string_view::npos) end = lines.size();
        std::string_view line = lines.substr(at, end - at);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && line.substr(0, equals) == name) {
            return std::string{line.substr(equals + 1, maxLength)};
        }
        at = end + 1;
    }
    return {};
}

bool LeavesRoot(std::string_view path) {
    if (path.starts_with('/') || path.starts_with('\\') || path.find(':') != std::string_view::npos) return true;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

std::string FillTemplate(std::string_view page, std::string_view pageData, const PageValues& values) {
    std::string out;
    out.reserve(page.size() + pageData.size() + 1024);
    bool platformDone = false;
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find('%', at);
        if (open == std::string_view::npos) break;
        out.append(page.substr(at, open - at));
        const std::size_t close = page.find('%', open + 1);
        if (close == std::string_view::npos) {
            at = open;
            break;
        }
        const std::string_view name = page.substr(open + 1, close - open - 1);
        if (const std::size_t stop = name.find_first_of(" \r\n"); stop != std::string_view::npos) {
            // not a placeholder: the scan goes on after the breaking character
            out.append(page.substr(open, stop + 2));
            at = open + stop + 2;
            continue;
        }
        if (name == "szSid") {
            out += HtmlEscape(values.sid);
        } else if (name == "szSidPrefix") {
            out += values.sidPrefix;
        } else if (name == "szVelPlatform" && !platformDone) {
            platformDone = true;
            out += HtmlEscape(values.platform.substr(0, kMaxValue));
        } else {
            out += HtmlEscape(FieldOf(pageData, name, kMaxValue));
        }
        at = close + 1;
    }
    if (at < page.size()) out.append(page.substr(at));
    return MarkChoices(std::move(out), pageData);
}

std::string FillOnly(std::string_view page, std::initializer_list<Fill> fills) {
    std::string out;
    out.reserve(page.size() + 1024);
    std::array<bool, 8> used{};
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find('%', at);
        if (open == std::string_view::npos) break;
        out.append(page.substr(at, open - at));
        bool filled = false;
        std::size_t index = 0;
        for (const Fill& fill : fills) {
            const bool allowed = !fill.firstOnly || index >= used.size() || !used[index];
            if (allowed && page.substr(open).starts_with(fill.name)) {
                out += fill.value;
                if (index < used.size()) used[index] = true;
                at = open + fill.name.size();
                filled = true;
                break;
            }
            ++index;
        }
        if (!filled) {
            out += '%';
            at = open + 1;
        }
    }
    if (at < page.size()) out.append(page.substr(at));
    return out;
}

}  // namespace velmora::webpanel
