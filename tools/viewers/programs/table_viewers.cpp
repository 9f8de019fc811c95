// nodeview, userview, statusview, severityview, archiveview and aggrview: one table each, printed as blocks.
#include "tools/viewers/frame/table_viewer.h"
#include "tools/viewers/printers/devices.h"
#include "tools/viewers/printers/project_tables.h"

namespace velmora {
namespace {

constexpr ToolHelp kNodeHelp{
    .letters = "A:mDNC",
    .title = "Velmora-4 Runtime nodes viewer.",
    .usage =
        "Usage: nodeview [-A number] [-m] [-D] [-N] [-C] [node1 node2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -m         Math nodes names inexactly.\n"
        "  -D         Select nodes using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  node       Node number or node name to operate on.\n",
};

constexpr ToolHelp kUserHelp{
    .letters = "A:mDNC",
    .title = "Velmora-4 Runtime users viewer.",
    .version = "4.0.27.8",
    .usage =
        "Usage: userview [-A number] [-m] [-D] [-N] [-C] [user1 user2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -m         Math users names inexactly.\n"
        "  -D         Select users using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  user       User number or user name to operate on.\n",
};

constexpr ToolHelp kStatusBitHelp{
    .letters = "A:NC",
    .title = "Velmora-4 Runtime status bits viewer.",
    .version = "4.0.27.10",
    .usage =
        "Usage: statusview [-A number] [-N] [-C] [mask1 mask2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  mask       Status bit mask (HEX). Skip to select all.\n",
};

constexpr ToolHelp kSeverityHelp{
    .letters = "A:NC",
    .title = "Velmora-4 Runtime event severities viewer.",
    .version = "4.0.20.2",
    .usage =
        "Usage: severityview [-A number] [-N] [-C] [severity1 severity2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  severity   Severity value to operate on.\n",
};

constexpr ToolHelp kArchiveHelp{
    .letters = "A:mDNC",
    .title = "Velmora-4 Runtime archives viewer.",
    .version = "4.0.27.4",
    .usage =
        "Usage: archiveview [-A number] [-m] [-D] [-N] [-C] [archive1 archive2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -m         Math archives names inexactly.\n"
        "  -D         Select archives using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  archive    Archive number or archive name to operate on.\n",
};

constexpr ToolHelp kAggregateHelp{
    .letters = "A:mDNC",
    .title = "Velmora-4 Runtime aggregates viewer.",
    .version = "4.0.27.2",
    .usage =
        "Usage: aggrview [-A number] [-m] [-D] [-N] [-C] [aggr1 aggr2 ...]\n"
        "Options:\n"
        "  -A number  Set Runtime administrator ID. Skip to autodetect.\n"
        "  -m         Math aggregates names inexactly.\n"
        "  -D         Select aggregates using IDs instead of numbers.\n"
        "  -N         Display a numerical field values as is without interpretation.\n"
        "  -C         Use Conf SHM to operate on instead of Work SHM.\n"
        "  aggr       Aggregate number or aggregate name to operate on.\n",
};

template <class Record>
TableView Unnamed(std::span<Record> records) {
    return TableView{records};
}

template <class Record, auto name>
TableView Named(std::span<Record> records) {
    return TableView{records, name};
}

}  // namespace

int NodeViewMain(Words words) {
    return ViewTable<NodeRecord>(
        words, {kNodeHelp, kNodeTexts, &TablePointers::nodes, Named<NodeRecord, &NodeRecord::nodeName>, PrintNode});
}

int UserViewMain(Words words) {
    return ViewTable<UserRecord>(
        words, {kUserHelp, kUserTexts, &TablePointers::users, Named<UserRecord, &UserRecord::userName>, PrintUser});
}

int StatusViewMain(Words words) {
    return ViewTable<StatusBitRecord>(
        words, {kStatusBitHelp, kStatusBitTexts, &TablePointers::statusBits, Unnamed, PrintStatusBit, SelectByValue});
}

int SeverityViewMain(Words words) {
    return ViewTable<SeverityRecord>(
        words, {kSeverityHelp, kSeverityTexts, &TablePointers::severities, Unnamed, PrintSeverity, SelectByValue});
}

int ArchiveViewMain(Words words) {
    return ViewTable<ArchiveRecord>(words, {kArchiveHelp, kArchiveTexts, &TablePointers::archives,
                                            Named<ArchiveRecord, &ArchiveRecord::archiveName>, PrintArchive});
}

int AggrViewMain(Words words) {
    return ViewTable<AggregateRecord>(words, {kAggregateHelp, kAggregateTexts, &TablePointers::aggregates,
                                              Named<AggregateRecord, &AggregateRecord::aggrName>, PrintAggregate});
}

}  // namespace velmora
