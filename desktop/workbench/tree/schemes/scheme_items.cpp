#include "desktop/workbench/tree/schemes/scheme_items.h"

#include <cstdlib>
#include <unordered_set>

#include "core/digest/crc.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editor_model.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/branches/branch_services.h"
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/folders/aggr_items.h"
#include "desktop/workbench/tree/source/bound_list.h"
#include "desktop/workbench/tree/source/project_item.h"
#include "desktop/workbench/tree/source/tree_source.h"
#include "platform/base/number_text.h"
#include "platform/base/scope_exit.h"
#include "platform/base/strings.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/components/text/parser.h"
#include "platform/data/errors.h"

namespace velmora {

VELMORA_DESCRIBE(TSchemeListItem) {}
VELMORA_DESCRIBE(TSchemeItem) {}

namespace {

// Differences read over the template's whole text: the template elements they name are updated in place, and those
// that the template lost since the scheme was written are left out and reported.
constexpr TSchemeLoadFlags kDifferencesFlags = static_cast<unsigned>(TSchemeLoadFlag::ReportMissing);
constexpr int kSchemeChanged = 161, kSchemeAdded = 162, kSchemeDeleted = 163, kNodeSchemes = 164, kFolderSchemes = 166;
constexpr std::int32_t kSchemeTask = 33;
constexpr std::int32_t kFolderListImage = 18, kTemplateListImage = 29, kSchemeListImage = 56;

constexpr std::string_view kMissingScheme = "Мнемосхема не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kMissingTemplate =
    "Шаблон мнемосхемы не существует.\rВозможно, он удален другим пользователем"_cp;
constexpr std::string_view kTaskFailed = "Не удается добавить задачу мнемосхем в список задач узла:\r\r%s."_cp;
constexpr std::string_view kUnbindNote =
    "Удаление привязки не приведет к удалению мнемосхемы. %s. Для удаления мнемосхемы используйте папку \"Ресурсы "
    "проекта\"."_cp;
constexpr std::string_view kUnbindNotes =
    "Удаление привязки не приведет к удалению мнемосхем. %s. Для удаления мнемосхем используйте папку \"Ресурсы "
    "проекта\"."_cp;

TClientDataSet2& Schemes(TVelServerModule& module) {
    return module.DataSet("CFG_SCHEMES");
}

// The project reopened when the server went away since, and the schemes read again then: a save after the server's
// restart finds its record.
TClientDataSet2& OpenedSchemes(TVelServerModule& module) {
    module.OpenProject();
    TClientDataSet2& schemes = Schemes(module);
    if (!schemes.Active()) schemes.Open();
    return schemes;
}

// Whether the server no longer has the row of a scheme that the rows still hold; one they lack is not known gone.
bool GoneFromServer(TClientDataSet2& schemes, std::int32_t schemeId) {
    if (!schemes.Locate("SCHEME_ID", schemeId)) return false;
    try {
        schemes.RefreshRecord();
        return false;
    } catch (const EDataSetError& error) {
        if (std::string_view{error.what()} == kRecordNotFoundText) return true;
        throw;
    }
}

bool HasField(const TDataSet& rows, std::string_view name) {
    return rows.FindField(name) != nullptr;
}

// The text of a count: the first for one row, the second formatted with the count for several.
std::string Counted(std::size_t count, std::string_view one, std::string_view several) {
    return count < 2 ? std::string{one} : Format(several, static_cast<int>(count));
}

}  // namespace

SchemeTreeServices& SchemeServices() {
    static SchemeTreeServices services;
    return services;
}

std::int32_t SchemeImageIndex(std::int32_t schemeType) {
    constexpr std::int32_t kSchemeImage = 57, kTemplateImage = 58, kOtherImage = 15;
    return schemeType == 0 ? kSchemeImage : schemeType == 1 ? kTemplateImage : kOtherImage;
}

void DetachSchemesFromTemplates(TVelServerModule& module, const std::vector<std::int32_t>& templateIds) {
    const std::unordered_set<std::int32_t> deleted{templateIds.begin(), templateIds.end()};
    TClientDataSet2& schemes = Schemes(module);
    if (!schemes.Active()) return;
    const bool logged = schemes.LogChanges();
    schemes.SetLogChanges(false);
    const ScopeExit restore{[&] { schemes.SetLogChanges(logged); }};
    const TBookmark at = schemes.GetBookmark();
    for (schemes.First(); !schemes.Eof(); schemes.Next()) {
        if (!deleted.contains(IntegerOf(schemes, "TEMPLATE_ID"))) continue;
        try {
            schemes.Edit();
            schemes.FieldByName("TEMPLATE_ID").SetValue(0);
            if (HasField(schemes, "TEMPLATE_BUILD")) schemes.FieldByName("TEMPLATE_BUILD").SetValue(0);
            for (const auto& [to, from] : {std::pair{"SRC", "COMPLETE_SRC"}, std::pair{"SRC_SIZE", "COMPLETE_SIZE"},
                                           std::pair{"SRC_CRC32", "COMPLETE_CRC32"}}) {
                if (HasField(schemes, to) && HasField(schemes, from)) {
                    schemes.FieldByName(to).SetValue(schemes.FieldByName(from).Value());
                }
            }
            schemes.Post();
        } catch (const std::exception&) {
            if (schemes.IsEditing()) schemes.Cancel();
        }
    }
    if (schemes.BookmarkValid(at)) schemes.GotoBookmark(at);
}

// The list.

TSchemeListItem::TSchemeListItem() {
    SetItemType(item_type::kSchemeList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::Drop,
          TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems,
          TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
    SetSchemeType(0);
}

void TSchemeListItem::SetSchemeType(std::int32_t type) {
    TCustomSchemeItem::SetSchemeType(type);
    SetItemName(type == 1 ? "Шаблоны мнемосхем"_cp : "Мнемосхемы"_cp);
}

bool TSchemeListItem::IsNodeList() {
    return GetNodeItem() != nullptr;
}

std::int32_t TSchemeListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

bool TSchemeListItem::FolderId(std::int32_t& aggrId) {
    TWorkbenchTreeItem* const folder = GetAggrItem();
    aggrId = folder != nullptr ? folder->ItemId() : 0;
    return folder != nullptr;
}

std::string TSchemeListItem::GetFilterText() {
    std::string place;
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        place = "NOT (NODE_ID IS NULL) AND NODE_ID=" + std::to_string(NodeId());
    } else if (FolderId(aggr)) {
        place = aggr != 0 ? "NOT (AGGR_ID IS NULL) AND AGGR_ID=" + std::to_string(aggr)
                          : std::string{"(AGGR_ID IS NULL) OR (AGGR_ID=0)"};
    }
    const std::string type = "SCHEME_TYPE=" + std::to_string(SchemeType());
    return place.empty() ? type : "(" + place + ") AND " + type;
}

std::string TSchemeListItem::GetDisplayName() const {
    if (const_cast<TSchemeListItem*>(this)->IsNodeList()) return "Отображаемые мнемосхемы"_cp;
    return IsTemplate() ? "Шаблоны мнемосхем"_cp : "Мнемосхемы"_cp;
}

std::string TSchemeListItem::GetCaption() const {
    auto* const self = const_cast<TSchemeListItem*>(this);
    std::string caption = GetProjectName() + " - ";
    if (TWorkbenchTreeItem* const folder = self->GetAggrItem()) caption += folder->ItemName() + " - ";
    if (TWorkbenchTreeItem* const node = self->GetNodeItem()) caption += node->ItemName() + " - ";
    return caption + GetDisplayName();
}

std::int32_t TSchemeListItem::GetImageIndex() const {
    auto* const self = const_cast<TSchemeListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList() || self->FolderId(aggr)) return kFolderListImage;
    return IsTemplate() ? kTemplateListImage : kSchemeListImage;
}

