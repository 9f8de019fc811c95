// Schemes and templates through the clipboard: the payload of a list's rows or of one item, and its paste into a list
// of this project or of another, where a scheme is rebuilt on the namesake of its template, or made self-contained
// without one, and its points, images and sounds are found by their names.
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/object_transfer.h"
#include "desktop/workbench/tree/editing/payload.h"
#include "desktop/workbench/tree/schemes/scheme_items.h"
#include "platform/base/wait_cursor.h"

namespace velmora {
namespace {

constexpr int kSchemeAdded = 162, kNodeSchemes = 164;
constexpr std::int32_t kSchemeWindow = 1;

// What differs between the payloads of schemes and of templates.
struct SchemeKind {
    TransferKind kind;
    std::string_view countKey, section;
    std::string_view copyOne, copySeveral, copyList, duplicateOne, duplicateSeveral, paste, missing;
};
constexpr SchemeKind kKinds[] = {
    {TransferKind::Scheme, "SchemeCount", "Scheme", "Не удается скопировать мнемосхему в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать мнемосхемы в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать список мнемосхем в буфер обмена:\r\r%s."_cp, "Не удается дублировать мнемосхему:\r\r%s"_cp,
     "Не удается дублировать мнемосхемы:\r\r%s"_cp, "Не удается вставить мнемосхему из буфера обмена:\r\r%s."_cp,
     "Мнемосхема не существует.\rВозможно, она удалена другим пользователем"_cp},
    {TransferKind::Template, "TemplateCount", "Template",
     "Не удается скопировать шаблон мнемосхемы в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать шаблоны мнемосхем в буфер обмена:\r\r%s."_cp,
     "Не удается скопировать список шаблонов мнемосхем в буфер обмена:\r\r%s."_cp,
     "Не удается дублировать шаблон мнемосхемы:\r\r%s"_cp, "Не удается дублировать шаблоны мнемосхем:\r\r%s"_cp,
     "Не удается вставить шаблон мнемосхемы из буфера обмена:\r\r%s."_cp,
     "Шаблон мнемосхемы не существует.\rВозможно, он удален другим пользователем"_cp},
};

const SchemeKind& KindOf(const TCustomSchemeItem& item) {
    return kKinds[item.IsTemplate() ? 1 : 0];
}

// The records at the bookmarks of CFG_SCHEMES, numbered from 1, and the lists that references are found by.
FieldLines SchemePayload(TVelServerModule& module, const SchemeKind& kind, const std::vector<TBookmark>& rows) {
    TClientDataSet2& schemes = module.DataSet("CFG_SCHEMES");
    FieldLines lines;
    module.WriteHeaderSection(kind.kind, lines);
    const std::size_t count = lines.size();
    lines.push_back(std::string{kind.countKey} + "=0");
    int written = 0;
    for (const TBookmark bookmark : rows) {
        schemes.GotoBookmark(bookmark);
        module.WriteRecordSection(schemes, PayloadReader::Numbered(kind.section, ++written), lines);
    }
    lines[count] = std::string{kind.countKey} + '=' + std::to_string(written);
    module.WriteTemplateListSection("TemplateList", lines);
    module.WriteMediaListSection(kImageMedia, "ImageList", lines);
    module.WriteMediaListSection(kSoundMedia, "SoundList", lines);
    module.WritePointListSection("PointList", lines);
    return lines;
}

}  // namespace

bool TSchemeListItem::CanPaste() const {
    if (!TWorkbenchListItem::CanPaste()) return false;
    TVelServerModule* const module = const_cast<TSchemeListItem*>(this)->GetServerModule();
    return module != nullptr && module->ClipboardHasFormat(KindOf(*this).kind);
}

FieldLines TSchemeListItem::WritePayload(const TStringList& rows) {
    TStringList schemeRows = rows;
    NodeRowsToSchemeRows(schemeRows);
    return SchemePayload(ServerModule(), KindOf(*this), RowBookmarks(schemeRows));
}

void TSchemeListItem::CopyToClipboard() {
    const SchemeKind& kind = KindOf(*this);
    ReportingAbort(*this, kind.copyList, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& schemes = module.DataSet("CFG_SCHEMES");
        TClientDataSet2 rows;
        rows.CloneCursor(module.DataSet(IsNodeList() ? "CFG_SCHEME_NODE" : "CFG_SCHEMES"), /*reset=*/true);
        // The bindings carry no type; the type is the scheme's.
        rows.SetFilter(IsNodeList() ? "NODE_ID=" + std::to_string(NodeId()) : GetFilterText());
        rows.SetFiltered(true);
        std::vector<TBookmark> found;
        for (rows.First(); !rows.Eof(); rows.Next()) {
            if (schemes.Locate("SCHEME_ID", IntegerOf(rows, "SCHEME_ID")) &&
                IntegerOf(schemes, "SCHEME_TYPE") == SchemeType()) {
                found.push_back(schemes.GetBookmark());
            }
        }
        module.SetClipboardLines(kind.kind, SchemePayload(module, kind, found));
    });
}

