// tableprint's memory of what was typed: the statements executed, each kept as the comma text of the editor's lines,
// with a position that the previous and next commands move; and the lists of statements and databases as numbered
// values of the settings store. No Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class SettingsKey;

inline constexpr std::string_view kTablePrintSettingsKey = "Software\\Quendal\\TablePrint";
inline constexpr std::string_view kSqlHistoryKey = "SqlHistory";
inline constexpr std::string_view kDatabaseHistoryKey = "DatabaseHistory";

// The editor's text (lines end in CR LF) as one history entry, and back.
std::string StatementToCommaText(std::string_view text);
std::string CommaTextToStatement(std::string_view commaText);
// The statement on one line: every run of line breaks is one blank.
std::string StatementOnOneLine(std::string_view commaText);

class SqlHistory {
public:
    static constexpr std::size_t kLimit = 128;

    const std::vector<std::string>& Entries() const { return entries_; }
    // Equal to the number of entries while the editor shows a new statement.
    std::size_t Position() const { return position_; }

    // Adds a stored entry; the position follows to the end.
    void Append(std::string commaText);
    // An executed statement: it moves to the end, once, and becomes the position; the oldest gives way to the 129th.
    void Executed(const std::string& commaText);

    bool CanPrior() const { return position_ > 0; }
    bool CanNext() const { return position_ < entries_.size(); }
    // The entry that the editor now shows; Next gives an empty text past the last one.
    std::string Prior();
    std::string Next();

    // After the history dialog: its list, and the editor's new text, if it changes. `selected` is an index of it.
    std::optional<std::string> Replace(std::vector<std::string> entries, std::optional<std::size_t> selected,
                                       const std::string& editorCommaText);

private:
    std::vector<std::string> entries_;
    std::size_t position_ = 0;
};

// The texts of the values named "0", "1", ... in the order of their numbers; none when the key is missing.
std::vector<std::string> ReadNumberedTexts(const SettingsKey& key);
// Replaces the key's values; failures are not reported, since nothing can be done about them at exit.
void WriteNumberedTexts(const SettingsKey& key, const std::vector<std::string>& texts) noexcept;

}  // namespace velmora