std::string TSchemeListItem::GetItemDescription() const {
    auto* const self = const_cast<TSchemeListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList()) return "Список мнемосхем, отображаемых на узле"_cp;
    if (self->FolderId(aggr)) return "Список мнемосхем папки"_cp;
    return IsTemplate() ? "Шаблоны мнемосхем проекта"_cp : "Все мнемосхемы проекта"_cp;
}

std::string TSchemeListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded())
        return IsTemplate() ? "Загрузка списка шаблонов мнемосхем..."_cp : "Загрузка списка мнемосхем..."_cp;
    auto* const self = const_cast<TSchemeListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList()) {
        return "Нет мнемосхем, отображаемых на узле. Щелкните здесь правой кнопкой мыши, чтобы создать новую или "
               "добавить существующую мнемосхему"_cp;
    }
    if (self->FolderId(aggr)) {
        return "Нет мнемосхем в папке. Щелкните здесь правой кнопкой мыши, чтобы создать новую мнемосхему"_cp;
    }
    return IsTemplate()
               ? "Нет шаблонов мнемосхем.  Щелкните здесь правой кнопкой мыши, чтобы создать новый шаблон."_cp
               : "Нет мнемосхем в проекте. Щелкните здесь правой кнопкой мыши, чтобы создать новую мнемосхему."_cp;
}

bool TSchemeListItem::GetVisible() const {
    std::int32_t aggr = 0;
    if (const_cast<TSchemeListItem*>(this)->FolderId(aggr) && ItemsLoaded() && GetItemCount() == 0) {
        return false;
    }
    return TWorkbenchListItem::GetVisible();
}

TDataSet* TSchemeListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet(IsNodeList() ? "CFG_SCHEME_NODE" : "CFG_SCHEMES")
                                .GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetFilterText();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TSchemeListItem::Changed(bool childItems) {
    std::int32_t aggr = 0;
    if (childItems && FolderId(aggr)) {
        if (TWorkbenchTreeItem* const folder = GetAggrItem(); folder != nullptr && folder != this) {
            folder->Changed(true);
            return;
        }
    }
    TWorkbenchListItem::Changed(childItems);
}

std::string_view TSchemeListItem::LoadErrorFormat() const {
    return IsTemplate() ? "Ошибка загрузки списка шаблонов мнемосхем. %s."_cp
                        : "Ошибка загрузки списка мнемосхем. %s."_cp;
}

ListLoadMessages TSchemeListItem::LoadMessages() const {
    std::int32_t aggr = 0;
    if (const_cast<TSchemeListItem*>(this)->FolderId(aggr) && aggr != 0) return {};
    if (IsTemplate()) {
        return {"Не удается загрузить список шаблонов мнемосхем:\r\r%s."_cp,
                "Не удается обновить список шаблонов мнемосхем:\r\r%s."_cp};
    }
    return {"Не удается загрузить список мнемосхем:\r\r%s."_cp, "Не удается обновить список мнемосхем:\r\r%s."_cp};
}

void TSchemeListItem::LoadItems(bool mode, bool reload, bool recursive) {
    const bool refresh = reload && ItemsLoaded() && !Error();
    TWorkbenchListItem::LoadItems(mode, reload, recursive);
    if (refresh && recursive && !Error()) {
        for (TDataTreeItem* const child : std::vector{Items()}) {
            if (auto* const scheme = dynamic_cast<TSchemeItem*>(child)) scheme->RefreshDesigner(false);
        }
    }
    // Templates that no open designer uses any more are let go.
    TSchemeEditors* registry = nullptr;
    if (FindSchemeEditors(GetProjectGUID(), registry)) registry->Purge();
}

void TSchemeListItem::LoadRecords(TVelServerModule& module) {
    for (const std::string_view table : {"CFG_NODES", "CFG_POINTS", "CFG_MEDIA", "CFG_SCHEMES", "CFG_SCHEME_NODE"}) {
        module.RefreshDataSet(module.DataSet(table));
    }
    const bool node = IsNodeList();
    TClientDataSet2 rows;
    rows.CloneCursor(module.DataSet(node ? "CFG_SCHEME_NODE" : "CFG_SCHEMES"), /*reset=*/true);
    rows.SetFilter(GetFilterText());
    rows.SetFiltered(true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TSchemeItem* const item = Claim<TSchemeItem>(IntegerOf(rows, "SCHEME_ID"), [&] {
            auto* const scheme = TDataTreeItem::Create<TSchemeItem>(this);
            scheme->SetNodeLink(node);
            return scheme;
        });
        item->Assign(rows);
    }
}

TSchemeItem* TSchemeListItem::FindOrAddScheme(const TDataSet& rows) {
    std::int32_t aggr = 0;
    if (FolderId(aggr) && IntegerOf(rows, "AGGR_ID") != aggr) return nullptr;
    const bool node = IsNodeList();
    if (node && IntegerOf(rows, "NODE_ID") != NodeId()) return nullptr;
    if (IntegerOf(rows, "SCHEME_TYPE") != SchemeType()) return nullptr;
    return AdoptRecord<TSchemeItem>(IntegerOf(rows, "SCHEME_ID"), rows,
                                    [node](TSchemeItem& item) { item.SetNodeLink(node); });
}

void TSchemeListItem::HandleChange(const ChangeNotice& notice) {
    if (notice.changeCode != kNodeSchemes) {
        FollowBoundListChange(*this, notice,
                              BoundListSteps<TSchemeItem>{
                                  .codes = {kSchemeChanged, kSchemeAdded, kSchemeDeleted, kFolderSchemes},
                                  .hasWindow = [](TSchemeItem& scheme) { return scheme.GetDesigner() != nullptr; },
                                  .adopt = [this](const TDataSet& rows) { return FindOrAddScheme(rows) != nullptr; },
                                  .deleted =
                                      [this](std::int32_t id) {
                                          // The schemes made from a deleted template lose their link to it.
                                          for (TDataTreeItem* const child : Items()) {
                                              if (auto* const scheme = dynamic_cast<TSchemeItem*>(child);
                                                  scheme != nullptr && scheme->TemplateId() == id) {
                                                  scheme->SetTemplateId(0);
                                              }
                                          }
                                      }});
        return;
    }
    const std::int32_t parent = notice.parentId;
    if (!IsNodeList() || (parent != 0 && std::abs(parent) != NodeId())) return;
    if (parent < 0 && notice.itemId != 0) {
        ReleaseBoundChild(*this, notice.itemId);
    } else {
        ReloadBoundList(*this);
    }
}

TSchemeItem* TSchemeListItem::FindScheme(std::int32_t schemeId) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    return dynamic_cast<TSchemeItem*>(FindChildById(schemeId));
}

TSchemeItem* TSchemeListItem::NewScheme(std::int32_t templateId, const std::string& name) {
    const WaitCursor wait;
    const std::int32_t id = ReportingAbort(*this, "Не удается создать мнемосхему:\r\r%s."_cp,
                                           [&] { return ServerModule().NewScheme(0, templateId, name); });
    try {
        AddScheme(id);
    } catch (const std::exception&) {
        // The scheme stands in the project; its binding is left to the user.
    }
    return FindScheme(id);
}

