#include "desktop/workbench/tree/programs/program_items.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/digest/crc.h"
#include "core/points/point_fields.h"
#include "desktop/common/datagrid/db_grid.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/common/runtime_names/type_conversion.h"
#include "desktop/iec/model/editing/notifications.h"
#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/program_text.h"
#include "desktop/iec/model/units/unit_template.h"
#include "desktop/workbench/server/server_module.h"
#include "desktop/workbench/tree/commands/project_actions.h"
#include "desktop/workbench/tree/editing/item_edits.h"
#include "desktop/workbench/tree/editing/payload.h"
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
#include "runtime/plcvm/lib/image/image.h"
#include "server/interfaces/constants.h"

namespace velmora {

VELMORA_DESCRIBE(TProgramListItem) {}
VELMORA_DESCRIBE(TProgramItem) {}

namespace {

constexpr int kProgramChanged = 151, kProgramAdded = 152, kProgramDeleted = 153, kNodePrograms = 154,
              kFolderPrograms = 155;
constexpr std::int32_t kProgramTask = 23;
constexpr std::int32_t kStructuredText = 3, kFunctionBlockDiagram = 5;
constexpr std::int32_t kFolderListImage = 18, kProjectListImage = 54, kProgramImage = 55, kOtherProgramImage = 15;
constexpr std::int32_t kValueField = 44;
constexpr std::int32_t kLastElementaryType = 21, kLastValueType = 7;

constexpr std::string_view kMissingProgram = "Программа не существует.\rВозможно, она удалена другим пользователем"_cp;
constexpr std::string_view kTaskFailed = "Не удается добавить задачу расчета программ в список задач узла:\r\r%s."_cp;
constexpr std::string_view kUnbindNote =
    "Удаление привязки не приведет к удалению программы. %s. Для удаления программы используйте папку \"Ресурсы "
    "проекта\"."_cp;
constexpr std::string_view kUnbindNotes =
    "Удаление привязки не приведет к удалению программ. %s. Для удаления программ используйте папку \"Ресурсы "
    "проекта\"."_cp;

std::string NumberText(std::int32_t value) {
    return std::to_string(value);
}

TClientDataSet2& Programs(TVelServerModule& module) {
    return module.DataSet("CFG_PROGRAMS");
}

void LocateProgram(TClientDataSet2& programs, std::int32_t id) {
    if (!programs.Locate("PROGRAM_ID", id)) throw Exception{std::string{kMissingProgram}};
}

bool HasField(const TDataSet& rows, std::string_view name) {
    return rows.FindField(name) != nullptr;
}

// The lines of the compiler's messages, where no window writes them with their sources.
void WriteMessageLines(std::string_view prefix, int& errors, int& warnings, int& hints) {
    if (const auto& write = ProgramServices().writeCompilerMessages) {
        write(prefix, errors, warnings, hints);
        return;
    }
    errors = warnings = hints = 0;
    for (const TCompileMessage& message : GetCompilerMessages()) {
        switch (message.kind) {
            case TCompileMessageKind::Hint: ++hints; break;
            case TCompileMessageKind::Warning: ++warnings; break;
            case TCompileMessageKind::Error: ++errors; break;
        }
        const bool placedElsewhere = message.hasPosition && message.sourceKind != TMessageSourceKind::St &&
                                     message.sourceKind != TMessageSourceKind::Fbd;
        if (const auto& add = TreeServices().outputAdd; add && !placedElsewhere) {
            add(CompilerMessageToStr(message, prefix));
        }
    }
}

void OutputLine(const std::string& line) {
    if (const auto& add = TreeServices().outputAdd) add(line);
}

void OutputShowCleared() {
    if (const auto& show = TreeServices().outputShow) show();
    if (const auto& clear = TreeServices().outputClear) clear();
}

std::string OneLine(std::string_view text) {
    std::string line;
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (!inBreak) line += ' ';
            inBreak = true;
        } else {
            line += c;
            inBreak = false;
        }
    }
    return line;
}

}  // namespace

ProgramTreeServices& ProgramServices() {
    static ProgramTreeServices services;
    return services;
}

std::int32_t ProgramImageIndex(std::int32_t language) {
    return language == kStructuredText || language == kFunctionBlockDiagram ? kProgramImage : kOtherProgramImage;
}

// Re-mapping.

int RemapProgram(TProgram& program, const std::function<std::int32_t(std::int32_t oldId)>& map) {
    int changed = 0;
    std::vector<TCustomUnitContainer*> units = program.Units();
    units.insert(units.begin(), &program);
    const auto remap = [&](TCustomDeclaration& declaration) {
        const std::int32_t old = declaration.PointId();
        if (old <= 0) return;
        std::int32_t mapped = map(old);
        if (mapped == 0) mapped = -std::abs(old);
        declaration.SetPointId(mapped);
        if (mapped != old) ++changed;
    };
    for (TCustomUnitContainer* const unit : units) {
        TCustomUnitTemplate* const declarations = unit->Template();
        if (declarations == nullptr) continue;
        for (const TVarList* const list :
             {&declarations->Inputs(), &declarations->Outputs(), &declarations->Locals()}) {
            for (TCustomDeclaration* const var : list->Items()) remap(*var);
        }
        for (TCustomDeclaration* const constant : declarations->Consts().Items()) remap(*constant);
    }
    return changed;
}

int RemapProgramPoints(std::string& text, const std::function<std::int32_t(std::int32_t oldId)>& map) {
    try {
        const Owned<TProgram> program = NewOwned<TProgram>();
        ProgramFromText(*program, text);
        const int changed = RemapProgram(*program, map);
        if (changed > 0) text = UnitToText(*program);
        return changed;
    } catch (const std::exception&) {
        return 0;
    }
}

// The list.

TProgramListItem::TProgramListItem() {
    SetItemName("Программы"_cp);
    SetItemType(item_type::kProgramList);
    TDataTreeCapabilities capabilities = GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::HasChildren, TDataTreeCapability::Paste, TDataTreeCapability::Print,
          TDataTreeCapability::Export, TDataTreeCapability::ItemsCount, TDataTreeCapability::Drop,
          TDataTreeCapability::DeleteItems, TDataTreeCapability::DuplicateItems, TDataTreeCapability::CutItems,
          TDataTreeCapability::CopyItems, TDataTreeCapability::DragItems}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

bool TProgramListItem::IsNodeList() {
    return GetNodeItem() != nullptr;
}

std::int32_t TProgramListItem::NodeId() {
    TWorkbenchTreeItem* const node = GetNodeItem();
    return node != nullptr ? node->ItemId() : 0;
}

bool TProgramListItem::FolderId(std::int32_t& aggrId) {
    TWorkbenchTreeItem* const folder = GetAggrItem();
    aggrId = folder != nullptr ? folder->ItemId() : 0;
    return folder != nullptr;
}

std::string TProgramListItem::GetFilterText() {
    std::int32_t aggr = 0;
    if (IsNodeList()) return "NOT (NODE_ID IS NULL) AND NODE_ID=" + NumberText(NodeId());
    if (FolderId(aggr)) {
        return aggr != 0 ? "NOT (AGGR_ID IS NULL) AND AGGR_ID=" + NumberText(aggr)
                         : std::string{"(AGGR_ID IS NULL) OR (AGGR_ID=0)"};
    }
    return {};
}

