// The whole of a viewer that selects records of one table and prints them: options, attachment, selection, blocks.
#pragma once

#include "tools/viewers/frame/selection.h"

namespace velmora {

using SelectFunction = Selection (*)(const TableView& table, const ViewerOptions& options, const TableTexts& texts);

template <class Record>
struct TableViewerSpec {
    const ToolHelp& help;
    const TableTexts& texts;
    std::span<Record> TablePointers::*table;
    TableView (*view)(std::span<Record> records);
    void (*print)(int number, const Record& record, const Style& style);
    SelectFunction select = SelectRecords;
};

template <class Record>
int ViewTable(Words words, const TableViewerSpec<Record>& spec) {
    const ViewerOptions options = ReadViewerOptions(words, spec.help);
    const Viewer viewer{options};
    const std::span<Record> records = viewer.shm.*spec.table;
    viewer.RequireArea(!records.empty(), spec.texts.missing);
    const TableView table = spec.view(records);
    const Selection shown = ListedOrInUse(spec.select(table, options, spec.texts), table);
    PrintBlocks(shown, spec.texts, [&](int number) { spec.print(number, records[number], viewer.style); });
    return EXIT_SUCCESS;
}

}  // namespace velmora