void TSchemeListItem::CopyItems(const TStringList& rows) {
    const SchemeKind& kind = KindOf(*this);
    ReportingAbort(*this, ByCount(rows.Count(), kind.copyOne, kind.copySeveral), [&] {
        const WaitCursor wait;
        ServerModule().SetClipboardLines(kind.kind, WritePayload(rows));
    });
}

void TSchemeListItem::CutItems(const TStringList& rows) {
    CopyItems(rows);
    if (IsNodeList()) {
        RemoveFromNode(rows);
    } else {
        DeleteSchemes(rows);
    }
}

int TSchemeListItem::DuplicateItems(const TStringList& rows) {
    const SchemeKind& kind = KindOf(*this);
    ReportingAbort(*this, ByCount(rows.Count(), kind.duplicateOne, kind.duplicateSeveral), [&] {
        const WaitCursor wait;
        PastePayload(WritePayload(rows));
    });
    return 0;
}

void TSchemeListItem::PasteFromClipboard() {
    ReportingAbort(*this, KindOf(*this).paste, [&] {
        const WaitCursor wait;
        FieldLines lines;
        if (ServerModule().GetClipboardLines(lines)) PastePayload(lines);
    });
    if (IsNodeList()) AddSchemeTask();
}

void TSchemeListItem::PastePayload(const FieldLines& lines) {
    const SchemeKind& kind = KindOf(*this);
    const PayloadReader payload{lines};
    const int count = payload.Integer("Header", kind.countKey, 0);
    if (count <= 0) return;
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    TClientDataSet2& schemes = module.DataSet("CFG_SCHEMES");
    TClientDataSet2& bindings = module.DataSet("CFG_SCHEME_NODE");
    module.RefreshDataSet(schemes);
    module.RefreshDataSet(bindings);
    const bool foreign = payload.Value("Header", "ProjectGUID") != GetProjectGUID();
    const std::int32_t nodeId = IsNodeList() ? NodeId() : 0;
    std::int32_t aggr = 0;
    const bool inFolder = FolderId(aggr) && aggr != 0;
    const ForeignMaps maps = foreign ? MapForeignPayload(module, payload, /*withMedia=*/true) : ForeignMaps{};
    SchemeTemplates templates{module};
    std::vector<std::string> unmapped;
    {
        ProjectTransaction transaction{module};
        const std::vector<std::int32_t> ids = NewRecordIds(module, "PROC_NEW_SCHEME_ID", count);
        for (int i = 1; i <= count; ++i) {
            FieldLines row = payload.Section(PayloadReader::Numbered(kind.section, i));
            if (foreign) {
                SetFieldLine(row, "AGGR_ID", "0");
                const std::int32_t templateId = Mapped(maps.templates, FieldLineInteger(row, "TEMPLATE_ID"), 0);
                if (templateId != 0) {
                    SetFieldLine(row, "TEMPLATE_ID", std::to_string(templateId));
                } else {
                    MakeSchemeRowSelfContained(row);
                }
                if (!RebuildSchemeRow(row, templates, {&maps.points, &maps.images, &maps.sounds})) {
                    unmapped.push_back(RowName(row, "SCHEME_NAME"));
                }
            }
            if (inFolder) SetFieldLine(row, "AGGR_ID", std::to_string(aggr));
            SetFieldLine(row, "CONFIG_ID", "1");
            SetFieldLine(row, "SCHEME_NO", "0");
            module.InsertScheme(ids[i - 1], row);
        }
        transaction.Apply(schemes);
        if (nodeId != 0) {
            InsertNodeBindings(bindings, "SCHEME_ID", nodeId, ids, kSchemeWindow);
            transaction.Apply(bindings);
        }
        transaction.Commit();
    }
    NotifyChange(module, schemes, kSchemeAdded, 0, 0);
    NotifyChange(module, schemes, kNodeSchemes, nodeId, 0);
    WarnUnmappedSources(*this, unmapped);
}

void TSchemeItem::CopyToClipboard() {
    const SchemeKind& kind = KindOf(*this);
    ReportingAbort(*this, kind.copyOne, [&] {
        const WaitCursor wait;
        TVelServerModule& module = ServerModule();
        TClientDataSet2& schemes = module.DataSet("CFG_SCHEMES");
        if (!schemes.Locate("SCHEME_ID", ItemId())) throw Exception{std::string{kind.missing}};
        module.SetClipboardLines(kind.kind, SchemePayload(module, kind, {schemes.GetBookmark()}));
    });
}

void TSchemeItem::CutToClipboard() {
    CopyToClipboard();
    if (IsNodeLink()) {
        RemoveFromNode();
    } else {
        DeleteScheme();
    }
}

}  // namespace velmora