std::string TProgramListItem::GetDisplayName() const {
    return const_cast<TProgramListItem*>(this)->IsNodeList() ? "Исполняемые программы"_cp : "Программы"_cp;
}

std::string TProgramListItem::GetCaption() const {
    auto* const self = const_cast<TProgramListItem*>(this);
    std::string caption = GetProjectName() + " - ";
    if (TWorkbenchTreeItem* const folder = self->GetAggrItem()) caption += folder->ItemName() + " - ";
    if (TWorkbenchTreeItem* const node = self->GetNodeItem()) caption += node->ItemName() + " - ";
    return caption + GetDisplayName();
}

std::int32_t TProgramListItem::GetImageIndex() const {
    auto* const self = const_cast<TProgramListItem*>(this);
    std::int32_t aggr = 0;
    return self->IsNodeList() || self->FolderId(aggr) ? kFolderListImage : kProjectListImage;
}

std::string TProgramListItem::GetItemDescription() const {
    auto* const self = const_cast<TProgramListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList()) return "Список прикладных программ, исполняемых на узле"_cp;
    if (self->FolderId(aggr)) return "Список прикладных программ папки"_cp;
    return "Все прикладные программы проекта"_cp;
}

std::string TProgramListItem::GetEmptyText() const {
    if (Error()) return ErrorText();
    if (!ItemsLoaded()) return "Загрузка списка программ..."_cp;
    auto* const self = const_cast<TProgramListItem*>(this);
    std::int32_t aggr = 0;
    if (self->IsNodeList()) {
        return "Нет программ, исполняемых на узле. Щелкните здесь правой кнопкой мыши, чтобы создать новую или "
               "добавить существующую программу."_cp;
    }
    if (self->FolderId(aggr)) {
        return "Нет программ в папке. Щелкните здесь правой кнопкой мыши, чтобы создать новую программу."_cp;
    }
    return "Нет программ в проекте.  Щелкните здесь правой кнопкой мыши, чтобы создать новую программу."_cp;
}

bool TProgramListItem::GetVisible() const {
    std::int32_t aggr = 0;
    if (const_cast<TProgramListItem*>(this)->FolderId(aggr) && ItemsLoaded() && GetItemCount() == 0) {
        return false;
    }
    return TWorkbenchListItem::GetVisible();
}

TDataSet* TProgramListItem::ListDataSet() {
    if (!ItemsLoaded()) return nullptr;
    TVelServerModule* const module = GetServerModule();
    if (module == nullptr) return nullptr;
    TClientDataSet2& view = module->DataSet(IsNodeList() ? "CFG_PROGRAM_NODE" : "CFG_PROGRAMS")
                                .GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter = GetFilterText();
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TProgramListItem::Changed(bool childItems) {
    std::int32_t aggr = 0;
    if (childItems && FolderId(aggr)) {
        if (TWorkbenchTreeItem* const folder = GetAggrItem(); folder != nullptr && folder != this) {
            folder->Changed(true);
            return;
        }
    }
    TWorkbenchListItem::Changed(childItems);
}

void TProgramListItem::LoadItems(bool mode, bool reload, bool recursive) {
    const bool refresh = reload && ItemsLoaded() && !Error();
    TWorkbenchListItem::LoadItems(mode, reload, recursive);
    if (!refresh || !recursive || Error()) return;
    for (TDataTreeItem* const child : std::vector{Items()}) {
        if (auto* const program = dynamic_cast<TProgramItem*>(child)) program->RefreshEditor(false);
    }
}

std::string_view TProgramListItem::LoadErrorFormat() const {
    return "Ошибка загрузки списка программ. %s."_cp;
}

ListLoadMessages TProgramListItem::LoadMessages() const {
    std::int32_t aggr = 0;
    if (const_cast<TProgramListItem*>(this)->FolderId(aggr) && aggr != 0) return {};
    return {"Не удается загрузить список программ:\r\r%s."_cp, "Не удается обновить список программ:\r\r%s."_cp};
}

void TProgramListItem::LoadRecords(TVelServerModule& module) {
    for (const std::string_view table :
         {"CFG_TIME_ZONE", "CFG_NODES", "CFG_POINTS", "CFG_PROGRAMS", "CFG_PROGRAM_NODE"}) {
        module.RefreshDataSet(module.DataSet(table));
    }
    const bool node = IsNodeList();
    TClientDataSet2 rows;
    rows.CloneCursor(module.DataSet(node ? "CFG_PROGRAM_NODE" : "CFG_PROGRAMS"), /*reset=*/true);
    const std::string filter = GetFilterText();
    rows.SetFilter(filter);
    rows.SetFiltered(!filter.empty());
    for (rows.First(); !rows.Eof(); rows.Next()) {
        TProgramItem* const item = Claim<TProgramItem>(IntegerOf(rows, "PROGRAM_ID"), [&] {
            auto* const program = TDataTreeItem::Create<TProgramItem>(this);
            program->SetNodeLink(node);
            return program;
        });
        item->Assign(rows);
    }
}

TProgramItem* TProgramListItem::FindOrAddProgram(const TDataSet& rows) {
    std::int32_t aggr = 0;
    if (FolderId(aggr) && IntegerOf(rows, "AGGR_ID") != aggr) return nullptr;
    const bool node = IsNodeList();
    if (node && IntegerOf(rows, "NODE_ID") != NodeId()) return nullptr;
    return AdoptRecord<TProgramItem>(IntegerOf(rows, "PROGRAM_ID"), rows,
                                     [node](TProgramItem& item) { item.SetNodeLink(node); });
}

void TProgramListItem::HandleChange(const ChangeNotice& notice) {
    if (notice.changeCode != kNodePrograms) {
        FollowBoundListChange(*this, notice,
                              BoundListSteps<TProgramItem>{
                                  .codes = {kProgramChanged, kProgramAdded, kProgramDeleted, kFolderPrograms},
                                  .hasWindow = [](TProgramItem& program) { return program.GetEditor() != nullptr; },
                                  .adopt = [this](const TDataSet& rows) { return FindOrAddProgram(rows) != nullptr; }});
        return;
    }
    if (!IsNodeList()) return;
    if (notice.parentId >= 0 || notice.itemId == 0) {
        ReloadBoundList(*this);
    } else if (-notice.parentId == NodeId()) {
        ReleaseBoundChild(*this, notice.itemId);
    }
}

TProgramItem* TProgramListItem::FindProgram(std::int32_t programId) {
    if (!ItemsLoaded()) LoadItems(false, false, false);
    return dynamic_cast<TProgramItem*>(FindChildById(programId));
}

TProgramItem* TProgramListItem::NewProgram(std::int32_t language, const std::string& name, const std::string& source) {
    const WaitCursor wait;
    const std::int32_t id = ReportingAbort(*this, "Не удается создать программу:\r\r%s."_cp,
                                           [&] { return ServerModule().NewProgram(language, name, source); });
    try {
        AddProgram(id);
    } catch (const std::exception&) {
        // The program stands in the project; its binding is left to the user.
    }
    return FindProgram(id);
}

void TProgramListItem::AddProgramTask() {
    Reporting(*this, kTaskFailed, [&] { ServerModule().AddTasks({kProgramTask}, NodeId()); });
}

TProgramItem* TProgramListItem::AddProgram(std::int32_t programId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        ReportingAbort(*this, "Не удается добавить программу в список программ узла:\r\r%s."_cp,
                       [&] { module.SetProgramNode(programId, NodeId()); });
        AddProgramTask();
    } else if (FolderId(aggr)) {
        ReportingAbort(*this, "Не удается добавить программу в папку:\r\r%s."_cp,
                       [&] { module.SetProgramAggr(programId, aggr); });
    }
    return ItemsLoaded() ? dynamic_cast<TProgramItem*>(FindChildById(programId)) : nullptr;
}