TSchemeItem* TSchemeListItem::NewTemplate(const std::string& name) {
    const WaitCursor wait;
    const std::int32_t id = ReportingAbort(*this, "Не удается создать мнемосхему:\r\r%s."_cp,
                                           [&] { return ServerModule().NewScheme(1, 0, name); });
    return FindScheme(id);
}

void TSchemeListItem::AddSchemeTask() {
    Reporting(*this, kTaskFailed, [&] { ServerModule().AddTasks({kSchemeTask}, NodeId()); });
}

TSchemeItem* TSchemeListItem::AddScheme(std::int32_t schemeId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        ReportingAbort(*this, "Не удается добавить мнемосхему в список мнемосхем узла:\r\r%s."_cp,
                       [&] { module.SetSchemeNode(schemeId, NodeId()); });
        AddSchemeTask();
    } else if (FolderId(aggr)) {
        ReportingAbort(*this, "Не удается добавить мнемосхему в папку:\r\r%s."_cp,
                       [&] { module.SetSchemeAggr(schemeId, aggr); });
    }
    return ItemsLoaded() ? dynamic_cast<TSchemeItem*>(FindChildById(schemeId)) : nullptr;
}

void TSchemeListItem::AddSchemes(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (bookmarks.empty()) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        ReportingAbort(*this,
                       ByCount(bookmarks.size(), "Не удается добавить мнемосхему в список мнемосхем узла:\r\r%s."_cp,
                               "Не удается добавить мнемосхемы в список мнемосхем узла:\r\r%s."_cp),
                       [&] { module.SetSchemesNode(bookmarks, NodeId()); });
        AddSchemeTask();
    } else if (FolderId(aggr)) {
        ReportingAbort(*this,
                       ByCount(bookmarks.size(), "Не удается добавить мнемосхему в папку:\r\r%s."_cp,
                               "Не удается добавить мнемосхемы в папку:\r\r%s."_cp),
                       [&] { module.SetSchemesAggr(bookmarks, aggr); });
    }
}

void TSchemeListItem::NodeRowsToSchemeRows(TStringList& rows) {
    if (!IsNodeList()) return;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& bindings = module.DataSet("CFG_SCHEME_NODE");
    TClientDataSet2& schemes = Schemes(module);
    TStringList converted;
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        bindings.GotoBookmark(bookmark);
        if (!schemes.Locate("SCHEME_ID", IntegerOf(bindings, "SCHEME_ID"))) {
            throw Exception{std::string{kMissingScheme}};
        }
        converted.Add(BookmarkToStr(schemes.GetBookmark()));
    }
    rows.Assign(converted);
}

void TSchemeListItem::DeleteItems(const TStringList& rows) {
    const std::size_t count = rows.Count();
    if (count == 0) return;
    std::string question;
    if (IsNodeList()) {
        question =
            Counted(count, "Вы действительно хотите удалить привязку мнемосхемы?"_cp,
                    "Вы действительно хотите удалить привязку мнемосхем (%d шт.)?"_cp) +
            "\r\r" +
            (count < 2 ? Format(kUnbindNote, std::string{"Мнемосхема больше не будет отображаться на узле"_cp})
                       : Format(kUnbindNotes, std::string{"Мнемосхемы больше не будет отображаться на узле"_cp}));
    } else if (IsTemplate()) {
        question = Counted(count, "Вы действительно хотите удалить шаблон мнемосхемы?"_cp,
                           "Вы действительно хотите удалить шаблоны мнемосхем (%d шт.)?"_cp);
    } else {
        question = Counted(count, "Вы действительно хотите удалить мнемосхему?"_cp,
                           "Вы действительно хотите удалить мнемосхемы (%d шт.)?"_cp);
    }
    if (!AskYesNo(*this, question)) return;
    IsNodeList() ? RemoveFromNode(rows) : DeleteSchemes(rows);
}

void TSchemeListItem::RemoveFromNode(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& bindings = module.DataSet("CFG_SCHEME_NODE");
    ReportingAbort(*this,
                   ByCount(bookmarks.size(), "Не удается удалить мнемосхему из списка мнемосхем узла:\r\r%s."_cp,
                           "Не удается удалить мнемосхемы из списка мнемосхем узла:\r\r%s."_cp),
                   [&] {
                       try {
                           for (const TBookmark bookmark : bookmarks) {
                               bindings.GotoBookmark(bookmark);
                               bindings.Delete();
                           }
                       } catch (...) {
                           bindings.CancelUpdates();
                           throw;
                       }
                       ApplyOrCancel(bindings);
                   });
    NotifyChange(module, bindings, kNodeSchemes, -NodeId(), 0);
}

void TSchemeListItem::DeleteSchemes(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& schemes = Schemes(module);
    std::vector<std::int32_t> deleted;
    const std::string_view failure = IsTemplate()
                                         ? ByCount(bookmarks.size(), "Не удается удалить шаблон мнемосхемы:\r\r%s."_cp,
                                                   "Не удается удалить шаблоны мнемосхем:\r\r%s."_cp)
                                         : ByCount(bookmarks.size(), "Не удается удалить мнемосхему:\r\r%s."_cp,
                                                   "Не удается удалить мнемосхемы:\r\r%s."_cp);
    const bool done = Reporting(*this, failure, [&] {
        try {
            for (const TBookmark bookmark : bookmarks) {
                schemes.GotoBookmark(bookmark);
                deleted.push_back(IntegerOf(schemes, "SCHEME_ID"));
                schemes.Delete();
            }
        } catch (...) {
            schemes.CancelUpdates();
            throw;
        }
        ApplyOrCancel(schemes);
    });
    if (!done) return;
    // The server makes the schemes on deleted templates self-contained; the cache follows without pending edits.
    if (IsTemplate()) DetachSchemesFromTemplates(module, deleted);
    for (const std::int32_t id : deleted) module.PurgeScheme(id);
    // One notice for the lot: each list reads its schemes again.
    NotifyChange(module, schemes, kSchemeDeleted, 0, 0);
}

void TSchemeListItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    std::int32_t aggr = 0;
    if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(&source);
        item != nullptr && item->GetProjectGUID() != GetProjectGUID()) {
        accept = false;
        return;
    }
    if (IsTemplate()) {
        accept = false;
        return;
    }
    if (!IsNodeList() && !FolderId(aggr)) return;
    if (auto* const scheme = dynamic_cast<TSchemeItem*>(&source)) {
        accept = !scheme->IsTemplate();
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const list = dynamic_cast<TSchemeListItem*>(grid->shown);
        accept = list != nullptr && list != this && !list->IsTemplate() && list->GetProjectGUID() == GetProjectGUID();
    } else {
        accept = false;
    }
}

void TSchemeListItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const scheme = dynamic_cast<TSchemeItem*>(&source)) {
        AddScheme(scheme->ItemId());
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        TStringList rows;
        rows.Assign(grid->rows);
        if (auto* const list = dynamic_cast<TSchemeListItem*>(grid->shown)) list->NodeRowsToSchemeRows(rows);
        AddSchemes(rows);
    }
}

TWorkbenchTreeModule::SubmenuFillers TSchemeListItem::Fillers() {
    const TWorkbenchTreeModule::Target target = ItemTarget(*this);
    return {{"AddScheme1", [this, target](TMenuItem& head) {
                 TVelServerModule* const module = GetServerModule();
                 return module != nullptr && TreeModule().BuildTemplateMenu(head, *module, target);
             }}};
}

