// Programs through the clipboard: the payload of a list's rows or of one item, and its paste into a list of this
// project or of another, where the points that the sources name are found by their names.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/object_transfer.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/programs/program_items.h"
#include "platform/base/wait_cursor.h"

namespace velmora {
namespace {

constexpr int kProgramAdded = 152, kNodePrograms = 154;
constexpr std::string_view kMissingProgram = "Программа не существует.\rВозможно, она удалена другим пользователем"_cp;

// The records at the bookmarks of CFG_PROGRAMS, numbered from 1, and the project's points.
FieldLines ProgramPayload(TVelServerModule& module, const std::vector<TBookmark>& rows) {
    TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
    FieldLines lines;
    module.WriteHeaderSection(TransferKind::Program, lines);
    const std::size_t count = lines.size();
    lines.push_back("ProgramCount=0");
    int written = 0;
    for (const TBookmark bookmark : rows) {
        programs.GotoBookmark(bookmark);
        module.WriteRecordSection(programs, PayloadReader::Numbered("Program", ++written), lines);
    }
    lines[count] = "ProgramCount=" + std::to_string(written);
    module.WritePointListSection("PointList", lines);
    return lines;
}

}  // namespace

bool TProgramListItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    TVelServerModule* const module = const_cast<TProgramListItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(TransferKind::Program);
}

FieldLines TProgramListItem::WritePayload(const TStringList& rows) {
    TStringList programRows = rows;
    NodeRowsToProgramRows(programRows);
    return ProgramPayload(ServerModule(), RowBookmarks(programRows));
}

void TProgramListItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать список программ в буфер обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
        TClientDataSet2 rows;
        rows.CloneCursor(module.DataSet(IsNodeList() ? "CFG_PROGRAM_NODE" : "CFG_PROGRAMS"), /*reset=*/true);
        const std::string filter = GetFilterText();
        rows.SetFilter(filter);
        rows.SetFiltered(!filter.empty());
        std::vector<TBookmark> found;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            // A binding whose program is gone writes nothing.
            if (programs.Locate("PROGRAM_ID", IntegerOf(rows, "PROGRAM_ID"))) found.push_back(programs.GetBookmark());
        }
        module.SetClipboardLines(TransferKind::Program, ProgramPayload(module, found));
    });
}

void TProgramListItem::CopyItems(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается скопировать программу в буфер обмена:\r\r%s."_cp,
                           "Не удается скопировать программы в буфер обмена:\r\r%s."_cp),
                   [&] {
                       const WaitCursor wait;
                       ServerModule().SetClipboardLines(TransferKind::Program, WritePayload(rows));
                   });
}

void TProgramListItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    if (IsNodeList()) {
        RemoveFromNode(rows);
    } else {
        DeletePrograms(rows);
    }
}

int TProgramListItem::DuplicateItems(const TStringList& rows) {
    ReportingAbort(*this,
                   ByCount(rows.Count(), "Не удается дублировать программу:\r\r%s"_cp,
                           "Не удается дублировать программы:\r\r%s"_cp),
                   [&] {
                       const WaitCursor wait;
                       PastePayload(WritePayload(rows));
                   });
    return 0;
}

void TProgramListItem::PasteFromClipboard() {
    ReportingAbort(*this, "Не удается вставить программу из буфера обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PastePayload(lines);
    });
    if (IsNodeList()) AddProgramTask();
}

void TProgramListItem::PastePayload(const FieldLines& lines) {
    const PayloadReader payload{lines};
    const int count = payload.Integer("Header", "ProgramCount", 0);
    if (count <= 0) return;
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
    TClientDataSet2& bindings = module.DataSet("CFG_PROGRAM_NODE");
    module.RefreshDataSet(programs);
    module.RefreshDataSet(bindings);
    const bool foreign = payload.Value("Header", "ProjectGUID") != GetProjectGUID();
    const std::int32_t nodeId = IsNodeList() ? NodeId() : 0;
    std::int32_t aggr = 0;
    const bool inFolder = FolderId(aggr) && aggr != 0;
    const IdMap points = foreign ? MapForeignPayload(module, payload, /*withMedia=*/false).points : IdMap{};
    std::vector<std::string> unmapped;
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids = NewRecordIds(module, "PROC_NEW_PROGRAM_ID", count);
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered("Program", i));
            if (foreign) {
                SetFieldLine(row, "AGGR_ID", "0");
                if (!RemapProgramRow(row, points)) unmapped.push_back(RowName(row, "PROGRAM_NAME"));
            }
            if (inFolder) SetFieldLine(row, "AGGR_ID", std::to_string(aggr));
            ClearCompiledProgram(row);
            module.InsertProgram(ids[i - 1], row);
        }
        transaction.Apply(programs);
        if (nodeId != 0) {
            InsertNodeBindings(bindings, "PROGRAM_ID", nodeId, ids);
            transaction.Apply(bindings);
        }
        transaction.Commit();
    }
    NotifyChange(module, programs, kProgramAdded, 0, 0);
    NotifyChange(module, programs, kNodePrograms, nodeId, 0);
    WarnUnmappedSources(*this, unmapped);
}

void TProgramItem::CopyToClipboard() {
    ReportingAbort(*this, "Не удается скопировать программу в буфер обмена:\r\r%s."_cp, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& programs = module.DataSet("CFG_PROGRAMS");
        if (!programs.Locate("PROGRAM_ID", ItemId())) throw Exception{std::string{kMissingProgram}};
        module.SetClipboardLines(TransferKind::Program, ProgramPayload(module, {programs.GetBookmark()}));
    });
}

void TProgramItem::CutToClipboard() {
    CopyToClipboard();
    if (IsNodeLink()) {
        RemoveFromNode();
    } else {
        DeleteProgram();
    }
}

}  // namespace velmora