void TProgramListItem::AddPrograms(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    if (bookmarks.empty()) return;
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    if (IsNodeList()) {
        ReportingAbort(*this,
                       ByCount(bookmarks.size(), "Не удается добавить программу в список программ узла:\r\r%s."_cp,
                               "Не удается добавить программы в список программ узла:\r\r%s."_cp),
                       [&] { module.SetProgramsNode(bookmarks, NodeId()); });
        AddProgramTask();
    } else if (FolderId(aggr)) {
        ReportingAbort(*this,
                       ByCount(bookmarks.size(), "Не удается добавить программу в папку:\r\r%s."_cp,
                               "Не удается добавить программы в папку:\r\r%s."_cp),
                       [&] { module.SetProgramsAggr(bookmarks, aggr); });
    }
}

void TProgramListItem::NodeRowsToProgramRows(TStringList& rows) {
    if (!IsNodeList()) return;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& bindings = module.DataSet("CFG_PROGRAM_NODE");
    TClientDataSet2& programs = Programs(module);
    TStringList converted;
    for (const TBookmark bookmark : RowBookmarks(rows)) {
        bindings.GotoBookmark(bookmark);
        LocateProgram(programs, IntegerOf(bindings, "PROGRAM_ID"));
        converted.Add(BookmarkToStr(programs.GetBookmark()));
    }
    rows.Assign(converted);
}

void TProgramListItem::DeleteItems(const TStringList& rows) {
    const std::size_t count = rows.Count();
    if (count == 0) return;
    const auto counted = [&](std::string_view one, std::string_view several) {
        return count < 2 ? std::string{one} : Format(several, static_cast<int>(count));
    };
    std::string question;
    if (IsNodeList()) {
        question = counted("Вы действительно хотите удалить привязку программы?"_cp,
                           "Вы действительно хотите удалить привязку программ (%d шт.)?"_cp) +
                   "\r\r" +
                   (count < 2 ? Format(kUnbindNote, std::string{"Программа больше не будет исполняться на узле"_cp})
                              : Format(kUnbindNotes, std::string{"Программы больше не будут исполняться на узле"_cp}));
    } else {
        question = counted("Вы действительно хотите удалить программу?"_cp,
                           "Вы действительно хотите удалить программы (%d шт.)?"_cp);
    }
    if (!AskYesNo(*this, question)) return;
    IsNodeList() ? RemoveFromNode(rows) : DeletePrograms(rows);
}

void TProgramListItem::RemoveFromNode(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& bindings = module.DataSet("CFG_PROGRAM_NODE");
    ReportingAbort(*this,
                   ByCount(bookmarks.size(), "Не удается удалить программу из списка программ узла:\r\r%s."_cp,
                           "Не удается удалить программы из списка программ узла:\r\r%s."_cp),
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
    NotifyChange(module, bindings, kNodePrograms, -NodeId(), 0);
}

void TProgramListItem::DeletePrograms(const TStringList& rows) {
    const std::vector<TBookmark> bookmarks = RowBookmarks(rows);
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& programs = Programs(module);
    std::vector<std::int32_t> deleted;
    const bool done = Reporting(
        *this,
        ByCount(bookmarks.size(), "Не удается удалить программу:\r\r%s."_cp, "Не удается удалить программы:\r\r%s."_cp),
        [&] {
            try {
                for (const TBookmark bookmark : bookmarks) {
                    programs.GotoBookmark(bookmark);
                    deleted.push_back(IntegerOf(programs, "PROGRAM_ID"));
                    programs.Delete();
                }
            } catch (...) {
                programs.CancelUpdates();
                throw;
            }
            ApplyOrCancel(programs);
        });
    if (!done) return;
    for (const std::int32_t id : deleted) module.PurgeProgram(id);
    NotifyChange(module, programs, kProgramDeleted, 0, 0);
}

void TProgramListItem::DragOver(TComponent& source, bool& accept) {
    TWorkbenchListItem::DragOver(source, accept);
    std::int32_t aggr = 0;
    if (auto* const item = dynamic_cast<TWorkbenchTreeItem*>(&source);
        item != nullptr && item->GetProjectGUID() != GetProjectGUID()) {
        accept = false;
        return;
    }
    if (!IsNodeList() && !FolderId(aggr)) return;
    if (auto* const program = dynamic_cast<TProgramItem*>(&source)) {
        accept = program->GetProjectGUID() == GetProjectGUID();
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        auto* const list = dynamic_cast<TProgramListItem*>(grid->shown);
        accept = list != nullptr && list != this && list->GetProjectGUID() == GetProjectGUID();
    } else {
        accept = false;
    }
}

void TProgramListItem::DragDrop(TComponent& source) {
    TDataTreeItem* const root = GetItemSource() != nullptr ? GetItemSource()->GetRootItem() : nullptr;
    if (root != nullptr) root->BeginUpdate();
    const ScopeExit end{[&] {
        if (root != nullptr) root->EndUpdate();
    }};
    if (auto* const program = dynamic_cast<TProgramItem*>(&source)) {
        AddProgram(program->ItemId());
    } else if (const std::optional<GridDrag> grid = AsGridDrag(source)) {
        TStringList rows = grid->rows;
        if (auto* const list = dynamic_cast<TProgramListItem*>(grid->shown)) list->NodeRowsToProgramRows(rows);
        AddPrograms(rows);
    }
}

void TProgramListItem::CompileAll(bool& stopOnError) {
    LoadItems(false, false, false);
    if (Error()) return;
    std::vector<IIecProgramItem*> chosen;
    if (const auto& choose = ProgramServices().chooseCompileAll) {
        if (!choose(*this, chosen, stopOnError)) return;
    } else {
        for (TDataTreeItem* const child : Items()) {
            if (auto* const program = dynamic_cast<TProgramItem*>(child)) chosen.push_back(program);
        }
    }
    OutputShowCleared();
    OutputLine("Начата компиляция выбранных программ"_cp);
    int started = 0, failures = 0;
    std::string failed;
    // Each program is stored in a transaction of its own, so that a failure keeps those stored before it; they
    // share one checked connection to the database.
    std::optional<TVelServerModule::DatabaseKeep> keep;
    if (TVelServerModule* const module = GetServerModule()) keep.emplace(*module);
    for (IIecProgramItem* const program : chosen) {
        ++started;
        if (!program->Compile(started, true)) {
            failed += "\r- " + program->GetProgramName();
            ++failures;
            if (stopOnError) break;
        }
    }
    keep.reset();  // before the message, which waits for the user
    OutputLine(
        Format("Компиляция выбранных программ завершена: компилировано программ %d из %d, из них с ошибками %d"_cp,
               started, static_cast<int>(chosen.size()), failures));
    if (failures > 0) {
        ShowMessage(*this, "Компиляция программ завершена. Обнаружены ошибки в следующих программах:\r"_cp + failed,
                    TMessageIcon::Warning);
    } else {
        ShowMessage(*this, std::string{"Компиляция программ завершена. Ошибок не обнаружено."_cp},
                    TMessageIcon::Information);
    }
}

std::vector<TMenuItem> TProgramListItem::GetPopupMenu() {
    return ModulePopupMenu("ProgramsPopupMenu");
}

std::vector<TMenuItem> TProgramListItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("ProgramsMainMenu", view);
}