std::vector<TMenuItem> TSchemeListItem::GetPopupMenu() {
    return IsTemplate() ? ModulePopupMenu("SchemeTemplatesPopupMenu") : ModulePopupMenu("SchemesPopupMenu", Fillers());
}

std::vector<TMenuItem> TSchemeListItem::GetMainMenu(IDataTreeView* view) {
    return IsTemplate() ? ModuleMainMenu("SchemeTemplatesMainMenu", view)
                        : ModuleMainMenu("SchemesMainMenu", view, Fillers());
}

// The scheme.

TSchemeItem::TSchemeItem() {
    SetItemType(item_type::kScheme);
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::ClickItem, TDataTreeCapability::Delete, TDataTreeCapability::Rename,
          TDataTreeCapability::Duplicate, TDataTreeCapability::Cut, TDataTreeCapability::Copy,
          TDataTreeCapability::ItemsCount, TDataTreeCapability::Drag, TDataTreeCapability::Save,
          TDataTreeCapability::GotoLink, TDataTreeCapability::ShowLink, TDataTreeCapability::ShowDescription}) {
        capabilities.Include(bit);
    }
    capabilities.Exclude(TDataTreeCapability::HasChildren);
    SetCapabilities(capabilities);
}

TDataTreeCapabilities TSchemeItem::GetCapabilities() const {
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    if (!nodeLink_) {
        capabilities.Exclude(TDataTreeCapability::GotoLink);
        capabilities.Exclude(TDataTreeCapability::ShowLink);
    }
    return capabilities;
}

std::int32_t TSchemeItem::GetOverlayIndex() const {
    return nodeLink_ ? (flags_ & 1) : -1;
}

std::string TSchemeItem::GetEmptyText() const {
    return RowsEmptyText(std::string{
        Text("Для просмотра подробных сведений о мнемосхеме переключитесь в режим отображения таблицы."_cp,
             "Для просмотра подробных сведений о шаблоне мнемосхемы переключитесь в режим отображения таблицы."_cp)});
}

