// How the variable and constant list moves declarations in and out: the clipboard, duplicates, files, points dropped
// from the project tree, and find and replace over the names.
#include <QDropEvent>
#include <QTreeWidgetItemIterator>

#include "desktop/common/datatree/views/data_tree_views.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/workbench/iec_editor/declarations/name_replace.h"
#include "desktop/workbench/iec_editor/declarations/variable_list_frame.h"
#include "desktop/workbench/iec_editor/declarations/variable_rows.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/components/class_info.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using namespace variable_rows;

// The file name part of an export, with the section's suffix.
struct SectionExport {
    RowKind section;
    std::string_view suffix;
};
constexpr SectionExport kSectionExports[] = {
    {RowKind::GlobalVars, "_GlobalVars"}, {RowKind::GlobalConsts, "_Consts"}, {RowKind::FnInputs, "_InVars"},
    {RowKind::BlInputs, "_InVars"},       {RowKind::FnOutputs, "_OutVars"},   {RowKind::BlOutputs, "_OutVars"},
    {RowKind::FnLocals, "_LocalVars"},    {RowKind::BlLocals, "_LocalVars"},  {RowKind::FnConsts, "_Consts"},
    {RowKind::BlConsts, "_Consts"},
};

}  // namespace

TTransferOrigin TfrUnitVarLists::Origin() {
    IIecProgramItem* const item = ProgramItem();
    if (item == nullptr) return {};
    return {.projectGuid = item->GetProjectGUID(), .serverName = item->GetServerName()};
}

std::string TfrUnitVarLists::TransferText(const std::vector<TCustomDeclaration*>& items, bool constants,
                                          bool skipUnknown) {
    if (constants) {
        std::vector<TCustomConst*> chosen;
        for (TCustomDeclaration* const item : items) chosen.push_back(static_cast<TCustomConst*>(item));
        return ConstantsTransferText(chosen, Origin(), skipUnknown);
    }
    std::vector<TCustomVar*> chosen;
    for (TCustomDeclaration* const item : items) chosen.push_back(static_cast<TCustomVar*>(item));
    return VariablesTransferText(chosen, Origin(), skipUnknown);
}

bool TfrUnitVarLists::ClipboardHolds(bool constants) const {
    const std::string_view format = constants ? transfer_format::kIecConst : transfer_format::kIecVar;
    return ClipboardHasFormat(format) || ClipboardHasObjects(format);
}

void TfrUnitVarLists::Copy(bool forCut) {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    const bool constants = IsConstRow(kind);
    if (!constants && !IsVarRow(kind)) return;
    try {
        auto* const item = static_cast<TCustomDeclaration*>(ObjectOf(row));
        const std::string_view format = constants ? transfer_format::kIecConst : transfer_format::kIecVar;
        if (!SetClipboardTransferText(format, TransferText({item}, constants))) {
            throw Exception{"Буфер обмена недоступен"_cp};
        }
    } catch (const std::exception& error) {
        ShowErrorMsg(Format(forCut ? "Не удается удалить в буфер обмена из-за следующей ошибки:\r\n%s"_cp
                                   : "Не удается скопировать в буфер обмена из-за следующей ошибки:\r\n%s"_cp,
                            error.what()));
        throw EAbort{};
    }
}

// The item is deleted only once its copy is on the clipboard.
void TfrUnitVarLists::Cut() {
    if (!CanExecuteCommand(TCommonActionType::Cut)) return;
    Copy(true);
    Delete(false);
}

void TfrUnitVarLists::Paste() {
    std::string text;
    if (!ReadClipboardText(text)) return;
    const RowKind kind = KindOf(FocusedRow());
    if (!IsVarPlace(kind) && !IsConstPlace(kind)) return;
    try {
        PasteText(text, IsConstPlace(kind));
    } catch (const std::exception& error) {
        ShowErrorMsg(Format("Не удается вставить из буфера обмена из-за следующей ошибки:\r\n%s"_cp, error.what()));
    }
}

void TfrUnitVarLists::PasteText(std::string_view text, bool constants) {
    PasteAt(text, constants);
}