// The program.

TProgramItem::TProgramItem() {
    SetItemType(item_type::kProgram);
    SetEmptyText("Для просмотра подробных сведений о программе переключитесь в режим отображения таблицы."_cp);
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    for (const TDataTreeCapability bit :
         {TDataTreeCapability::ClickItem, TDataTreeCapability::Delete, TDataTreeCapability::Rename,
          TDataTreeCapability::Duplicate, TDataTreeCapability::Cut, TDataTreeCapability::Copy,
          TDataTreeCapability::Save, TDataTreeCapability::ItemsCount, TDataTreeCapability::GotoLink,
          TDataTreeCapability::ShowLink, TDataTreeCapability::ShowDescription,
          // Dragged onto a node's list or a folder, which bind it there.
          TDataTreeCapability::Drag}) {
        capabilities.Include(bit);
    }
    SetCapabilities(capabilities);
}

TDataTreeCapabilities TProgramItem::GetCapabilities() const {
    TDataTreeCapabilities capabilities = TWorkbenchTreeItem::GetCapabilities();
    if (!nodeLink_) {
        capabilities.Exclude(TDataTreeCapability::GotoLink);
        capabilities.Exclude(TDataTreeCapability::ShowLink);
    }
    return capabilities;
}

std::int32_t TProgramItem::GetOverlayIndex() const {
    return nodeLink_ ? (flags_ & 1) : -1;
}

TDataSet* TProgramItem::GetDataSet() {
    TVelServerModule* const module = ConnectedServerModule();
    if (module == nullptr) return nullptr;
    TWorkbenchTreeItem* const node = GetNodeItem();
    const bool binding = nodeLink_ && node != nullptr;
    TClientDataSet2& view =
        module->DataSet(binding ? "CFG_PROGRAM_NODE" : "CFG_PROGRAMS").GetDetailDataSet(TClientDataSet2::kViewDetail);
    const std::string filter =
        binding ? Format("NODE_ID=%d AND PROGRAM_ID=%d", node->ItemId(), ItemId()) : Format("PROGRAM_ID=%d", ItemId());
    if (view.Filter() != filter) view.SetFilter(filter);
    view.SetFiltered(true);
    return &view;
}

void TProgramItem::Assign(const TDataSet& rows) {
    if (IntegerOf(rows, "PROGRAM_ID") != ItemId()) return;
    BeginUpdate();
    const ScopeExit end{[this] { EndUpdate(); }};
    SetItemNo(IntegerOf(rows, "PROGRAM_NO"));
    SetItemName(TextOf(rows, "PROGRAM_NAME"));
    SetItemDescription(TextOf(rows, "DESCRIPTION"));
    language_ = IntegerOf(rows, "SRC_LANG");
    if (const std::optional<bool> off = BindingSwitch(rows, nodeLink_ ? GetNodeItem() : nullptr)) {
        SetFlags(*off ? (flags_ | 1) : (flags_ & ~1));
    }
    if (TProgram* const program = GetEditedProgram(); program != nullptr && program->GetProgramName() != ItemName()) {
        program->SetProgramName(ItemName());
        editor_->SetCaption(ItemName());
        GetUnitNotifyCenter().Notify(this, program, 5);
    }
}

void TProgramItem::SetFlags(std::uint8_t flags) {
    const bool changed = ((flags ^ flags_) & 1) != 0;
    flags_ = flags;
    if (changed) Changed(false);
}

TProgramItem::~TProgramItem() {
    CloseEditor();
}

bool TProgramItem::CanGotoLink() const {
    return nodeLink_ && TWorkbenchTreeItem::CanGotoLink();
}

bool TProgramItem::CanShowLink() const {
    TWorkbenchTreeSource* const source = GetTreeSource();
    return nodeLink_ && source != nullptr && source->DataTree2() != nullptr && TWorkbenchTreeItem::CanShowLink();
}

bool TProgramItem::CanSave() const {
    if (!TWorkbenchTreeItem::CanSave()) return false;
    TProgram* const program = const_cast<TProgramItem*>(this)->GetEditedProgram();
    return program != nullptr && program->IsChanged();
}

void TProgramItem::ClickItem() {
    OpenEditor();
}

void TProgramItem::ShowSource() {
    OpenEditor();
}

bool TProgramItem::CanShowSource() {
    return static_cast<bool>(ProgramServices().attachEditor);
}

IProgramEditor* TProgramItem::GetEditor() {
    if (editor_ && !editor_->Alive()) editor_.reset();
    return editor_.get();
}

TProgram* TProgramItem::GetEditedProgram() {
    IProgramEditor* const editor = GetEditor();
    return editor != nullptr ? editor->Program() : nullptr;
}

bool TProgramItem::IsDebugging() {
    IProgramEditor* const editor = GetEditor();
    return editor != nullptr && editor->IsDebugging();
}

void TProgramItem::CloseEditor() {
    if (std::unique_ptr<IProgramEditor> editor = std::move(editor_); editor && editor->Alive()) editor->CloseWindow();
}

void TProgramItem::OpenEditor() {
    const auto& attach = ProgramServices().attachEditor;
    if (!attach) return;
    const WaitCursor wait;
    if (GetEditor() == nullptr) {
        TWorkbenchTreeSource* const source = GetTreeSource();
        IEditorWindow* const window =
            source != nullptr
                ? source->DoCreateEditorWindow(kProgramEditorType, GetServerName(), GetProjectGUID(), ItemName())
                : nullptr;
        if (window == nullptr) return;
        try {
            // A window that hosts some other form is not the program's: it is left as it is.
            editor_ = attach(*this, *window, true);
            if (!editor_) return;
            if (editor_->Program() == nullptr) editor_->SetProgram(LoadProgram());
            CheckPointLinks(*editor_->Program(), true);
        } catch (const EAbort&) {
            // Ended without a word, but not with an empty tab left open.
            CloseEditor();
            window->Close();
            throw;
        } catch (const std::exception& error) {
            CloseEditor();
            window->Close();
            ReportFailure(*this, "Не удается загрузить программу:\r\r%s."_cp, error);
            Abort();
        }
    }
    editor_->Show();
}