TDataSet* TSchemeItem::GetDataSet() {
    TVelServerModule* const module = ConnectedServerModule();
    if (module == nullptr) return nullptr;
    TWorkbenchTreeItem* const node = GetNodeItem();
    const bool binding = nodeLink_ && node != nullptr;
    TClientDataSet2& view =
        module->DataSet(binding ? "CFG_SCHEME_NODE" : "CFG_SCHEMES").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter =
        binding ? Format("NODE_ID=%d AND SCHEME_ID=%d", node->ItemId(), ItemId()) : Format("SCHEME_ID=%d", ItemId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TSchemeItem::Assign(const TDataSet& rows) {
    if (IntegerOf(rows, "SCHEME_ID") != ItemId()) return;
    BeginUpdate();
    const ScopeExit end{[this] { EndUpdate(); }};
    SetItemNo(IntegerOf(rows, "SCHEME_NO"));
    SetItemName(TextOf(rows, "SCHEME_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    SetSchemeType(IntegerOf(rows, "SCHEME_TYPE"));
    templateId_ = IntegerOf(rows, "TEMPLATE_ID");
    if (const std::optional<bool> off = BindingSwitch(rows, nodeLink_ ? GetNodeItem() : nullptr)) {
        const std::uint8_t flags = *off ? (flags_ | 1) : (flags_ & ~1);
        const bool changed = flags != flags_;
        flags_ = flags;
        if (changed) Changed(false);
    }
    if (TDesignScheme* const scheme = GetDesignerScheme(); scheme != nullptr && scheme->UnitName() != ItemName()) {
        scheme->SetUnitName(ItemName());
        designer_->SetCaption(ItemName());
        NotifyDesignEvent(kEveryChannel, DesignEvent::SchemeRenamed, scheme);
    }
}

// The designer.

TSchemeItem::~TSchemeItem() {
    CloseDesigner();
    // A template loaded for this item's scheme may stay for others; it no longer knows this item.
    TSchemeEditors* registry = nullptr;
    if (!registryKey_.empty() && FindSchemeEditors(registryKey_, registry)) {
        for (int index = 0; index < registry->DesignSchemeCount(); ++index) {
            if (TDesignScheme* const scheme = registry->GetDesignScheme(index); scheme && scheme->TreeItem() == &link_)
                scheme->SetTreeItem(nullptr);
        }
    }
}

bool TSchemeItem::CanGotoLink() const {
    return nodeLink_ && TWorkbenchTreeItem::CanGotoLink();
}

bool TSchemeItem::CanShowLink() const {
    TWorkbenchTreeSource* const source = GetTreeSource();
    return nodeLink_ && source != nullptr && source->DataTree2() != nullptr && TWorkbenchTreeItem::CanShowLink();
}

bool TSchemeItem::CanSave() const {
    if (!TWorkbenchTreeItem::CanSave()) return false;
    TDesignScheme* const scheme = const_cast<TSchemeItem*>(this)->GetDesignerScheme();
    return scheme != nullptr && scheme->Modified();
}

TSchemeEditors& TSchemeItem::Registry() {
    registryKey_ = GetProjectGUID();
    return FindOrAddSchemeEditors(registryKey_);
}

ISchemeDesigner* TSchemeItem::GetDesigner() {
    if (designer_ && !designer_->Alive()) designer_.reset();
    return designer_.get();
}

TDesignScheme* TSchemeItem::GetDesignerScheme() {
    ISchemeDesigner* const designer = GetDesigner();
    return designer != nullptr ? designer->Model().Scheme() : nullptr;
}

void TSchemeItem::CloseDesigner() {
    std::unique_ptr<ISchemeDesigner> designer = std::move(designer_);
    if (!designer || !designer->Alive()) return;
    if (TDesignScheme* const scheme = designer->Model().Scheme(); scheme && scheme->TreeItem() == &link_)
        scheme->SetTreeItem(nullptr);
    designer->CloseWindow();
}

void TSchemeItem::PrepareScheme(TDesignScheme& scheme) {
    TVelServerModule& module = ServerModule();
    scheme.SetImageStore(&module.ImageStore());
    scheme.SetSoundStore(&module.SoundStore());
    scheme.SetTrendServer(&module.TrendServer());
}

Owned<TDesignScheme> TSchemeItem::ReadScheme(std::int32_t schemeId, TDesignScheme* templateScheme) {
    return ReadScheme(schemeId, templateScheme, schemeId != ItemId() || IsTemplate());
}

Owned<TDesignScheme> TSchemeItem::ReadScheme(std::int32_t schemeId, TDesignScheme* templateScheme, bool isTemplate) {
    TClientDataSet2& schemes = Schemes(ServerModule());
    if (!schemes.Locate("SCHEME_ID", schemeId)) {
        throw Exception{std::string{isTemplate ? kMissingTemplate : kMissingScheme}};
    }
    const std::string source = TextOf(schemes, "SRC");
    Owned<TDesignScheme> scheme = NewOwned<TDesignScheme>();
    try {
        if (templateScheme != nullptr) TextToScheme(*scheme, SchemeToText(*templateScheme));
        if (!source.empty()) {
            TextToScheme(*scheme, source, templateScheme != nullptr ? kDifferencesFlags : 0);
        }
    } catch (const EParserError&) {
        throw Exception{
            std::string{isTemplate ? "Шаблон не является правильным шаблоном мнемосхемы или формат не поддерживается"_cp
                                   : "Мнемосхема не является правильной мнемосхемой или формат не поддерживается"_cp}};
    } catch (const EInvalidCast&) {
        throw Exception{
            std::string{isTemplate ? "Шаблон не является правильным шаблоном мнемосхемы или формат не поддерживается"_cp
                                   : "Мнемосхема не является правильной мнемосхемой или формат не поддерживается"_cp}};
    }
    scheme->SetUnitId(schemeId);
    scheme->SetUnitName(TextOf(schemes, "SCHEME_NAME"));
    scheme->SetTemplateId(templateScheme != nullptr ? templateScheme->UnitId() : 0);
    scheme->SetSourceBuild(IntegerOf(schemes, "SRC_BUILD"));
    scheme->SetTreeItem(&link_);
    scheme->SetReadOnly(GetReadOnly());
    PrepareScheme(*scheme);
    scheme->SetModified(false);
    return scheme;
}

TDesignScheme* TSchemeItem::FindOpenTemplate() {
    TDesignScheme* scheme = nullptr;
    if (IsTemplate() || templateId_ == 0) return nullptr;
    Registry().FindScheme(templateId_, scheme);
    return scheme;
}

TDesignScheme& TSchemeItem::LoadTemplate() {
    const WaitCursor wait;
    Owned<TDesignScheme> loaded = ReadScheme(templateId_, nullptr);
    TDesignScheme& scheme = *loaded;
    Registry().AddScheme(std::move(loaded));
    return scheme;
}

TDesignScheme& TSchemeItem::OpenTemplate(std::int32_t templateId) {
    TDesignScheme* scheme = nullptr;
    if (Registry().FindScheme(templateId, scheme) && scheme != nullptr) return *scheme;
    Owned<TDesignScheme> loaded = ReadScheme(templateId, nullptr, true);
    scheme = loaded.Get();
    Registry().AddScheme(std::move(loaded));
    return *scheme;
}

Owned<TDesignScheme> TSchemeItem::ReadOtherScheme(std::int32_t schemeId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    // The project's cached list answers; the server is asked only when the list is not read yet.
    TClientDataSet2& schemes = Schemes(module).Active() ? Schemes(module) : OpenedSchemes(module);
    if (schemeId <= 0 || !schemes.Locate("SCHEME_ID", schemeId) || IntegerOf(schemes, "SCHEME_TYPE") != 0) return {};
    const std::int32_t templateId = IntegerOf(schemes, "TEMPLATE_ID");
    TDesignScheme* const templateScheme = templateId != 0 ? &OpenTemplate(templateId) : nullptr;
    return ReadScheme(schemeId, templateScheme, false);
}

Owned<TDesignScheme> TSchemeItem::LoadScheme() {
    const WaitCursor wait;
    TDesignScheme* templateScheme = nullptr;
    if (!IsTemplate() && templateId_ != 0) {
        templateScheme = FindOpenTemplate();
        if (templateScheme == nullptr) templateScheme = &LoadTemplate();
    }
    Owned<TDesignScheme> scheme = ReadScheme(ItemId(), templateScheme);
    // The item's own name, which a rename may have set before the record was read again.
    scheme->SetUnitName(ItemName());
    return scheme;
}

Owned<TDesignScheme> TSchemeItem::TDesignerLink::LoadStoredTemplate(std::int32_t templateId) {
    Owned<TDesignScheme> scheme = item_.ReadScheme(templateId, nullptr);
    return scheme;
}

Owned<TDesignScheme> TSchemeItem::TDesignerLink::LoadStoredScheme(std::int32_t schemeId) {
    return item_.ReadOtherScheme(schemeId);
}

std::string TSchemeItem::TDesignerLink::ProjectName() {
    TProjectItem* const project = item_.GetProjectItem();
    return project != nullptr ? project->ItemName() : std::string{};
}

ISchemeServerModule* TSchemeItem::TDesignerLink::ServerModule() {
    TVelServerModule* const module = item_.GetServerModule();
    if (module == nullptr) return nullptr;
    if (!names_ || &names_->Module() != module) names_ = std::make_unique<TSchemeServerNames>(*module);
    return names_.get();
}

void TSchemeItem::OpenDesigner() {
    const auto& attach = SchemeServices().attachDesigner;
    if (!attach) return;
    const WaitCursor wait;
    if (GetDesigner() == nullptr) {
        TWorkbenchTreeSource* const source = GetTreeSource();
        if (source == nullptr) return;
        TSchemeEditors& registry = Registry();
        ISchemeEditorWindow* open = nullptr;
        if (registry.FindEditor(ItemId(), open)) {
            // Another item of the same scheme opened it: its window is shown.
            if (IEditorWindow* const window =
                    source->DoFindEditorWindow(kSchemeEditorType, GetServerName(), GetProjectGUID(), ItemName())) {
                if (std::unique_ptr<ISchemeDesigner> designer = attach(*this, *window)) designer->Show();
            }
            return;
        }
        IEditorWindow* const window =
            source->DoCreateEditorWindow(kSchemeEditorType, GetServerName(), GetProjectGUID(), ItemName());
        if (window == nullptr) return;
        try {
            // A window that hosts some other form is not the scheme's: it is left as it is.
            designer_ = attach(*this, *window);
            if (!designer_) return;
            TSchemeEditorModel& model = designer_->Model();
            if (model.Scheme() == nullptr) {
                registry.AddEditor(model);
                if (IsTemplate()) {
                    TDesignScheme* scheme = nullptr;
                    if (!registry.FindScheme(ItemId(), scheme)) {
                        Owned<TDesignScheme> loaded = ReadScheme(ItemId(), nullptr);
                        scheme = loaded.Get();
                        registry.AddScheme(std::move(loaded));
                    }
                    scheme->SetTreeItem(&link_);
                    scheme->SetUnitName(ItemName());
                    model.SetTemplate(scheme);
                } else {
                    model.SetScheme(LoadScheme());
                }
                model.UpdateStatus();
            }
            designer_->Activate();
            CheckPointLinks(*model.Scheme(), true);
        } catch (const EAbort&) {
            CloseDesigner();
            throw;
        } catch (const std::exception& error) {
            if (designer_) {
                CloseDesigner();
            } else {
                window->Close();
            }
            ReportFailure(
                *this,
                Text("Не удается загрузить мнемосхему:\r\r%s."_cp, "Не удается загрузить шаблон мнемосхемы:\r\r%s."_cp),
                error);
            Abort();
        }
    }
    designer_->Show();
}

bool TSchemeItem::ReloadTemplateIfChanged(bool force) {
    if (IsTemplate() || templateId_ == 0) return false;
    TDesignScheme* const loaded = FindOpenTemplate();
    TClientDataSet2& schemes = Schemes(ServerModule());
    if (!schemes.Locate("SCHEME_ID", templateId_)) return false;
    if (!force && (loaded == nullptr || loaded->SourceBuild() == IntegerOf(schemes, "SRC_BUILD"))) return false;
    Owned<TDesignScheme> fresh = ReadScheme(templateId_, nullptr);
    CheckPointLinks(*fresh, false);
    // The old copy answers for no template any more, so that the new one is found.
    if (loaded != nullptr) loaded->SetUnitId(-1);
    Registry().AddScheme(std::move(fresh));
    return true;
}

void TSchemeItem::RefreshDesigner(bool force) {
    ISchemeDesigner* const designer = GetDesigner();
    if (designer == nullptr) return;
    const WaitCursor wait;
    const std::string name = ItemName();
    try {
        TSchemeEditorModel& model = designer->Model();
        if (!IsTemplate() && templateId_ != 0) {
            ISchemeEditorWindow* templateWindow = nullptr;
            if (!Registry().FindEditor(templateId_, templateWindow) && ReloadTemplateIfChanged(force)) force = true;
        }
        TClientDataSet2& schemes = Schemes(ServerModule());
        if (!schemes.Locate("SCHEME_ID", ItemId())) {
            CloseDesigner();
            return;
        }
        TDesignScheme* const current = model.Scheme();
        if (!IsTemplate() && (force || current == nullptr ||
                              IntegerOf(schemes, "SRC_BUILD") != current->SourceBuild() || current->Modified())) {
            model.SetScheme(LoadScheme());
        } else if (current != nullptr) {
            PrepareScheme(*current);
        }
        NotifyDesignEvent(kEveryChannel, DesignEvent::SchemeReloaded);
        if (TDesignScheme* const scheme = model.Scheme()) CheckPointLinks(*scheme, false);
    } catch (const EAbort&) {
        CloseDesigner();
    } catch (const std::exception& error) {
        CloseDesigner();
        ReportFailure(*this,
                      Text("Не удается обновить мнемосхему \"%s\":\r\r%s."_cp,
                           "Не удается обновить шаблон мнемосхемы \"%s\":\r\r%s."_cp),
                      name, error);
    }
}

bool TSchemeItem::CheckPointLinks(TDesignScheme& scheme, bool warn) {
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    TStringList map;
    TClientDataSet2 rows;
    rows.CloneCursor(points, /*reset=*/true);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const std::string id = std::to_string(IntegerOf(rows, "POINT_ID"));
        map.Add(id + "=" + id);
    }
    // On a copy: only the count is wanted, and the scheme keeps its references until it is saved. The copy's own
    // text is the measure: what it lacks by being read outside the project (a trend group's range, which its
    // channels' points give) is no reference to a deleted point.
    Owned<TScheme> copy = TextToScheme(SchemeToText(scheme));
    const std::string text = SchemeToText(*copy);
    copy->RemapPointIds(map);
    const bool lost = SchemeToText(*copy) != text;
    if (warn && lost) {
        ShowMessage(*this,
                    std::string{"В мнемосхеме обнаружены источники данных, условия или действия, связанные с "
                                "удаленными точками."_cp},
                    TMessageIcon::Warning);
    }
    return lost;
}

void TSchemeItem::UpdatePointLinks() {
    TDesignScheme* const scheme = GetDesignerScheme();
    if (scheme == nullptr) return;
    const WaitCursor wait;
    try {
        CheckPointLinks(*scheme, false);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        ReportFailure(*this, "Не удается обновить список связанных точек мнемосхемы \"%s\":\r\r%s."_cp,
                      scheme->UnitName(), error);
        Abort();
    }
}

void TSchemeItem::SaveScheme(TDesignScheme& scheme) {
    const WaitCursor wait;
    ReportingAbort(
        *this, Text("Не удается сохранить мнемосхему:\r\r%s."_cp, "Не удается сохранить шаблон мнемосхемы:\r\r%s."_cp),
        [&] {
            TVelServerModule& module = ServerModule();
            TClientDataSet2& schemes = OpenedSchemes(module);
            const std::string_view missing = Text(kMissingScheme, kMissingTemplate);
            const std::int32_t id = scheme.UnitId();
            // A template deleted since the designer opened, here or in another workbench whose notice has not come
            // yet, leaves the record without one: the differences from it would then be all that is stored, so the
            // whole scheme is, and the record names no template.
            const bool templateGone = !IsTemplate() && id == ItemId() && scheme.TemplateId() > 0 &&
                                      (templateId_ == 0 || GoneFromServer(schemes, scheme.TemplateId()));
            if (templateGone) scheme.SetTemplateId(0);
            TDesignScheme* templateScheme = nullptr;
            if (scheme.TemplateId() > 0) Registry().FindScheme(scheme.TemplateId(), templateScheme);
            if (templateScheme == &scheme) templateScheme = nullptr;
            const TSchemeColumns columns = MakeSchemeColumns(
                scheme, templateScheme, templateScheme != nullptr ? templateScheme->SourceBuild() : 0);
            EditRow(schemes, "SCHEME_ID", id, missing, [&](TDataSet& row) {
                if (templateGone) row.FieldByName("TEMPLATE_ID").SetValue(0);
                row.FieldByName("TEMPLATE_BUILD").SetValue(columns.templateBuild);
                row.FieldByName("SRC").SetValue(columns.src);
                row.FieldByName("SRC_SIZE").SetValue(static_cast<std::int32_t>(columns.src.size()));
                row.FieldByName("SRC_CRC32").SetValue(static_cast<std::int32_t>(columns.srcCrc32));
                row.FieldByName("COMPLETE_SRC").SetValue(columns.completeSrc);
                row.FieldByName("COMPLETE_SIZE").SetValue(static_cast<std::int32_t>(columns.completeSrc.size()));
                row.FieldByName("COMPLETE_CRC32").SetValue(static_cast<std::int32_t>(columns.completeCrc32));
            });
            schemes.Reload();
            if (schemes.Locate("SCHEME_ID", id)) scheme.SetSourceBuild(IntegerOf(schemes, "SRC_BUILD"));
            AfterSave(scheme);
        });
}

void TSchemeItem::AfterSave(TDesignScheme& scheme) {
    scheme.SetModified(false);
    if (GetDesignerScheme() == &scheme) designer_->Model().ClearModified();
    TVelServerModule& module = ServerModule();
    NotifyChange(module, Schemes(module), kSchemeChanged, 0, scheme.UnitId());
}

void TSchemeItem::SaveChanges(bool /*recursive*/) {
    TDesignScheme* const scheme = GetDesignerScheme();
    if (scheme == nullptr || !scheme->Modified()) return;
    designer_->Model().Save();
}

bool TSchemeItem::PrepareRefresh(bool recursive) {
    ISchemeDesigner* const designer = GetDesigner();
    return (designer == nullptr || designer->Model().CanClose()) && TWorkbenchTreeItem::PrepareRefresh(recursive);
}

namespace {

TDataTreeItem* LoadedChildOfType(TDataTreeItem& item, std::int32_t itemType) {
    item.LoadItems(false, false, false);
    for (TDataTreeItem* const child : item.Items()) {
        if (child->ItemType() == itemType) return child;
    }
    return nullptr;
}

}  // namespace

bool TSchemeItem::GotoLink(IDataTreeView* view) {
    if (view == nullptr) return false;
    const WaitCursor wait;
    TDataTreeItem* found = nullptr;
    if (TProjectItem* const project = GetProjectItem()) {
        if (TDataTreeItem* const resources = LoadedChildOfType(*project, item_type::kResources)) {
            for (TDataTreeItem* const child : resources->Items()) {
                auto* const list = dynamic_cast<TSchemeListItem*>(child);
                if (list == nullptr || list->IsTemplate()) continue;
                found = list->FindScheme(ItemId());
                break;
            }
        }
    }
    if (found == nullptr || !view->SelectItem(found)) {
        ShowMessage(*this, Format("Не удается найти мнемосхему \"%s\"."_cp, ItemName()), TMessageIcon::Warning);
        return false;
    }
    return true;
}

bool TSchemeItem::ShowLink(IDataTreeView* view) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return false;
    ITreeViewBinding* const first = source->DataTree();
    ITreeViewBinding* const second = source->DataTree2();
    ITreeViewBinding* const other = first != nullptr && view == first->View() ? second : first;
    return other != nullptr && GotoLink(other->View());
}

// The project's names for the designer.

bool TSchemeServerNames::GetPointDataType(std::int32_t pointId, std::int32_t& dataType) {
    return module_.GetPointDataType(pointId, dataType);
}

bool TSchemeServerNames::GetPointTypeAndName(std::int32_t pointId, std::int32_t& pointNo, std::string& name) {
    return module_.GetPointNameAndNo(pointId, name, pointNo);
}

bool TSchemeServerNames::GetPointName(std::int32_t pointId, std::string& name) {
    return module_.GetPointName(pointId, name);
}

bool TSchemeServerNames::GetPointDescription(std::int32_t pointId, std::string& description) {
    if (module_.GetPointDescription(pointId, description)) return true;
    // The lookup names a point it does not know by its number; the designer shows no description then.
    description.clear();
    return false;
}

bool TSchemeServerNames::FindPointId(std::string_view text, std::int32_t& pointId) {
    if (text.empty()) {
        pointId = 0;
        return true;
    }
    return module_.FindPointId(text, pointId);
}

bool TSchemeServerNames::GetSchemeName(std::int32_t schemeId, std::string& name) {
    return module_.GetSchemeName(schemeId, name);
}

bool TSchemeServerNames::GetMediaName(std::int32_t mediaId, std::string& name) {
    return module_.GetMediaName(mediaId, name);
}

int TSchemeServerNames::GetStatusBitTable(std::span<StatusBitRecord> table) {
    std::array<StatusBitRecord, kStatusTableSize> all{};
    const int count = module_.GetStatusBitTable(all);
    const std::size_t copied = std::min(table.size(), all.size());
    std::copy_n(all.begin(), copied, table.begin());
    return std::min(count, static_cast<int>(copied));
}

namespace {

bool ToSchemeList(bool read, NameList& names, std::vector<TSchemeListEntry>& list) {
    list.clear();
    if (!read) return false;
    list.reserve(names.size());
    for (NamedId& entry : names) list.push_back({entry.id, std::move(entry.name)});
    return true;
}

}  // namespace

bool TSchemeServerNames::GetSchemeList(std::vector<TSchemeListEntry>& schemes) {
    NameList names;
    return ToSchemeList(module_.GetSchemeList(/*schemeType=*/0, names), names, schemes);
}

bool TSchemeServerNames::FindSchemeId(std::string_view text, std::int32_t& schemeId) {
    return module_.FindSchemeId(text, schemeId);
}

bool TSchemeServerNames::GetMediaList(std::int32_t mediaKind, std::vector<TSchemeListEntry>& media) {
    NameList names;
    return ToSchemeList(module_.GetMediaList(mediaKind, names), names, media);
}

bool TSchemeServerNames::FindMediaId(std::int32_t mediaKind, std::string_view text, std::int32_t& mediaId) {
    return module_.FindMediaId(mediaKind, text, mediaId);
}

bool TSchemeServerNames::GetArchiveList(std::vector<TSchemeListEntry>& archives) {
    NameList names;
    return ToSchemeList(module_.GetArchiveList(names), names, archives);
}

bool TSchemeServerNames::GetArchiveName(std::int32_t archiveId, std::string& name) {
    return module_.GetArchiveName(archiveId, name);
}

bool TSchemeServerNames::FindArchiveId(std::string_view text, std::int32_t& archiveId) {
    return module_.FindArchiveId(text, archiveId);
}

bool TSchemeServerNames::GetNodeName(std::int32_t nodeId, std::string& name) {
    return module_.GetNodeName(nodeId, name);
}

bool TSchemeServerNames::GetPointInfo(std::int32_t pointId, TSchemePointInfo& info) {
    TrendPointInfo point{.pointId = pointId};
    if (!module_.GetPointInfo(point) || !point.found) return false;
    info = {.name = std::move(point.pointName),
            .description = std::move(point.description),
            .units = std::move(point.euUnits),
            .format = std::move(point.euFormat),
            .dataType = point.daType,
            .euMin = point.euMin,
            .euMax = point.euMax,
            .llLimit = point.llLimit,
            .lLimit = point.lLimit,
            .hLimit = point.hLimit,
            .hhLimit = point.hhLimit};
    return true;
}

bool TSchemeServerNames::GetValueFormats(std::int32_t dataType, std::vector<std::string>& formats) {
    formats.clear();
    NameList names;
    if (!module_.GetEuFormatList(dataType, names)) return false;
    for (NamedId& entry : names) formats.push_back(std::move(entry.name));
    return true;
}

void TSchemeItem::RenameItem(std::string_view newName) {
    const WaitCursor wait;
    ReportingAbort(
        *this,
        Text("Не удается переименовать мнемосхему:\r\r%s."_cp, "Не удается переименовать шаблон мнемосхемы:\r\r%s."_cp),
        [&] {
            TVelServerModule& module = ServerModule();
            EditRow(Schemes(module), "SCHEME_ID", ItemId(), Text(kMissingScheme, kMissingTemplate),
                    [&](TDataSet& row) { row.FieldByName("SCHEME_NAME").SetValue(std::string{newName}); });
            NotifyChange(module, Schemes(module), kSchemeChanged, 0, ItemId());
        });
}

void TSchemeItem::DeleteItem() {
    if (nodeLink_) {
        const std::string question =
            "Вы действительно хотите удалить привязку мнемосхемы?"_cp + std::string{"\r\r"} +
            Format(kUnbindNote, std::string{"Мнемосхема больше не будет отображаться на узле"_cp});
        if (AskYesNo(*this, question)) RemoveFromNode();
        return;
    }
    if (AskYesNo(*this, std::string{Text("Вы действительно хотите удалить мнемосхему?"_cp,
                                         "Вы действительно хотите удалить шаблон мнемосхемы?"_cp)})) {
        DeleteScheme();
    }
}

void TSchemeItem::DeleteScheme() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t id = ItemId();
    if (!Reporting(*this,
                   Text("Не удается удалить мнемосхему:\r\r%s."_cp, "Не удается удалить шаблон мнемосхемы:\r\r%s."_cp),
                   [&] { DeleteRow(Schemes(module), "SCHEME_ID", id); })) {
        return;
    }
    if (IsTemplate()) DetachSchemesFromTemplates(module, {id});
    module.PurgeScheme(id);
    NotifyChange(module, Schemes(module), kSchemeDeleted, 0, id);
}

TSchemeItem* TSchemeItem::DuplicateScheme() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    TClientDataSet2& schemes = Schemes(module);
    if (schemes.Locate("SCHEME_ID", ItemId())) aggr = IntegerOf(schemes, "AGGR_ID");
    const std::int32_t id = ReportingAbort(
        *this,
        Text("Не удается дублировать мнемосхему:\r\r%s"_cp, "Не удается дублировать шаблон мнемосхемы:\r\r%s"_cp),
        [&] { return module.CopyScheme(aggr, 0, ItemId(), SchemeType()); });
    TSchemeListItem* const list = List();
    if (list == nullptr) return nullptr;
    list->AddScheme(id);
    return dynamic_cast<TSchemeItem*>(list->FindChildById(id));
}

