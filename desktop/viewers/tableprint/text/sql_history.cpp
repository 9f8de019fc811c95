#include "desktop/viewers/tableprint/text/sql_history.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/base/string_list.h"
#include "platform/os/settings_store.h"

namespace velmora {
namespace {

constexpr std::string_view kLineBreaks = "\r\n";

std::optional<std::size_t> IndexOf(const std::vector<std::string>& entries, std::string_view entry) {
    const auto found = std::ranges::find(entries, entry);
    if (found == entries.end()) return std::nullopt;
    return static_cast<std::size_t>(found - entries.begin());
}

}  // namespace

std::string StatementToCommaText(std::string_view text) {
    TStringList lines;
    lines.SetText(text);
    return lines.CommaText();
}

std::string CommaTextToStatement(std::string_view commaText) {
    TStringList lines;
    lines.SetCommaText(commaText);
    std::string text = lines.Text();
    if (text.ends_with(kLineBreaks)) text.resize(text.size() - kLineBreaks.size());
    return text;
}

std::string StatementOnOneLine(std::string_view commaText) {
    std::string line;
    bool inBreak = false;
    for (const char c : CommaTextToStatement(commaText)) {
        const bool lineBreak = kLineBreaks.find(c) != std::string_view::npos;
        if (!lineBreak) line += c;
        if (lineBreak && !inBreak) line += ' ';
        inBreak = lineBreak;
    }
    return line;
}

void SqlHistory::Append(std::string commaText) {
    entries_.push_back(std::move(commaText));
    position_ = entries_.size();
}

void SqlHistory::Executed(const std::string& commaText) {
    if (const std::optional<std::size_t> earlier = IndexOf(entries_, commaText)) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*earlier));
    }
    if (position_ < entries_.size() && entries_[position_] == commaText) return;
    if (entries_.size() >= kLimit) entries_.erase(entries_.begin());
    entries_.push_back(commaText);
    position_ = entries_.size() - 1;
}

std::string SqlHistory::Prior() {
    if (!CanPrior()) return {};
    return entries_[--position_];
}

std::string SqlHistory::Next() {
    if (!CanNext()) return {};
    if (++position_ == entries_.size()) return {};
    return entries_[position_];
}

std::optional<std::string> SqlHistory::Replace(std::vector<std::string> entries, std::optional<std::size_t> selected,
                                               const std::string& editorCommaText) {
    entries_ = std::move(entries);
    if (selected && *selected < entries_.size()) {
        position_ = *selected;
        return entries_[position_];
    }
    if (const std::optional<std::size_t> shown = IndexOf(entries_, editorCommaText)) {
        position_ = *shown;
        return std::nullopt;
    }
    // The editor shows a new statement, which the position marks as such.
    position_ = entries_.size();
    return std::string{};
}

std::vector<std::string> ReadNumberedTexts(const SettingsKey& key) {
    std::map<std::size_t, std::string> numbered;
    for (const std::string& name : key.ValueNames()) {
        std::size_t number = 0;
        const auto [stop, error] = std::from_chars(name.data(), name.data() + name.size(), number);
        if (error != std::errc{} || stop != name.data() + name.size()) continue;
        if (const std::optional<std::string> text = key.ReadText(name)) numbered.emplace(number, *text);
    }
    std::vector<std::string> texts;
    for (auto& [number, text] : numbered) texts.push_back(std::move(text));
    return texts;
}

void WriteNumberedTexts(const SettingsKey& key, const std::vector<std::string>& texts) noexcept {
    try {
        key.Remove();
        for (std::size_t i = 0; i < texts.size(); ++i) key.Write(std::to_string(i), texts[i]);
    } catch (const std::exception&) {
        // The history of this run is lost; the program ends all the same.
    }
}

}  // namespace velmora