std::unique_ptr<TProgram> TProgramItem::LoadProgram() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    TClientDataSet2& programs = Programs(module);
    LocateProgram(programs, ItemId());
    auto program = std::make_unique<TProgram>();
    try {
        ProgramFromText(*program, TextOf(programs, "SRC"));
    } catch (const EParserError&) {
        throw Exception{std::string{"Программа не является правильной программой или формат не поддерживается"_cp}};
    } catch (const EInvalidCast&) {
        throw Exception{std::string{"Программа не является правильной программой или формат не поддерживается"_cp}};
    }
    if (TCustomUnitTemplate* const unit = program->Template()) unit->SetUnitId(ItemId());
    program->SetProgramName(ItemName());
    program->SourceBuild = IntegerOf(programs, "SRC_BUILD");
    // A program brought up to date while it was read can be saved as it now is.
    program->SetChanged(program->HasStateFlags());
    program->PublishUnitTemplates();
    return program;
}

void TProgramItem::FlushEditor() {
    if (IProgramEditor* const editor = GetEditor()) editor->FlushViews();
}

void TProgramItem::AfterSave() {
    if (IProgramEditor* const editor = GetEditor()) editor->ClearModified();
    TVelServerModule& module = ServerModule();
    NotifyChange(module, Programs(module), kProgramChanged, 0, ItemId());
}

void TProgramItem::SaveEditedProgram() {
    TProgram* const program = GetEditedProgram();
    if (program == nullptr || !program->IsChanged()) return;
    const WaitCursor wait;
    ReportingAbort(*this, "Не удается сохранить программу:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        // Reopened when the server went away since, so that a save after its restart finds the record.
        module.OpenProject();
        TClientDataSet2& programs = Programs(module);
        if (!programs.Active()) programs.Open();
        LocateProgram(programs, ItemId());
        FlushEditor();
        const std::string text = UnitToText(*program);
        EditRow(programs, "PROGRAM_ID", ItemId(), kMissingProgram, [&](TDataSet& row) {
            row.FieldByName("SRC").SetValue(text);
            if (HasField(row, "SRC_CRC32"))
                row.FieldByName("SRC_CRC32").SetValue(static_cast<std::int32_t>(Crc32Str(text)));
        });
        programs.Reload();
        if (programs.Locate("PROGRAM_ID", ItemId())) program->SourceBuild = IntegerOf(programs, "SRC_BUILD");
        AfterSave();
    });
}

void TProgramItem::SaveChanges(bool /*recursive*/) {
    SaveEditedProgram();
}

bool TProgramItem::SaveProgram() {
    try {
        SaveEditedProgram();
        return true;
    } catch (const EAbort&) {
        return false;
    }
}

bool TProgramItem::PrepareRefresh(bool recursive) {
    IProgramEditor* const editor = GetEditor();
    return (editor == nullptr || editor->CloseQuery()) && TWorkbenchTreeItem::PrepareRefresh(recursive);
}

void TProgramItem::RefreshEditor(bool force) {
    IProgramEditor* const editor = GetEditor();
    if (editor == nullptr) return;
    const WaitCursor wait;
    const std::string name = ItemName();
    try {
        TClientDataSet2& programs = Programs(ServerModule());
        if (!programs.Locate("PROGRAM_ID", ItemId())) {
            CloseEditor();
            return;
        }
        TProgram* const current = editor->Program();
        if (force || current == nullptr || IntegerOf(programs, "SRC_BUILD") != current->SourceBuild ||
            current->IsChanged()) {
            std::unique_ptr<TProgram> fresh = LoadProgram();
            TUnitNotifyCenter& units = GetUnitNotifyCenter();
            for (const int code : {60, 50, 41}) units.Notify(this, nullptr, code);
            editor->SetProgram(std::move(fresh));
            units.RemoveLinksOf(1);
            editor->ActivateLink();
            units.Notify(this, editor->Object(), 60);
        }
        if (TProgram* const program = editor->Program()) CheckPointLinks(*program, false);
    } catch (const EAbort&) {
        CloseEditor();
    } catch (const std::exception& error) {
        CloseEditor();
        ReportFailure(*this, "Не удается обновить программу \"%s\":\r\r%s."_cp, name, error);
    }
}