void TSchemeItem::BindToNode(std::int32_t nodeId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    if (nodeId != 0) {
        ReportingAbort(*this, "Не удается добавить мнемосхему в список мнемосхем узла:\r\r%s."_cp,
                       [&] { module.SetSchemeNode(ItemId(), nodeId); });
        Reporting(*this, kTaskFailed, [&] { module.AddTasks({kSchemeTask}, nodeId); });
        return;
    }
    TWorkbenchTreeItem* const node = GetNodeItem();
    if (node == nullptr) return;
    ReportingAbort(*this, "Не удается удалить мнемосхему из списка мнемосхем узла:\r\r%s."_cp,
                   [&] { module.SetSchemeNode(ItemId(), -node->ItemId()); });
}

void TSchemeItem::RemoveFromNode() {
    if (nodeLink_) BindToNode(0);
}

void TSchemeItem::SetAggr(std::int32_t aggrId) {
    ReportingAbort(*this,
                   aggrId != 0 ? "Не удается добавить мнемосхему в папку:\r\r%s."_cp
                               : "Не удается удалить мнемосхему из папки:\r\r%s."_cp,
                   [&] { ServerModule().SetSchemeAggr(ItemId(), aggrId); });
}

void TSchemeItem::SetEnabled(bool disabled) {
    TWorkbenchTreeItem* const node = GetNodeItem();
    if (node == nullptr) return;
    const WaitCursor wait;
    ReportingAbort(
        *this, disabled ? "Не удается отключить мнемосхему:\r\r%s."_cp : "Не удается включить мнемосхему:\r\r%s."_cp,
        [&] {
            TVelServerModule& module = ServerModule();
            TClientDataSet2& bindings = module.DataSet("CFG_SCHEME_NODE");
            if (!bindings.Locate("NODE_ID;SCHEME_ID", VarArray{Variant{node->ItemId()}, Variant{ItemId()}})) {
                throw Exception{std::string{kMissingScheme}};
            }
            try {
                bindings.Edit();
                bindings.FieldByName("F_DISABLED").SetValue(disabled ? 1 : 0);
                bindings.Post();
            } catch (...) {
                if (bindings.IsEditing()) bindings.Cancel();
                bindings.CancelUpdates();
                throw;
            }
            ApplyOrCancel(bindings);
            NotifyChange(module, bindings, kSchemeChanged, 0, ItemId());
        });
}

