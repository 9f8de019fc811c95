#include "tools/viewers/frame/selection.h"

namespace velmora {
namespace {

void AppendByName(const TableView& table, std::string_view wanted, bool exact, Selection& selection) {
    for (int number = 0; number < table.Capacity(); ++number) {
        const std::string_view name = table.NameOf(number);
        const bool matches = exact ? name == wanted : name.find(wanted) != std::string_view::npos;
        if (matches && table.InUse(number)) selection.push_back(number);
    }
}

std::optional<int> FindByNumber(const TableView& table, std::string_view argument, bool byId) {
    const std::optional<int> number = ParseDecimal(argument);
    if (!number) return std::nullopt;
    if (byId) return table.FindId(*number);
    return *number >= 0 && *number < table.Capacity() ? number : std::nullopt;
}

int Found(std::optional<int> number, std::string_view argument, const TableTexts& texts) {
    if (!number) Quit(RuntimeFormat{texts.notFound}, argument);
    return *number;
}

}  // namespace

TableView TableView::WithRecordZero() const {
    TableView view = *this;
    view.usesRecordZero_ = true;
    return view;
}

std::optional<int> TableView::FindId(std::int32_t id) const {
    for (int number = 0; number < Capacity(); ++number) {
        if (Key(number).id == id && InUse(number)) return number;
    }
    return std::nullopt;
}

Selection SelectRecords(const TableView& table, const ViewerOptions& options, const TableTexts& texts) {
    Selection selection;
    for (const std::string& argument : options.records) {
        const std::size_t before = selection.size();
        if (table.HasNames()) AppendByName(table, argument, options.exactNames, selection);
        if (selection.size() > before) continue;
        selection.push_back(Found(FindByNumber(table, argument, options.byId), argument, texts));
    }
    return selection;
}

Selection SelectByValue(const TableView& table, const ViewerOptions& options, const TableTexts& texts) {
    Selection selection;
    for (const std::string& argument : options.records) {
        const std::optional<std::uint32_t> value = ParseWord(argument);
        const std::optional<int> number = value ? table.FindId(static_cast<std::int32_t>(*value)) : std::nullopt;
        selection.push_back(Found(number, argument, texts));
    }
    return selection;
}

Selection ListedOrInUse(Selection listed, const TableView& table) {
    if (!listed.empty()) return listed;
    for (int number = 0; number < table.Capacity(); ++number) {
        if (table.InUse(number)) listed.push_back(number);
    }
    return listed;
}

void PrintBlocks(const Selection& records, const TableTexts& texts, const std::function<void(int number)>& print) {
    for (const int number : records) {
        if (!PrintSeparator()) return;
        print(number);
    }
    PrintCount(records.size(), texts);
}

void PrintCount(std::size_t count, const TableTexts& texts) {
    if (count == 0) {
        Print(RuntimeFormat{texts.none});
        return;
    }
    PrintSeparator();
    Print(RuntimeFormat{texts.found}, count);
}

}  // namespace velmora