void TProgramItem::UpdatePointLinks() {
    TProgram* const program = GetEditedProgram();
    if (program == nullptr) return;
    const WaitCursor wait;
    try {
        CheckPointLinks(*program, false);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        ReportFailure(*this, "Не удается обновить список связанных точек программы \"%s\":\r\r%s."_cp,
                      program->GetProgramName(), error);
        Abort();
    }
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

bool TProgramItem::GotoLink(IDataTreeView* view) {
    if (view == nullptr) return false;
    const WaitCursor wait;
    TDataTreeItem* found = nullptr;
    if (TProjectItem* const project = GetProjectItem()) {
        if (TDataTreeItem* const resources = LoadedChildOfType(*project, item_type::kResources)) {
            if (TDataTreeItem* const list = LoadedChildOfType(*resources, item_type::kProgramList)) {
                list->LoadItems(false, false, false);
                if (auto* const programs = dynamic_cast<TProgramListItem*>(list))
                    found = programs->FindProgram(ItemId());
            }
        }
    }
    if (found == nullptr || !view->SelectItem(found)) {
        ShowMessage(*this, Format("Не удается найти программу \"%s\"."_cp, ItemName()), TMessageIcon::Warning);
        return false;
    }
    return true;
}

bool TProgramItem::ShowLink(IDataTreeView* view) {
    TWorkbenchTreeSource* const source = GetTreeSource();
    if (source == nullptr) return false;
    ITreeViewBinding* const first = source->DataTree();
    ITreeViewBinding* const second = source->DataTree2();
    ITreeViewBinding* const other = first != nullptr && view == first->View() ? second : first;
    return other != nullptr && GotoLink(other->View());
}

int TProgramItem::CheckPointLinks(TProgram& program, bool warn) {
    TVelServerModule& module = ServerModule();
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    std::unordered_set<std::int32_t> existing;
    TClientDataSet2 rows;
    rows.CloneCursor(points, /*reset=*/true);
    for (rows.First(); !rows.Eof(); rows.Next()) existing.insert(IntegerOf(rows, "POINT_ID"));
    const int count = RemapProgram(program, [&](std::int32_t id) { return existing.contains(id) ? id : 0; });
    if (warn && count > 0) {
        ShowMessage(*this, std::string{"В программе обнаружены переменные, связанные с удаленными точками."_cp},
                    TMessageIcon::Warning);
    }
    return count;
}

bool TProgramItem::CheckPointFieldType(IecTypeNo typeNo, std::int32_t pointId, std::int32_t fieldId) {
    const int code = static_cast<int>(typeNo);
    if (code < 1 || code > kLastElementaryType) return false;
    int fieldType = 0;
    if (fieldId == kValueField) {
        std::int32_t daType = 0;
        if (!ServerModule().GetPointDataType(pointId, daType)) return true;
        fieldType = daType;
    } else {
        fieldType = ShmGetPointFieldType(fieldId);
        if (fieldType == -1) return false;
    }
    if (code > kLastValueType) return false;
    return GetTypeConversionKind(code, fieldType) > 0;
}

TCompileEvents TProgramItem::CompilerEvents() {
    TCompileEvents events;
    events.onCheckPointField = [this](IecTypeNo typeNo, std::int32_t pointId, std::int32_t fieldId) {
        return CheckPointFieldType(typeNo, pointId, fieldId);
    };
    events.onGetPointName = [this](std::int32_t pointId) {
        std::string name;
        if (ServerModule().GetPointName(pointId, name)) return name;
        return Format("Точка %d"_cp, pointId);
    };
    return events;
}

std::optional<TPointInfo> TProgramItem::FindPoint(std::int32_t pointId) {
    TVelServerModule& module = ServerModule();
    TPointInfo info;
    if (!module.GetPointName(pointId, info.name)) return std::nullopt;
    module.GetPointDataType(pointId, info.dataType);
    return info;
}

std::optional<std::int32_t> TProgramItem::FindPointId(std::string_view text) {
    std::int32_t pointId = 0;
    if (!ServerModule().FindPointId(text, pointId)) return std::nullopt;
    return pointId;
}

std::optional<std::int32_t> TProgramItem::GetPointIoType(std::int32_t pointId) {
    std::int32_t ioType = 0;
    if (!ServerModule().GetPointIoType(pointId, ioType)) return std::nullopt;
    return ioType;
}

bool TProgramItem::BrowsePoint(std::int32_t& pointId) {
    const auto& browse = ProgramServices().browsePoint;
    return browse && browse(*this, pointId);
}

TVelServerCallback* TProgramItem::ServerCallback() {
    return &ServerModule().Callback();
}

namespace {

// The columns of a points table row that the debugger's point records take, by the row's member.
constexpr std::pair<std::string_view, std::int32_t TDebugPointRow::*> kDebugIntegerColumns[] = {
    {"POINT_NO", &TDebugPointRow::pointNo},
    {"POINT_ID", &TDebugPointRow::pointId},
    {"IDNO", &TDebugPointRow::idno},
    {"IO_TYPE", &TDebugPointRow::ioType},
    {"DA_TYPE", &TDebugPointRow::daType},
    {"F_ARCHIVE", &TDebugPointRow::fArchive},
    {"F_AB_REPL", &TDebugPointRow::fAbRepl},
    {"F_AB_COMPARE", &TDebugPointRow::fAbCompare},
    {"F_AB_CHECK", &TDebugPointRow::fAbCheck},
    {"F_AB_MONO", &TDebugPointRow::fAbMono},
    {"FUNC_1", &TDebugPointRow::func1},
    {"INFO_LEVEL", &TDebugPointRow::infoLevel},
    {"STAT_FALSE_SET", &TDebugPointRow::statFalseSet},
    {"STAT_FALSE_CLR", &TDebugPointRow::statFalseClr},
    {"STAT_CONTROL", &TDebugPointRow::statControl},
    {"GRANT_LEVEL", &TDebugPointRow::grantLevel},
};
constexpr std::pair<std::string_view, double TDebugPointRow::*> kDebugFloatColumns[] = {
    {"EU_MIN", &TDebugPointRow::euMin},           {"EU_MAX", &TDebugPointRow::euMax},
    {"START_VALUE", &TDebugPointRow::startValue}, {"GR_LIMIT", &TDebugPointRow::grLimit},
    {"DEADBAND", &TDebugPointRow::deadband},      {"ZONE_OB", &TDebugPointRow::zoneOb},
    {"ZONE_KZ", &TDebugPointRow::zoneKz},         {"HHH_LIMIT", &TDebugPointRow::hhhLimit},
    {"HH_LIMIT", &TDebugPointRow::hhLimit},       {"H_LIMIT", &TDebugPointRow::hLimit},
    {"NH_LIMIT", &TDebugPointRow::nhLimit},       {"NL_LIMIT", &TDebugPointRow::nlLimit},
    {"L_LIMIT", &TDebugPointRow::lLimit},         {"LL_LIMIT", &TDebugPointRow::llLimit},
    {"LLL_LIMIT", &TDebugPointRow::lllLimit},
};
constexpr std::pair<std::string_view, std::string TDebugPointRow::*> kDebugTextColumns[] = {
    {"POINT_NAME", &TDebugPointRow::pointName},
    {"DESCRIPTION", &TDebugPointRow::description},
    {"EU_UNITS", &TDebugPointRow::euUnits},
    {"EU_FORMAT", &TDebugPointRow::euFormat},
};

double FloatOf(const TDataSet& rows, std::string_view field) {
    const TField* const value = rows.FindField(field);
    return value == nullptr || value->IsNull() ? 0.0 : value->AsFloat();
}

}  // namespace

bool TProgramItem::ReadDebugPoints(std::int32_t& maxRows, std::vector<TDebugPointRow>& rows) {
    TVelServerModule& module = ServerModule();
    if (!module.GetMaxRows(TABLE_CFG_POINTS, maxRows)) maxRows = 0;
    TClientDataSet2& points = module.DataSet("CFG_POINTS");
    module.RefreshDataSet(points);
    TClientDataSet2 cursor;
    cursor.CloneCursor(points, /*reset=*/true);
    rows.clear();
    for (cursor.First(); !cursor.Eof(); cursor.Next()) {
        TDebugPointRow& row = rows.emplace_back();
        for (const auto& [field, member] : kDebugIntegerColumns) row.*member = IntegerOf(cursor, field);
        for (const auto& [field, member] : kDebugFloatColumns) row.*member = FloatOf(cursor, field);
        for (const auto& [field, member] : kDebugTextColumns) row.*member = TextOf(cursor, field);
        row.grantMask = static_cast<std::uint32_t>(IntegerOf(cursor, "GRANT_MASK"));
    }
    return true;
}

std::string TProgramItem::GetTimeZoneRule() {
    return ServerModule().GetProjectTimeZone();
}

bool TProgramItem::CompileProgram(int index, bool batch) {
    const std::string prefix = index >= 1 ? Format("%d>", index) : std::string{};
    const std::string name = ItemName();
    enum Outcome { kSuccess = 0, kErrors = 1, kCancelled = 2, kUnexpected = 4 };
    Outcome outcome = kUnexpected;
    {
        const WaitCursor wait;
        IProgramEditor* editor = GetEditor();
        std::unique_ptr<IProgramEditor> found;
        if (editor == nullptr) {
            TWorkbenchTreeSource* const source = GetTreeSource();
            IEditorWindow* const window =
                source != nullptr && ProgramServices().attachEditor
                    ? source->DoFindEditorWindow(kProgramEditorType, GetServerName(), GetProjectGUID(), name)
                    : nullptr;
            if (window != nullptr) found = ProgramServices().attachEditor(*this, *window, false);
            editor = found.get();
        }
        TProgram* program = nullptr;
        if (editor != nullptr) {
            if (editor->IsDebugging() && !editor->QueryStopDebug()) {
                if (!batch) return false;
                OutputLine(prefix + Format("Пропущена программа %s (выполняется отладка)"_cp, name));
                return true;
            }
            program = editor->Program();
        }
        try {
            if (!batch) OutputShowCleared();
            OutputLine(prefix + Format("Компиляция программы %s..."_cp, name));
            std::unique_ptr<TProgram> loaded;
            if (program == nullptr) {
                loaded = LoadProgram();
                program = loaded.get();
            } else {
                editor->FlushViews();
            }
            Bytes image;
            const TCompileResult result = CompileUnitForRuntime(program, image, CompilerEvents());
            if (result == TCompileResult::Cancelled) {
                OutputLine(prefix + "Компиляция отменена пользователем"_cp);
                outcome = kCancelled;
            } else {
                int errors = 0, warnings = 0, hints = 0;
                WriteMessageLines(prefix, errors, warnings, hints);
                if (result == TCompileResult::Success) {
                    OutputLine(prefix + Format("Сохранение исполняемого кода программы %s..."_cp, name));
                    SaveImage(*program, image);
                    outcome = kSuccess;
                } else {
                    outcome = kErrors;
                }
                OutputLine(prefix + Format("Компиляция завершена: ошибок %d, предупреждений %d, подсказок %d"_cp,
                                           errors, warnings, hints));
            }
            // Only a stored program is unchanged: after errors or a cancel the stored text stays as it was, and an
            // open editor keeps its edits to be saved.
            if (outcome == kSuccess) {
                if (editor != nullptr && editor->Program() == program) editor->ClearModified();
                NotifyChange(ServerModule(), Programs(ServerModule()), kProgramChanged, 0, ItemId());
            }
        } catch (const std::exception& error) {
            OutputLine(prefix + Format("Неожиданная ошибка: %s"_cp, OneLine(error.what())));
            OutputLine(prefix + "Компиляция прервана из-за неожиданной ошибки"_cp);
            outcome = kUnexpected;
        }
    }
    if (!batch) {
        switch (outcome) {
            case kErrors:
                ShowMessage(*this, "Компиляция завершена. Обнаружены ошибки."_cp, TMessageIcon::Warning);
                break;
            case kCancelled:
                ShowMessage(*this, "Компиляция отменена пользователем."_cp, TMessageIcon::Information);
                break;
            case kUnexpected:
                ShowMessage(*this, "Компиляция прервана из-за неожиданной ошибки."_cp, TMessageIcon::Error);
                break;
            case kSuccess:
                ShowMessage(*this, "Компиляция завершена. Ошибок не обнаружено."_cp, TMessageIcon::Information);
                break;
        }
    }
    return outcome == kSuccess;
}

void TProgramItem::SaveImage(TProgram& program, Bytes& image) {
    TVelServerModule& module = ServerModule();
    module.OpenProject();
    ProjectTransaction transaction{module};
    TClientDataSet2& programs = Programs(module);
    LocateProgram(programs, ItemId());
    const std::string text = UnitToText(program);
    if (image.size() < sizeof(SicHeader)) {
        throw Exception{Format("Исполняемый код программы короче своего заголовка: %d байт из %d"_cp,
                               static_cast<int>(image.size()), static_cast<int>(sizeof(SicHeader)))};
    }
    SicHeader header;
    std::memcpy(&header, image.data(), sizeof header);
    header.programNo = ItemNo();
    header.programId = ItemId();
    std::memcpy(image.data(), &header, sizeof header);
    try {
        programs.Edit();
        programs.FieldByName("SRC").SetValue(text);
        programs.FieldByName("SIC").SetValue(Variant{VarBytes{image}});
        programs.FieldByName("SIC_SIZE").SetValue(static_cast<std::int32_t>(image.size()));
        if (HasField(programs, "SIC_CRC32")) {
            programs.FieldByName("SIC_CRC32").SetValue(static_cast<std::int32_t>(Crc32(image)));
        }
        if (HasField(programs, "SIC_SRC")) programs.FieldByName("SIC_SRC").SetValue(text);
        if (HasField(programs, "SRC_CRC32")) {
            programs.FieldByName("SRC_CRC32").SetValue(static_cast<std::int32_t>(Crc32Str(text)));
        }
        programs.Post();
    } catch (...) {
        if (programs.IsEditing()) programs.Cancel();
        programs.CancelUpdates();
        throw;
    }
    transaction.Apply(programs);
    // Read inside the transaction, which sees its own row; the build counts only once the row is committed.
    programs.Reload();
    const std::optional<std::int32_t> build =
        programs.Locate("PROGRAM_ID", ItemId()) ? std::optional{IntegerOf(programs, "SRC_BUILD")} : std::nullopt;
    transaction.Commit();
    if (build) program.SourceBuild = *build;
}

bool TProgramItem::NeedsCompile() {
    TClientDataSet2& programs = Programs(ServerModule());
    LocateProgram(programs, ItemId());
    // An open editor's edits are what a compile takes, and they are compiled in no record yet.
    if (TProgram* const edited = GetEditedProgram(); edited != nullptr && edited->IsChanged()) return true;
    return IntegerOf(programs, "SRC_BUILD") != IntegerOf(programs, "SIC_BUILD");
}

bool TProgramItem::CanCompileAll() {
    TProgramListItem* const list = List();
    return list != nullptr && list->CanCompileAll();
}

void TProgramItem::CompileAll(bool& stopOnError) {
    if (TProgramListItem* const list = List()) list->CompileAll(stopOnError);
}

void TProgramItem::RenameItem(std::string_view newName) {
    const WaitCursor wait;
    ReportingAbort(*this, "Не удается переименовать программу:\r\r%s."_cp, [&] {
        TVelServerModule& module = ServerModule();
        EditRow(Programs(module), "PROGRAM_ID", ItemId(), kMissingProgram,
                [&](TDataSet& row) { row.FieldByName("PROGRAM_NAME").SetValue(std::string{newName}); });
        NotifyChange(module, Programs(module), kProgramChanged, 0, ItemId());
    });
}

void TProgramItem::DeleteItem() {
    if (nodeLink_) {
        const std::string question =
            "Вы действительно хотите удалить привязку программы?"_cp + std::string{"\r\r"} +
            Format(kUnbindNote, std::string{"Программа больше не будет исполняться на узле"_cp});
        if (AskYesNo(*this, question)) RemoveFromNode();
        return;
    }
    if (AskYesNo(*this, std::string{"Вы действительно хотите удалить программу?"_cp})) DeleteProgram();
}

void TProgramItem::DeleteProgram() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    const std::int32_t id = ItemId();
    if (!Reporting(*this, "Не удается удалить программу:\r\r%s."_cp,
                   [&] { DeleteRow(Programs(module), "PROGRAM_ID", id); })) {
        return;
    }
    module.PurgeProgram(id);
    NotifyChange(module, Programs(module), kProgramDeleted, 0, id);
}