std::vector<TMenuItem> TSchemeItem::GetPopupMenu() {
    return ModulePopupMenu(IsTemplate() ? "SchemeTemplatePopupMenu" : "SchemePopupMenu");
}

std::vector<TMenuItem> TSchemeItem::GetMainMenu(IDataTreeView* view) {
    if (IsTemplate()) return ModuleMainMenu("SchemeTemplateMainMenu", view);
    return ModuleMainMenu("SchemeMainMenu", view,
                          {{"AddScheme1", [this](TMenuItem& head) { return BuildTemplateMenu(head); }}});
}

bool TSchemeItem::BuildTemplateMenu(TMenuItem& head) {
    TVelServerModule* const module = GetServerModule();
    return module != nullptr && TreeModule().BuildTemplateMenu(head, *module, ItemTarget(*this));
}

// The commands.

namespace {

TWorkbenchTreeItem* Current(ITreeCommandTarget& target) {
    return target.CurrentItem(kCurrentItemFlags);
}

// The list itself, the list of a scheme item, or the list of that kind under the resources or libraries item.
TSchemeListItem* ListOf(TWorkbenchTreeItem* item, bool templates) {
    if (auto* const list = dynamic_cast<TSchemeListItem*>(item)) return list;
    if (item == nullptr) return nullptr;
    if (dynamic_cast<TSchemeItem*>(item) != nullptr) return dynamic_cast<TSchemeListItem*>(item->ParentItem());
    if (item->ItemType() != item_type::kResources && item->ItemType() != item_type::kLibraries) return nullptr;
    item->LoadItems(false, false, false);
    for (TDataTreeItem* const child : item->Items()) {
        if (auto* const list = dynamic_cast<TSchemeListItem*>(child);
            list != nullptr && list->IsTemplate() == templates) {
            return list;
        }
    }
    return nullptr;
}

class TNewScheme : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        if (dynamic_cast<TCustomAggrItem*>(item) != nullptr) return true;
        TSchemeListItem* const list = ListOf(item, SchemeType == 1);
        return list != nullptr && list->SchemeType() == SchemeType;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeItem* created = nullptr;
        const bool folder = dynamic_cast<TCustomAggrItem*>(item) != nullptr;
        TSchemeListItem* const list = folder ? nullptr : ListOf(item, SchemeType == 1);
        std::int32_t templateId = TemplateId;
        if (templateId < 0 && (folder || SchemeType != 1)) {
            const auto& choose = BranchServices().chooseTemplate;
            if (!choose ||
                !choose({item->GetServerName(), item->GetProjectGUID(), item->GetProjectName()}, templateId)) {
                return;
            }
        }
        if (folder) {
            created = static_cast<TCustomAggrItem*>(item)->NewScheme(templateId, {});
        } else if (list != nullptr) {
            created = SchemeType == 1 ? list->NewTemplate() : list->NewScheme(templateId);
        }
        if (created == nullptr) return;
        target.SelectItem(*created);
        if (auto* const scheme = dynamic_cast<TSchemeItem*>(created)) scheme->OpenDesigner();
    }
};