// Pastes at the focused row's section; what was taken over gets its rows at the end of the section, also when the
// paste fails part-way, and the views hear of it before the failure goes on.
std::vector<TCustomDeclaration*> TfrUnitVarLists::PasteAt(std::string_view text, bool constants) {
    std::vector<TCustomDeclaration*> added;
    QTreeWidgetItem* const section = SectionOf(FocusedRow());
    const RowKind sectionKind = KindOf(section);
    if (readOnly_ || program_ == nullptr || section == nullptr ||
        (constants ? !IsConstPlace(sectionKind) : !IsVarPlace(sectionKind))) {
        return added;
    }
    TDeclarationTarget target{.scope = ScopeOf(section)};
    if (constants) {
        target.constants = &static_cast<TConstList&>(*ObjectOf(section));
        target.constClass = ConstClassOf(sectionKind);
    } else {
        target.variables = &static_cast<TVarList&>(*ObjectOf(section));
        target.varClass = VarClassOf(sectionKind);
        if (IsPinPlace(sectionKind)) target.capacity = kMaxPins - target.variables->GetCount();
    }
    IIecProgramItem* const programItem = ProgramItem();
    const std::string projectGuid = programItem != nullptr ? programItem->GetProjectGUID() : std::string{};
    TPasteOutcome outcome;
    const auto finish = [&] {
        for (TCustomDeclaration* const item : outcome.items) {
            AddRow(section, ItemKindOf(sectionKind, section->childCount()), item);
            added.push_back(item);
        }
        if (auto* const function = dynamic_cast<TFunction*>(unit_.Get());
            function != nullptr && !outcome.items.empty()) {
            function->ClearPointLinks(false);
        }
        if (constants) {
            if (!outcome.types.empty()) NotifyUnits(this, unit_, UnitNotifyCode::ProgramTypesChanged);
        } else {
            if (IsPinPlace(sectionKind) && !outcome.items.empty()) SendInterfaceChanged();
            TObject* const owner = sectionKind == RowKind::GlobalVars ? static_cast<TObject*>(program_.Get())
                                   : IsPinPlace(sectionKind)          ? static_cast<TObject*>(unit_.Get())
                                                                      : nullptr;
            NotifyUnits(this, owner, UnitNotifyCode::ProgramTypesChanged);
            NotifyUnits(this, owner, UnitNotifyCode::ProgramBlocksChanged);
        }
        RefreshTexts();
    };
    try {
        PasteDeclarations(text, *program_, projectGuid, target, outcome);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (!outcome.failures.empty()) {
        std::string lines;
        for (const std::string& failure : outcome.failures) lines += "\r\n" + failure;
        ShowErrorMsg(Format("Не удается добавить типы данных:%s"_cp, lines));
    }
    return added;
}

// The copy goes right after the original, in the model and in the list.
void TfrUnitVarLists::Duplicate() {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    const bool constants = IsConstRow(kind);
    if (readOnly_ || (!constants && !IsVarRow(kind))) return;
    QTreeWidgetItem* const section = row->parent();
    if (IsPinPlace(kind) && PinsFull(KindOf(section))) {
        ShowWarningMsg(IsInputPlace(kind) ? "Невозможно создать копию входной переменной, так как достигнуто "
                                            "максимально возможное количество входных переменных."_cp
                                          : "Невозможно создать копию выходной переменной, так как достигнуто "
                                            "максимально возможное количество выходных переменных."_cp);
        return;
    }
    auto* const item = static_cast<TCustomDeclaration*>(ObjectOf(row));
    const std::vector<TCustomDeclaration*> added = PasteAt(TransferText({item}, constants), constants);
    if (added.size() != 1) return;
    const int original = section->indexOfChild(row);
    const int last = section->childCount() - 1;
    static_cast<THashedList&>(*ObjectOf(section)).Move(last, original + 1);
    {
        const QSignalBlocker quiet{tree_};
        section->insertChild(original + 1, section->takeChild(last));
    }
    if (IsPinPlace(kind)) SendInterfaceChanged();
    Focus(section->child(original + 1), tree_->currentColumn());
}

void TfrUnitVarLists::Export() {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    if (row == nullptr || program_ == nullptr) return;
    std::vector<TCustomDeclaration*> items;
    std::string name;
    bool constants = false;
    if (kind == RowKind::EmbeddedRoot) {
        constants = true;
        for (TCustomConst* const constant : GetConstList().Items()) items.push_back(constant);
        name = "EmbeddedConsts";
    } else if (kind == RowKind::Embedded || IsVarRow(kind) || IsConstRow(kind)) {
        constants = !IsVarRow(kind);
        items.push_back(static_cast<TCustomDeclaration*>(ObjectOf(row)));
        name = items.back()->GetItemName();
    } else if (IsSectionRow(kind)) {
        constants = IsConstPlace(kind);
        for (int child = 0; child < row->childCount(); ++child) {
            items.push_back(static_cast<TCustomDeclaration*>(ObjectOf(row->child(child))));
        }
        if (constants && items.empty()) return;
        const auto found = std::ranges::find(kSectionExports, kind, &SectionExport::section);
        name = ScopeOf(row)->GetProgramName() + std::string{found->suffix};
    } else {
        return;
    }
    const std::string extension = constants ? "icf" : "ivf";
    TFileDialog dialog{.kind = TFileDialog::Kind::Save,
                       .filter = constants ? GetConstFileFilter() : GetVarFileFilter(),
                       .defaultExt = extension,
                       .fileName = name + "." + extension};
    if (!Dialogs().ChooseFile(dialog)) return;
    const std::string text = TransferText(items, constants, IsSectionRow(kind));
    if (!SaveTextToFile(text, dialog.fileName)) {
        ShowErrorFmt("Не удается записать файл %s"_cp, dialog.fileName.string());
    }
}

void TfrUnitVarLists::Import() {
    const RowKind kind = KindOf(FocusedRow());
    if (readOnly_ || program_ == nullptr || (!IsVarPlace(kind) && !IsConstPlace(kind))) return;
    const bool constants = IsConstPlace(kind);
    TFileDialog dialog{.kind = TFileDialog::Kind::Open,
                       .filter = constants ? GetConstFileFilter() : GetVarFileFilter(),
                       .defaultExt = constants ? "icf" : "ivf"};
    if (!Dialogs().ChooseFile(dialog)) return;
    const std::optional<std::string> read = ReadWholeFile(dialog.fileName);
    if (!read) throw Exception{Format("Не удается прочитать файл %s"_cp, dialog.fileName.string())};
    if (IsTransferText(*read, transfer_format::kIecVar)) {
        PasteText(*read, false);
    } else if (IsTransferText(*read, transfer_format::kIecConst)) {
        PasteText(*read, true);
    } else {
        ShowWarningFmt("Файл %s не содержит данных для вставки переменных или коснтант."_cp, dialog.fileName.string());
    }
}

// Find and replace over the names.

bool TfrUnitVarLists::FindRow(std::string_view text, TFindOptions options) {
    QModelIndex found;
    return VirtualTreeFindNext(tree_, text, options, found);
}

std::string TfrUnitVarLists::ReplaceInRow(QTreeWidgetItem& row, std::string_view findText, std::string_view replaceText,
                                          TFindOptions options) {
    const RowKind kind = KindOf(&row);
    const bool constant = IsConstRow(kind);
    if (readOnly_ || findText.empty() || (!constant && (!IsVarRow(kind) || kind == RowKind::FnResult))) return {};
    auto& item = *static_cast<TCustomDeclaration*>(ObjectOf(&row));
    const std::string oldName = item.GetItemName();
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    if (!NameContains(oldName, findText, matchCase)) return {};
    const std::string newName = ReplaceInName(oldName, findText, replaceText, matchCase, kMaxMemberNameLength);
    std::string error;
    if (const TNameFault fault = constant ? CheckConstName(newName) : CheckVarName(newName)) {
        error = *fault;
    } else if (!EqualsNoCase(newName, oldName)) {
        const std::optional<IecNameKind> embedded = GetEmbeddedNameKind(newName);
        const std::optional<IecNameKind> taken = embedded ? embedded : GetUnitNameKind(newName, *program_);
        if (embedded == IecNameKind::ReservedWord) {
            error = Format(constant ? "Имя %s является зарезервированным словом и не может быть использовано в "
                                      "качестве имени константы."_cp
                                    : "Имя %s является зарезервированным словом и не может быть использовано в "
                                      "качестве имени переменной."_cp,
                           newName);
        } else if (taken) {
            error = Format("Уже существует %s с именем %s."_cp, IdentKindToStr(*taken), newName);
        }
    }
    if (!error.empty()) {
        return Format(constant ? "Не удается заменить имя константы %s на %s из-за следующей ошибки:\r\n\r\n%s"_cp
                               : "Не удается заменить имя переменной %s на %s из-за следующей ошибки:\r\n\r\n%s"_cp,
                      oldName, newName, error);
    }
    if (newName == oldName) return {};
    item.SetItemName(newName);
    // The open diagrams and texts follow the new name as after a rename in the name cell.
    if (!EqualsNoCase(newName, oldName)) {
        const TUnitChangeRecord record{.kind = constant ? TUnitChangeKind::ConstRenamed : TUnitChangeKind::VarRenamed,
                                       .object = &item,
                                       .oldName = oldName};
        RenameInStoredDiagrams(item, oldName);
        SendRecord(&row, record);
    }
    FillRow(row);
    return {};
}

// Points dropped from the project tree.

bool TfrUnitVarLists::CanDropPoint(const QTreeWidgetItem* row) const {
    const RowKind kind = KindOf(row);
    if (readOnly_ || program_ == nullptr || row == nullptr) return false;
    if (In(kind, {2, 5, 31, 33, 35, 38})) return true;
    return In(kind, {4, 6, 32, 34, 37, 39}) && BindingAllowed(*row);
}

void TfrUnitVarLists::DropPoint(QTreeWidgetItem& row, std::int32_t pointId, std::string_view pointName,
                                std::int32_t dataType) {
    if (!CanDropPoint(&row)) return;
    const RowKind kind = KindOf(&row);
    IIecProgramItem* const programItem = ProgramItem();
    if (!IsSectionRow(kind)) {
        auto& item = *static_cast<TCustomDeclaration*>(ObjectOf(&row));
        item.SetPointId(pointId);
        ApplyBindingDefaults(item, programItem);
        FillRow(row);
        return;
    }
    if (PinsFull(kind)) {
        ShowWarningMsg(kind == RowKind::BlInputs ? "Невозможно добавить входную переменную, так как достигнуто "
                                                   "максимально возможное количество входных переменных."_cp
                                                 : "Невозможно добавить выходную переменную, так как достигнуто "
                                                   "максимально возможное количество выходных переменных."_cp);
        return;
    }
    AddItem(row, pointName, dataType, pointId, true);
}

bool TfrUnitVarLists::PointDropEvent(QDropEvent& event) {
    TDataTreeItem* const point = event.source() != tree_ && event.source() != tree_->viewport()
                                     ? AsTreePoint(DraggedTreeObject(event))
                                     : nullptr;
    QTreeWidgetItem* const row = tree_->itemAt(event.position().toPoint());
    // A point is let in over any row, or the moves onto a row that takes it would never come.
    if (point == nullptr || point->ItemId() <= 0 || (!CanDropPoint(row) && event.type() != QEvent::DragEnter)) {
        event.ignore();
        return true;
    }
    event.acceptProposedAction();
    if (event.type() != QEvent::Drop || row == nullptr) return true;
    IIecProgramItem* const programItem = ProgramItem();
    const std::optional<TPointInfo> info =
        programItem != nullptr ? programItem->FindPoint(point->ItemId()) : std::nullopt;
    try {
        DropPoint(*row, point->ItemId(), info ? info->name : point->ItemName(), info ? info->dataType : 0);
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
    }
    return true;
}

}  // namespace velmora