TProgramItem* TProgramItem::DuplicateProgram() {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    std::int32_t aggr = 0;
    TClientDataSet2& programs = Programs(module);
    if (programs.Locate("PROGRAM_ID", ItemId())) aggr = IntegerOf(programs, "AGGR_ID");
    const std::int32_t id = ReportingAbort(*this, "Не удается дублировать программу:\r\r%s"_cp,
                                           [&] { return module.CopyProgram(aggr, 0, ItemId()); });
    TProgramListItem* const list = List();
    if (list == nullptr) return nullptr;
    list->AddProgram(id);
    return dynamic_cast<TProgramItem*>(list->FindChildById(id));
}

void TProgramItem::Duplicate() {
    DuplicateProgram();
}

void TProgramItem::BindToNode(std::int32_t nodeId) {
    const WaitCursor wait;
    TVelServerModule& module = ServerModule();
    if (nodeId != 0) {
        ReportingAbort(*this, "Не удается добавить программу в список программ узла:\r\r%s."_cp,
                       [&] { module.SetProgramNode(ItemId(), nodeId); });
        Reporting(*this, kTaskFailed, [&] { module.AddTasks({kProgramTask}, nodeId); });
        return;
    }
    TWorkbenchTreeItem* const node = GetNodeItem();
    if (node == nullptr) return;
    ReportingAbort(*this, "Не удается удалить программу из списка программ узла:\r\r%s."_cp,
                   [&] { module.SetProgramNode(ItemId(), -node->ItemId()); });
}