class TSchemeSwitch : public TTreeAction {
public:
    explicit TSchemeSwitch(bool disable) : disable_{disable} {}
    bool HandlesTarget(ITreeCommandTarget& target) override { return Scheme(target) != nullptr; }
    // Of the pair only the entry that changes the scheme's state on its node shows.
    void UpdateTarget(ITreeCommandTarget& target) override {
        TSchemeItem* const scheme = Scheme(target);
        Enabled = true;
        Visible = scheme->GetNodeItem() != nullptr && scheme->IsDisabled() != disable_;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Scheme(target)->SetEnabled(disable_); }

private:
    static TSchemeItem* Scheme(ITreeCommandTarget& target) {
        return dynamic_cast<TSchemeItem*>(target.CurrentItem(ITreeCommandTarget::kFocusedOnly));
    }
    bool disable_;
};

class TSchemeItemEdit : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        return dynamic_cast<TSchemeItem*>(Current(target)) != nullptr;
    }
    void UpdateTarget(ITreeCommandTarget& /*target*/) override {
        Enabled = static_cast<bool>(SchemeServices().attachDesigner);
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        dynamic_cast<TSchemeItem*>(Current(target))->OpenDesigner();
    }
};

template <class T, class... Args>
void Register(std::string_view name, Args... args) {
    RegisterTreeActionClass(name, [=] { return std::make_unique<T>(args...); });
}

}  // namespace

void RegisterSchemeBranch() {
    RegisterTreeItemClass(item_type::kSchemeList, [](TWorkbenchTreeItem& parent, int variant) -> TWorkbenchTreeItem* {
        auto* const list = TDataTreeItem::Create<TSchemeListItem>(&parent);
        list->SetSchemeType(variant == 1 ? 1 : 0);
        return list;
    });
    Register<TNewScheme>("TNewScheme");
    Register<TSchemeSwitch>("TSchemeDisable", true);
    Register<TSchemeSwitch>("TSchemeEnable", false);
    Register<TSchemeItemEdit>("TSchemeItemEdit");
}

}  // namespace velmora