void TProgramItem::RemoveFromNode() {
    if (nodeLink_) BindToNode(0);
}

void TProgramItem::SetAggr(std::int32_t aggrId) {
    ReportingAbort(*this,
                   aggrId != 0 ? "Не удается добавить программу в папку:\r\r%s."_cp
                               : "Не удается удалить программу из папки:\r\r%s."_cp,
                   [&] { ServerModule().SetProgramAggr(ItemId(), aggrId); });
}

void TProgramItem::SetEnabled(bool disabled) {
    TWorkbenchTreeItem* const node = GetNodeItem();
    if (node == nullptr) return;
    const WaitCursor wait;
    ReportingAbort(
        *this, disabled ? "Не удается отключить программу:\r\r%s."_cp : "Не удается включить программу:\r\r%s."_cp,
        [&] {
            TVelServerModule& module = ServerModule();
            TClientDataSet2& bindings = module.DataSet("CFG_PROGRAM_NODE");
            if (!bindings.Locate("NODE_ID;PROGRAM_ID", VarArray{Variant{node->ItemId()}, Variant{ItemId()}})) {
                throw Exception{std::string{kMissingProgram}};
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
            NotifyChange(module, bindings, kProgramChanged, 0, ItemId());
        });
}

std::vector<TMenuItem> TProgramItem::GetPopupMenu() {
    return ModulePopupMenu("ProgramPopupMenu");
}

std::vector<TMenuItem> TProgramItem::GetMainMenu(IDataTreeView* view) {
    return ModuleMainMenu("ProgramMainMenu", view);
}

// The commands.

namespace {

TWorkbenchTreeItem* Current(ITreeCommandTarget& target) {
    return target.CurrentItem(kCurrentItemFlags);
}

class TNewProgram : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        return List(item) != nullptr || dynamic_cast<TCustomAggrItem*>(item) != nullptr;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override {
        TWorkbenchTreeItem* const item = Current(target);
        TWorkbenchTreeItem* created = nullptr;
        if (auto* const folder = dynamic_cast<TCustomAggrItem*>(item)) {
            created = folder->NewProgram(MainLang, {});
        } else if (TProgramListItem* const list = List(item)) {
            created = list->NewProgram(MainLang);
        }
        if (created == nullptr) return;
        target.SelectItem(*created);
        if (auto* const program = dynamic_cast<TProgramItem*>(created)) program->ShowSource();
    }

private:
    // The list itself, the list of a program item, or the resources item's list of every program.
    static TProgramListItem* List(TWorkbenchTreeItem* item) {
        if (auto* const list = dynamic_cast<TProgramListItem*>(item)) return list;
        if (dynamic_cast<TProgramItem*>(item) != nullptr) return dynamic_cast<TProgramListItem*>(item->ParentItem());
        if (item == nullptr || item->ItemType() != item_type::kResources) return nullptr;
        item->LoadItems(false, false, false);
        for (TDataTreeItem* const child : item->Items()) {
            if (auto* const list = dynamic_cast<TProgramListItem*>(child)) return list;
        }
        return nullptr;
    }
};

class TProgramSwitch : public TTreeAction {
public:
    explicit TProgramSwitch(bool disable) : disable_{disable} {}
    bool HandlesTarget(ITreeCommandTarget& target) override { return Program(target) != nullptr; }
    // Of the pair only the entry that changes the program's state shows.
    void UpdateTarget(ITreeCommandTarget& target) override {
        TProgramItem* const program = Program(target);
        Enabled = program != nullptr;
        Visible = Enabled && program->IsDisabled() != disable_;
    }
    void ExecuteTarget(ITreeCommandTarget& target) override { Program(target)->SetEnabled(disable_); }

private:
    static TProgramItem* Program(ITreeCommandTarget& target) {
        auto* const program = dynamic_cast<TProgramItem*>(Current(target));
        return program != nullptr && program->GetNodeItem() != nullptr ? program : nullptr;
    }
    bool disable_;
};

// The program editor's commands on tree items: each acts on the current item through the interface it implements.
template <class Target>
class TIecTreeAction : public TTreeAction {
public:
    bool HandlesTarget(ITreeCommandTarget& target) override { return Of(target) != nullptr; }

protected:
    static Target* Of(ITreeCommandTarget& target) {
        return dynamic_cast<Target*>(
            target.CurrentItem(ITreeCommandTarget::kFocusedOnly | ITreeCommandTarget::kShownFallback));
    }
};

class TIecShowSource : public TIecTreeAction<IIecProgramUnitTarget> {
public:
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = Of(target)->CanShowSource(); }
    void ExecuteTarget(ITreeCommandTarget& target) override { Of(target)->ShowSource(); }
};

class TIecCompile : public TIecTreeAction<IIecCompileTarget> {
public:
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = Of(target)->CanCompile(); }
    void ExecuteTarget(ITreeCommandTarget& target) override { Of(target)->Compile(0, false); }
};

class TIecCompileAll : public TIecTreeAction<IIecCompileAllTarget> {
public:
    void UpdateTarget(ITreeCommandTarget& target) override { Enabled = Of(target)->CanCompileAll(); }
    void ExecuteTarget(ITreeCommandTarget& target) override { Of(target)->CompileAll(stopOnError_); }

private:
    bool stopOnError_ = false;  // as the engineer left it in the dialog
};

template <class T, class... Args>
void Register(std::string_view name, Args... args) {
    RegisterTreeActionClass(name, [=] { return std::make_unique<T>(args...); });
}

}  // namespace

void RegisterProgramBranch() {
    RegisterObjectImages();
    RegisterTreeItemClass(item_type::kProgramList, [](TWorkbenchTreeItem& parent, int) -> TWorkbenchTreeItem* {
        return TDataTreeItem::Create<TProgramListItem>(&parent);
    });
    Register<TNewProgram>("TNewProgram");
    Register<TProgramSwitch>("TProgramDisable", true);
    Register<TProgramSwitch>("TProgramEnable", false);
    Register<TIecShowSource>("TIecProgramItemShowSourceAction");
    Register<TIecCompile>("TIecProgramItemCompileAction");
    Register<TIecCompileAll>("TIecProgramItemsCompileAllAction");
}

}  // namespace velmora
