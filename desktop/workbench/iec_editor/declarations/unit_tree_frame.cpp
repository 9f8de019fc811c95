#include "desktop/workbench/iec_editor/declarations/unit_tree_frame.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/exchange/exchange_info.h"
#include "desktop/iec/model/exchange/transfer.h"
#include "desktop/workbench/iec_editor/declarations/declaration_lists.h"
#include "desktop/workbench/iec_editor/declarations/name_replace.h"
#include "desktop/workbench/iec_editor/declarations/program_watcher.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/declarations/unit_names.h"
#include "desktop/workbench/iec_editor/declarations/unit_params_dialog.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/components/component_text.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/files.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kUnitRole = Qt::UserRole + 1;
constexpr int kNameColumnWidth = 200;
constexpr int kLanguageColumnWidth = 140;
constexpr int kDescriptionColumnWidth = 400;
constexpr int kDragDistance = 10;

using NodeKind = TfrBlockFunctions::NodeKind;

// The texts that name one kind of unit in the tree's messages and files.
struct UnitKindTexts {
    std::string_view format;
    std::string_view extension;
    std::string_view groupSuffix;
    std::string_view addFailed;
    std::string_view copyFailed;
    std::string_view cutFailed;
    std::string_view pasteFailed;
    std::string_view deleteQuestion;
    std::string_view deleteFailed;
    std::string_view deleteAllQuestion;
    std::string_view deleteAllFailed;
    std::string_view replaceFailed;
};

const UnitKindTexts kFunctionTexts{
    .format = transfer_format::kIecFunction,
    .extension = "iff",
    .groupSuffix = "_Functions",
    .addFailed = "Не удается добавить функцию:\r\r%s"_cp,
    .copyFailed = "Не удается скопировать функцию в буфер обмена:\r\r%s"_cp,
    .cutFailed = "Не удается удалить функцию в буфер обмена:\r\r%s"_cp,
    .pasteFailed = "Не удается вставить функцию из буфера обмена:\r\r%s"_cp,
    .deleteQuestion = "Вы действительно хотите удалить функцию %s?"_cp,
    .deleteFailed = "Не удается удалить функцию:\r\r%s"_cp,
    .deleteAllQuestion = "Вы действительно хотите удалить все функции?"_cp,
    .deleteAllFailed = "Не удается удалить все функции:\r\r%s"_cp,
    .replaceFailed = "Не удается заменить имя функции %s на %s из-за следующей ошибки:\r\n\r\n%s"_cp,
};

const UnitKindTexts kBlockTexts{
    .format = transfer_format::kIecBlock,
    .extension = "ibf",
    .groupSuffix = "_Blocks",
    .addFailed = "Не удается добавить функциональный блок:\r\r%s"_cp,
    .copyFailed = "Не удается скопировать функциональный блок в буфер обмена:\r\r%s"_cp,
    .cutFailed = "Не удается удалить функциональный блок в буфер обмена:\r\r%s"_cp,
    .pasteFailed = "Не удается вставить функциональный блок из буфера обмена:\r\r%s"_cp,
    .deleteQuestion = "Вы действительно хотите удалить функциональный блок %s?"_cp,
    .deleteFailed = "Не удается удалить функциональный блок:\r\r%s"_cp,
    .deleteAllQuestion = "Вы действительно хотите удалить все функциональные блоки?"_cp,
    .deleteAllFailed = "Не удается удалить все функциональные блоки:\r\r%s"_cp,
    .replaceFailed = "Не удается заменить имя функционального блока %s на %s из-за следующей ошибки:\r\n\r\n%s"_cp,
};

const UnitKindTexts& TextsOf(bool blocks) {
    return blocks ? kBlockTexts : kFunctionTexts;
}

bool IsUnitKind(NodeKind kind) {
    return kind == NodeKind::Function || kind == NodeKind::Block;
}

bool IsBlockKind(NodeKind kind) {
    return kind == NodeKind::Blocks || kind == NodeKind::Block;
}

void ShowFailure(std::string_view format, const std::exception& error) {
    ShowErrorMsg(Format(format, error.what()));
}

// The in-place editor of the name and description cells.
class TUnitTreeCustomEditor : public TVTCustomEditor {
public:
    TUnitTreeCustomEditor(TfrBlockFunctions& frame, const QModelIndex& index) : frame_{frame}, column_{index.column()} {
        OnGetReadOnly = [this](bool& readOnly) { readOnly = frame_.ReadOnly(); };
    }

protected:
    bool PrepareControl() override {
        QTreeWidgetItem* const node = frame_.Tree().currentItem();
        if (node == nullptr || !IsUnitKind(TfrBlockFunctions::KindOf(node))) return false;
        if (column_ == TfrBlockFunctions::LanguageColumn) return SetupEdit(true, 1, TTreeEditButton::None);
        if (column_ == TfrBlockFunctions::NameColumn) Edit()->setMaxLength(static_cast<int>(kMaxUnitNameLength));
        return SetupEdit(DoGetReadOnly(), 2, TTreeEditButton::None);
    }

    bool ApplyText(const std::string& text) override {
        QTreeWidgetItem* const node = frame_.Tree().currentItem();
        TCustomUnitContainer* const unit = TfrBlockFunctions::UnitOf(node);
        if (unit == nullptr) return false;
        if (column_ == TfrBlockFunctions::NameColumn) return frame_.AcceptName(*unit, text);
        unit->Template()->SetUnitDescript(text);
        node->setText(TfrBlockFunctions::DescriptionColumn, ToQt(text));
        return true;
    }

private:
    TfrBlockFunctions& frame_;
    int column_;
};

// The program and the groups show an open folder while expanded; functions and blocks have pictures of their own.
QIcon NodeIcon(NodeKind kind, bool expanded) {
    QStyle* const style = QApplication::style();
    switch (kind) {
        case NodeKind::Function: return style->standardIcon(QStyle::SP_FileIcon);
        case NodeKind::Block: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        default: return style->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    }
}

}  // namespace

TfrBlockFunctions::TfrBlockFunctions(QWidget* parent)
    : QWidget{parent},
      toolbar_{new QToolBar{this}},
      tree_{new QTreeWidget{this}},
      emptyText_{new QLabel{ToQt("Нет активного редактора программы"_cp), tree_->viewport()}} {
    setObjectName("frBlockFunctions");
    tree_->setObjectName("vtUnits");
    StackToolbarOverTree(*this, *toolbar_, *tree_);

    tree_->setColumnCount(3);
    tree_->setHeaderLabels({ToQt("Имя"_cp), ToQt("Язык"_cp), ToQt("Описание"_cp)});
    tree_->setColumnWidth(NameColumn, kNameColumnWidth);
    tree_->setColumnWidth(LanguageColumn, kLanguageColumnWidth);
    tree_->setColumnWidth(DescriptionColumn, kDescriptionColumnWidth);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setAllColumnsShowFocus(false);
    editors_ = new TTreeEditDelegate{*tree_, [this](const QModelIndex& index) -> std::unique_ptr<TVTCustomEditor> {
                                         return std::make_unique<TUnitTreeCustomEditor>(*this, index);
                                     }};
    tree_->setItemDelegate(editors_);
    static_cast<QLabel*>(emptyText_)->setAlignment(Qt::AlignCenter);
    emptyText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(at); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { FocusChanged(current, previous); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { RunShowSourceAction(); });
    for (const auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed}) {
        connect(tree_, signal, this,
                [](QTreeWidgetItem* node) { node->setIcon(NameColumn, NodeIcon(KindOf(node), node->isExpanded())); });
    }

    if (TdmUnitListActions* const actions = UnitListActions()) {
        static constexpr TActionMenuItem kAddItems[] = {
            {"Новая функция на языке &ST"_cp, "IecProgramUnitAddFnSTAction1"},
            {"Новая функция на языке &FBD"_cp, "IecProgramUnitAddFnFBDAction1"},
            {},
            {"Новый блок на языке ST"_cp, "IecProgramUnitAddBlockSTAction1"},
            {"Новый блок на языке FBD"_cp, "IecProgramUnitAddBlockFBDAction1"},
        };
        AddActionMenu(*toolbar_, "Добавить функцию или блок"_cp, {}, kAddItems);
        for (const std::string_view name : {"IecProgramUnitShowSourceAction1", "IecProgramUnitShowVars1",
                                            "IecMoveObjectUpAction1", "IecMoveObjectDownAction1"}) {
            toolbar_->addAction(actions->FindAction(name));
        }
    }

    findReplace_ = NewOwned<TFindReplace>();
    findReplace_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        if (FindNode(text, options)) found = 0;
    };
    ReplaceOverTree(*findReplace_, *tree_,
                    [this](QTreeWidgetItem& node, std::string_view find, std::string_view with, TFindOptions options) {
                        return ReplaceInNode(node, find, with, options);
                    });
    watcher_ = NewOwned<TProgramWatcher>();
    watcher_->onRemove = [this](TComponent& component) {
        if (&component != static_cast<TComponent*>(program_.Get())) return;
        tree_->clear();
        programNode_ = functionsNode_ = blocksNode_ = nullptr;
        program_ = nullptr;
        emptyText_->setVisible(true);
    };
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Declarations);
    link_.handler = [this](TObject* sender, TObject* object, int code, const std::any& argument) {
        UnitNotification(sender, object, code, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
}

TfrBlockFunctions::~TfrBlockFunctions() {
    GetUnitNotifyCenter().RemoveLink(link_);
    if (TProgram* const program = program_) program->RemoveFreeNotification(*watcher_);
}

// The tree.

TfrBlockFunctions::NodeKind TfrBlockFunctions::KindOf(const QTreeWidgetItem* node) {
    return node != nullptr ? static_cast<NodeKind>(node->data(0, kKindRole).toInt()) : NodeKind::Program;
}

TCustomUnitContainer* TfrBlockFunctions::UnitOf(const QTreeWidgetItem* node) {
    return node != nullptr ? reinterpret_cast<TCustomUnitContainer*>(node->data(0, kUnitRole).value<quintptr>())
                           : nullptr;
}

TCustomUnitContainer* TfrBlockFunctions::FocusedUnit() const {
    return UnitOf(FocusedNode());
}

QTreeWidgetItem* TfrBlockFunctions::NodeOf(const TCustomUnitContainer* unit) const {
    for (QTreeWidgetItem* const group : {functionsNode_, blocksNode_}) {
        if (group == nullptr) continue;
        for (int index = 0; index < group->childCount(); ++index) {
            if (UnitOf(group->child(index)) == unit) return group->child(index);
        }
    }
    return unit != nullptr && unit == program_.Get() ? programNode_ : nullptr;
}

void TfrBlockFunctions::Focus(QTreeWidgetItem* node) {
    if (node == nullptr) return;
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
}

void TfrBlockFunctions::FillNode(QTreeWidgetItem& node) const {
    const NodeKind kind = KindOf(&node);
    TCustomUnitContainer* const unit = UnitOf(&node);
    switch (kind) {
        case NodeKind::Functions: node.setText(NameColumn, ToQt("Функции"_cp)); break;
        case NodeKind::Blocks: node.setText(NameColumn, ToQt("Блоки"_cp)); break;
        case NodeKind::Program: node.setText(NameColumn, ToQt(unit->GetProgramName())); break;
        case NodeKind::Function:
        case NodeKind::Block:
            node.setText(NameColumn, ToQt(unit->GetProgramName()));
            node.setText(LanguageColumn, ToQt(LangTypeToStr(unit->LangType())));
            node.setText(DescriptionColumn, ToQt(unit->Template()->UnitDescript()));
            break;
    }
    if (!IsUnitKind(kind)) node.setFirstColumnSpanned(true);
    node.setIcon(NameColumn, NodeIcon(kind, node.isExpanded()));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsUnitKind(kind)) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    node.setFlags(flags);
}

QTreeWidgetItem* TfrBlockFunctions::AddUnitNode(QTreeWidgetItem& group, TCustomUnitContainer& unit) {
    auto* const node = new QTreeWidgetItem{&group};
    node->setData(0, kKindRole,
                  static_cast<int>(KindOf(&group) == NodeKind::Blocks ? NodeKind::Block : NodeKind::Function));
    node->setData(0, kUnitRole, QVariant::fromValue(reinterpret_cast<quintptr>(&unit)));
    FillNode(*node);
    return node;
}

void TfrBlockFunctions::SetProgram(TProgram* program) {
    if (program == program_.Get()) return;
    if (TProgram* const old = program_) old->RemoveFreeNotification(*watcher_);
    program_ = program;
    if (program != nullptr) program->FreeNotification(*watcher_);
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    programNode_ = functionsNode_ = blocksNode_ = nullptr;
    if (program != nullptr) {
        programNode_ = new QTreeWidgetItem{tree_};
        programNode_->setData(0, kKindRole, static_cast<int>(NodeKind::Program));
        programNode_->setData(0, kUnitRole, QVariant::fromValue(reinterpret_cast<quintptr>(program)));
        FillNode(*programNode_);
        functionsNode_ = new QTreeWidgetItem{programNode_};
        functionsNode_->setData(0, kKindRole, static_cast<int>(NodeKind::Functions));
        FillNode(*functionsNode_);
        for (int index = 0; index < program->GetFunctionCount(); ++index) {
            AddUnitNode(*functionsNode_, program->GetFunction(index));
        }
        blocksNode_ = new QTreeWidgetItem{programNode_};
        blocksNode_->setData(0, kKindRole, static_cast<int>(NodeKind::Blocks));
        FillNode(*blocksNode_);
        for (int index = 0; index < program->GetBlockCount(); ++index) {
            AddUnitNode(*blocksNode_, program->GetBlock(index));
        }
        tree_->expandAll();
        RefreshTexts();  // the pictures of the expanded folders
        // The program's node starts current, so that the commands that add units have their place before a click.
        tree_->setCurrentItem(programNode_);
    }
    tree_->setUpdatesEnabled(true);
    emptyText_->setVisible(program == nullptr);
}

void TfrBlockFunctions::RebuildBlocks() {
    if (blocksNode_ == nullptr || program_ == nullptr) return;
    for (QTreeWidgetItem* const child : blocksNode_->takeChildren()) delete child;
    for (int index = 0; index < program_->GetBlockCount(); ++index)
        AddUnitNode(*blocksNode_, program_->GetBlock(index));
}

void TfrBlockFunctions::RefreshTexts() {
    for (QTreeWidgetItem* const node : {programNode_, functionsNode_, blocksNode_}) {
        if (node == nullptr) continue;
        FillNode(*node);
        for (int index = 0; index < node->childCount(); ++index) FillNode(*node->child(index));
    }
}

void TfrBlockFunctions::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    tree_->viewport()->update();
}

bool TfrBlockFunctions::UnitNode() const {
    return program_ != nullptr && IsUnitKind(KindOf(FocusedNode())) && FocusedNode() != nullptr;
}

// A unit node keeps the column that was focused on a unit of the same kind.
void TfrBlockFunctions::FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    const NodeKind from = KindOf(previous);
    const NodeKind to = KindOf(current);
    if (previous != nullptr && IsUnitKind(from)) keptColumn_ = to != from ? tree_->currentColumn() : -1;
    if (current == nullptr) return;
    const int column = IsUnitKind(to) && keptColumn_ > 0 ? keptColumn_ : 0;
    if (tree_->currentColumn() != column) {
        const QSignalBlocker quiet{tree_};
        tree_->setCurrentItem(current, column);
    }
}

// Adding.

TCustomUnitContainer* TfrBlockFunctions::AddUnit(IecLangType language, bool block) {
    if (!Writable()) return nullptr;
    const bool st = language == IecLangType::St;
    const std::string_view base = block ? (st ? "ST_Block" : "FBD_Block") : (st ? "ST_Function" : "FBD_Function");
    const std::string name = MakeUniqueUnitName(base, program_);
    const IecTypeNo unitId = program_->Types().GetFreeTypeNo(kFirstUserUnitId);
    TCustomUnitContainer* unit = nullptr;
    try {
        unit = block ? static_cast<TCustomUnitContainer*>(&CreateUserBlock(*program_, name, unitId))
                     : &CreateUserFunction(*program_, name, unitId);
        unit->SetLangType(language);
        if (st) {
            unit->SetStSourceText(block ? Format("FUNCTION_BLOCK %s\r\n\r\nEND_FUNCTION_BLOCK;\r\n", name)
                                        : Format("FUNCTION %s\r\n\r\nEND_FUNCTION;\r\n", name));
        } else {
            unit->SetFbdSourceText(block ? "object FbdBlock: TFbdContainer\r\n  Options = [dfoShowGrid, "
                                           "dfoSnapToGrid]\r\nend\r\n"
                                         : "object FbdFunction: TFbdContainer\r\n  Options = [dfoShowGrid, "
                                           "dfoSnapToGrid]\r\nend\r\n");
        }
        unit->Template()->SetColor(FbdColors().userUnit);
        if (block && !st) unit->Template()->SetFrameColor(FbdColors().userFrame);
    } catch (const std::exception& error) {
        if (unit != nullptr)
            block ? program_->DeleteBlock(static_cast<TBlock&>(*unit))
                  : program_->DeleteFunction(static_cast<TFunction&>(*unit));
        ShowFailure(TextsOf(block).addFailed, error);
        return nullptr;
    }
    Focus(AddUnitNode(*GroupOf(block), *unit));
    NotifyUnits(this, unit->Template(), UnitNotifyCode::UnitAdded);
    NotifyUnits(this, unit, UnitNotifyCode::ShowDeclarations);
    NotifyUnits(this, unit->Template(), UnitNotifyCode::OpenUnitPage, 2);
    return unit;
}

// Transfers.

std::string TfrBlockFunctions::TransferText(const std::vector<TCustomUnitContainer*>& units, bool blocks) {
    return TransferTextOf(units, TextsOf(blocks).format);
}

// The exchange description first, then the units, under the program item's project and server.
std::string TfrBlockFunctions::TransferTextOf(const std::vector<TCustomUnitContainer*>& units,
                                              std::string_view format) {
    const Owned<TIecExchangeInfo> info = NewOwned<TIecExchangeInfo>();
    TComponentList exported;
    const std::vector<TComponent*> chosen(units.begin(), units.end());
    AddExportObjects(exported, chosen, *info);
    exported.insert(exported.begin(), info.Get());
    IIecProgramItem* const item = OnGetProgramItem ? OnGetProgramItem(*this) : nullptr;
    const std::string header = MakeTransferHeader(item != nullptr ? item->GetProjectGUID() : std::string{},
                                                  item != nullptr ? item->GetServerName() : std::string{}, format,
                                                  static_cast<int>(exported.size()));
    return ComponentsToText(exported, header);
}

void TfrBlockFunctions::Copy(bool forCut) {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr || !UnitNode()) return;
    const bool blocks = IsBlockUnit(*unit);
    NotifyUnits(this, unit, UnitNotifyCode::StoreUnitPage);
    try {
        if (!SetClipboardTransferText(TextsOf(blocks).format, TransferText({unit}, blocks))) {
            throw Exception("Буфер обмена недоступен"_cp);
        }
    } catch (const std::exception& error) {
        ShowFailure(forCut ? TextsOf(blocks).cutFailed : TextsOf(blocks).copyFailed, error);
        throw EAbort{};
    }
}

// The unit is deleted only once its copy is on the clipboard.
void TfrBlockFunctions::Cut() {
    try {
        Copy(true);
    } catch (const EAbort&) {
        return;
    }
    Delete(false);
}

std::vector<TCustomUnitContainer*> TfrBlockFunctions::InsertFromText(std::string_view text, bool blocks) {
    std::vector<TCustomUnitContainer*> added;
    if (program_ == nullptr) return added;
    std::vector<Owned<TComponent>> objects;
    std::string projectGuid;
    if (!ReadTransferText(text, objects, projectGuid) || objects.empty()) return added;
    const auto* const info = dynamic_cast<const TIecExchangeInfo*>(objects.front().Get());
    if (info == nullptr) return added;
    const TIecExchangeObjectType wanted = blocks ? TIecExchangeObjectType::eoBlock : TIecExchangeObjectType::eoFunction;
    for (std::size_t index = 1; index < objects.size(); ++index) {
        if (info->GetObjectType(static_cast<int>(index)) != wanted) {
            throw Exception(Format("Неизвестный класс объекта для вставки: %s"_cp, objects[index]->ClassName()));
        }
    }
    for (std::size_t index = 1; index < objects.size(); ++index) {
        auto* const unit = dynamic_cast<TCustomUnitContainer*>(objects[index].Get());
        if (unit == nullptr || unit->Template() == nullptr || (blocks != IsBlockUnit(*unit))) {
            throw Exception(Format("Неизвестный класс объекта для вставки: %s"_cp, objects[index]->ClassName()));
        }
        unit->Template()->SetUnitId(program_->Types().GetFreeTypeNo(kFirstUserUnitId));
        unit->SetProgramName(MakeUniqueUnitName(unit->GetProgramName(), program_));
        unit->SetUnitMark(CreateGUIDText());
        unit->Template()->SetUnitKind(ukUser);
        objects[index].Detach();
        if (blocks) {
            program_->AddBlock(static_cast<TBlock&>(*unit));
        } else {
            program_->AddFunction(static_cast<TFunction&>(*unit));
        }
        unit->ClearPointLinks(false);
        added.push_back(unit);
        AddUnitNode(*GroupOf(blocks), *unit);
        NotifyUnits(this, unit->Template(), UnitNotifyCode::UnitAdded);
    }
    return added;
}

bool TfrBlockFunctions::ClipboardHolds(bool blocks) const {
    const std::string_view format = TextsOf(blocks).format;
    return ClipboardHasFormat(format) || ClipboardHasObjects(format);
}

void TfrBlockFunctions::Paste() {
    for (const bool blocks : {false, true}) {
        if (!ClipboardHolds(blocks)) continue;
        std::string text;
        if (!ReadClipboardText(text)) continue;
        try {
            if (!InsertFromText(text, blocks).empty()) return;
        } catch (const std::exception& error) {
            ShowFailure(TextsOf(blocks).pasteFailed, error);
        }
    }
}

// The copy goes right after the original. The unit's open page is stored first, so the copy has its edits.
void TfrBlockFunctions::Duplicate() {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr || !UnitNode() || !Writable()) return;
    const bool blocks = IsBlockUnit(*unit);
    NotifyUnits(this, unit, UnitNotifyCode::StoreUnitPage);
    std::vector<TCustomUnitContainer*> added;
    try {
        added = InsertFromText(TransferText({unit}, blocks), blocks);
    } catch (const std::exception& error) {
        ShowFailure(TextsOf(blocks).pasteFailed, error);
        return;
    }
    if (added.size() != 1) return;
    QTreeWidgetItem* const group = GroupOf(blocks);
    const int original = group->indexOfChild(NodeOf(unit));
    const int last = group->childCount() - 1;
    if (blocks) {
        program_->MoveBlock(last, original + 1);
    } else {
        program_->MoveFunction(last, original + 1);
    }
    group->insertChild(original + 1, group->takeChild(last));
    Focus(group->child(original + 1));
}

void TfrBlockFunctions::Delete(bool ask) {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr || !UnitNode()) return;
    const bool blocks = IsBlockUnit(*unit);
    if (ask && !ConfirmWarningFmt(TextsOf(blocks).deleteQuestion, unit->GetProgramName())) return;
    QTreeWidgetItem* const node = FocusedNode();
    QTreeWidgetItem* const group = node->parent();
    const int index = group->indexOfChild(node);
    try {
        NotifyUnits(this, unit, UnitNotifyCode::UnitDeleting);
        if (blocks) {
            program_->DeleteBlock(static_cast<TBlock&>(*unit));
        } else {
            program_->DeleteFunction(static_cast<TFunction&>(*unit));
        }
    } catch (const std::exception& error) {
        ShowFailure(TextsOf(blocks).deleteFailed, error);
        return;
    }
    delete group->takeChild(index);
    QTreeWidgetItem* const next = index < group->childCount() ? group->child(index)
                                  : index > 0                 ? group->child(index - 1)
                                                              : group;
    Focus(next);
    NotifyUnits(this, nullptr, UnitNotifyCode::RepaintDeclarations);
}

void TfrBlockFunctions::DeleteAll() {
    QTreeWidgetItem* const node = FocusedNode();
    if (node == nullptr || program_ == nullptr || KindOf(node) == NodeKind::Program) return;
    const bool blocks = IsBlockKind(KindOf(node));
    if (!ConfirmWarningMsg(TextsOf(blocks).deleteAllQuestion)) return;
    QTreeWidgetItem* const group = GroupOf(blocks);
    try {
        while (group->childCount() > 0) {
            TCustomUnitContainer* const unit = UnitOf(group->child(0));
            NotifyUnits(this, unit, UnitNotifyCode::UnitDeleting);
            if (blocks) {
                program_->DeleteBlock(static_cast<TBlock&>(*unit));
            } else {
                program_->DeleteFunction(static_cast<TFunction&>(*unit));
            }
            delete group->takeChild(0);
        }
    } catch (const std::exception& error) {
        ShowFailure(TextsOf(blocks).deleteAllFailed, error);
    }
    Focus(group);
    NotifyUnits(this, nullptr, UnitNotifyCode::RepaintDeclarations);
}

// The file holds what is on the units' open pages too: each is stored first.
void TfrBlockFunctions::Export() {
    QTreeWidgetItem* const node = FocusedNode();
    if (node == nullptr || program_ == nullptr) return;
    const NodeKind kind = KindOf(node);
    std::vector<TCustomUnitContainer*> units;
    std::string format, filter, extension, name;
    if (kind == NodeKind::Program) {
        units.push_back(program_);
        format = transfer_format::kIecProgram;
        filter = GetProgramFileFilter();
        extension = "ipf";
        name = program_->GetProgramName();
    } else {
        const bool blocks = IsBlockKind(kind);
        format = TextsOf(blocks).format;
        filter = blocks ? GetBlockFileFilter() : GetFunctionFileFilter();
        extension = TextsOf(blocks).extension;
        if (IsUnitKind(kind)) {
            units.push_back(UnitOf(node));
            name = UnitOf(node)->GetProgramName();
        } else {
            for (int index = 0; index < node->childCount(); ++index) units.push_back(UnitOf(node->child(index)));
            name = program_->GetProgramName() + std::string{TextsOf(blocks).groupSuffix};
        }
    }
    TFileDialog dialog{
        .kind = TFileDialog::Kind::Save, .filter = filter, .defaultExt = extension, .fileName = name + "." + extension};
    if (!Dialogs().ChooseFile(dialog)) return;
    for (TCustomUnitContainer* const unit : units) NotifyUnits(this, unit, UnitNotifyCode::StoreUnitPage);
    if (!SaveTextToFile(TransferTextOf(units, format), dialog.fileName)) {
        ShowErrorFmt("Не удается записать файл %s"_cp, dialog.fileName.string());
    }
}

void TfrBlockFunctions::Import() {
    QTreeWidgetItem* const node = FocusedNode();
    if (node == nullptr || program_ == nullptr || readOnly_ || KindOf(node) == NodeKind::Program) return;
    const bool blocks = IsBlockKind(KindOf(node));
    TFileDialog dialog{.kind = TFileDialog::Kind::Open,
                       .filter = blocks ? GetBlockFileFilter() : GetFunctionFileFilter(),
                       .defaultExt = std::string{TextsOf(blocks).extension}};
    if (!Dialogs().ChooseFile(dialog)) return;
    const std::optional<std::string> read = ReadWholeFile(dialog.fileName);
    const std::string text = read.value_or(std::string{});
    for (const bool kindOfFile : {false, true}) {
        if (!IsTransferText(text, TextsOf(kindOfFile).format)) continue;
        try {
            InsertFromText(text, kindOfFile);
        } catch (const std::exception& error) {
            ShowFailure(TextsOf(kindOfFile).pasteFailed, error);
        }
        return;
    }
    ShowWarningFmt("Файл %s не содержит данных для вставки функции или функционального блока."_cp,
                   dialog.fileName.string());
}

void TfrBlockFunctions::Properties() {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr || !UnitNode() || !Writable()) return;
    TCustomUnitTemplate& unitTemplate = *unit->Template();
    const std::string oldName = unit->GetProgramName();
    if (!ShowUnitParamsDlg(&unitTemplate, unit, program_, false, false)) return;
    // The dialog gave the template its name; the rename goes the one way that also reaches the source and the type.
    const std::string newName = unitTemplate.UnitName();
    if (newName != oldName) {
        unitTemplate.SetUnitName(oldName);
        RenameUnit(*unit, newName, this);
    }
    FillNode(*NodeOf(unit));
    NotifyUnits(this, unit, UnitNotifyCode::RefreshDeclarations);
    const TUnitChangeRecord record{.kind = TUnitChangeKind::InterfaceChanged};
    NotifyUnits(this, &unitTemplate, UnitNotifyCode::DeclarationsChanged, &record);
    if (IsBlockUnit(*unit)) NotifyUnits(this, unit, UnitNotifyCode::ProgramTypesChanged);
}

bool TfrBlockFunctions::AcceptName(TCustomUnitContainer& unit, std::string_view text) {
    const std::string name{Trim(text)};
    if (const TNameFault fault = CheckNewUnitName(unit, name)) {
        ShowErrorMsg(*fault);
        return false;
    }
    if (name == unit.GetProgramName()) return false;
    RenameUnit(unit, name, this);
    if (QTreeWidgetItem* const node = NodeOf(&unit)) FillNode(*node);
    return true;
}

// Find and replace over the names.

// The node texts of the first column, from the focused node on; a find makes the found node the focused one.
bool TfrBlockFunctions::FindNode(std::string_view text, TFindOptions options) {
    QModelIndex found;
    return VirtualTreeFindNext(tree_, text, options, found);
}

std::string TfrBlockFunctions::ReplaceInNode(QTreeWidgetItem& node, std::string_view findText,
                                             std::string_view replaceText, TFindOptions options) {
    TCustomUnitContainer* const unit = UnitOf(&node);
    if (unit == nullptr || !IsUnitKind(KindOf(&node)) || readOnly_ || findText.empty()) return {};
    const std::string oldName = unit->GetProgramName();
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    if (!NameContains(oldName, findText, matchCase)) return {};
    const std::string newName = ReplaceInName(oldName, findText, replaceText, matchCase, kMaxUnitNameLength);
    if (const TNameFault fault = CheckReplacedUnitName(*unit, newName)) {
        return Format(TextsOf(IsBlockUnit(*unit)).replaceFailed, oldName, newName, *fault);
    }
    if (newName != oldName) RenameUnit(*unit, newName, this);
    FillNode(node);
    return {};
}

// Notifications.

void TfrBlockFunctions::FocusUnitOf(TObject* unitTemplate, bool blocks) {
    if (program_ == nullptr) return;
    QTreeWidgetItem* const group = GroupOf(blocks);
    for (int index = 0; index < group->childCount(); ++index) {
        if (UnitOf(group->child(index))->Template() == unitTemplate) return Focus(group->child(index));
    }
    const auto* const named = dynamic_cast<const TCustomUnitTemplate*>(unitTemplate);
    const std::string name = named != nullptr ? named->UnitName() : std::string{};
    ShowInfoFmt(blocks ? "Не удается найти функциональный блок %s"_cp : "Не удается найти функцию %s"_cp, name);
}

void TfrBlockFunctions::UnitNotification(TObject* /*sender*/, TObject* /*object*/, int code, const std::any& argument) {
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::FocusFunction: FocusUnitOf(NotifyArgument<TObject*>(argument), false); break;
        case UnitNotifyCode::FocusBlock: FocusUnitOf(NotifyArgument<TObject*>(argument), true); break;
        case UnitNotifyCode::ProgramBlocksChanged: RebuildBlocks(); break;
        case UnitNotifyCode::UnitRenamed: RefreshTexts(); break;
        default: break;
    }
}

// Interfaces.

TObject* TfrBlockFunctions::DraggedObject() {
    return readOnly_ ? nullptr : dragObject_;
}

void TfrBlockFunctions::MoveObject(bool down) {
    if (!CanMoveObject(down)) return;
    QTreeWidgetItem* const node = FocusedNode();
    QTreeWidgetItem* const group = node->parent();
    const int from = group->indexOfChild(node);
    const int to = down ? from + 1 : from - 1;
    if (KindOf(node) == NodeKind::Block) {
        program_->MoveBlock(from, to);
    } else {
        program_->MoveFunction(from, to);
    }
    program_->SetChanged(true);
    const int column = tree_->currentColumn();
    group->insertChild(to, group->takeChild(from));
    tree_->setCurrentItem(node, column);
}

bool TfrBlockFunctions::CanMoveObject(bool down) {
    QTreeWidgetItem* const node = FocusedNode();
    if (!UnitNode() || readOnly_) return false;
    const int index = node->parent()->indexOfChild(node);
    return down ? index < node->parent()->childCount() - 1 : index > 0;
}

bool TfrBlockFunctions::HandlesTag(int tag) {
    return (tag == 0 || tag == kMoveTag) && IsActive();
}

void TfrBlockFunctions::AddBlock(IecLangType language) {
    if (!readOnly_) AddUnit(language, true);
}

void TfrBlockFunctions::AddFunction(IecLangType language) {
    if (!readOnly_) AddUnit(language, false);
}

void TfrBlockFunctions::ShowInfo() {
    if (TCustomUnitContainer* const unit = FocusedUnit()) NotifyUnits(this, unit, UnitNotifyCode::UnitShowInfo);
}

void TfrBlockFunctions::ShowSource() {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr) return;
    NotifyUnits(this, unit, UnitNotifyCode::ShowDeclarations);
    NotifyUnits(this, unit->Template(), UnitNotifyCode::OpenUnitPage, 2);
}

void TfrBlockFunctions::ShowVars() {
    TCustomUnitContainer* const unit = FocusedUnit();
    if (unit == nullptr) return;
    NotifyUnits(this, unit->Template(), UnitNotifyCode::OpenUnitPage, 1);
    NotifyUnits(this, unit, UnitNotifyCode::ShowDeclarations);
}

bool TfrBlockFunctions::CanAddBlock() {
    const NodeKind kind = KindOf(FocusedNode());
    return Writable() && FocusedNode() != nullptr &&
           (kind == NodeKind::Program || kind == NodeKind::Blocks || kind == NodeKind::Block);
}

bool TfrBlockFunctions::CanAddFunction() {
    const NodeKind kind = KindOf(FocusedNode());
    return Writable() && FocusedNode() != nullptr &&
           (kind == NodeKind::Program || kind == NodeKind::Functions || kind == NodeKind::Function);
}

bool TfrBlockFunctions::CanShowInfo() {
    return !readOnly_ && UnitNode();
}

bool TfrBlockFunctions::CanShowSource() {
    const NodeKind kind = KindOf(FocusedNode());
    return program_ != nullptr && FocusedNode() != nullptr && (kind == NodeKind::Program || IsUnitKind(kind));
}

bool TfrBlockFunctions::CanShowVars() {
    return CanShowSource();
}

bool TfrBlockFunctions::IsActive() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != window()) focus = window()->focusWidget();
    return focus == tree_ && editors_->Current() == nullptr ? true
           : focus == tree_                                 ? !editors_->Current()->Edit()->isVisible()
                                                            : false;
}

bool TfrBlockFunctions::HandlesCommand(TCommonActionType command) {
    return IsDeclarationListCommand(command);
}

bool TfrBlockFunctions::CanExecuteCommand(TCommonActionType command) {
    const QTreeWidgetItem* const node = FocusedNode();
    const NodeKind kind = KindOf(node);
    switch (command) {
        case TCommonActionType::Cut:
        case TCommonActionType::Delete:
        case TCommonActionType::Duplicate:
        case TCommonActionType::PropsDlg: return Writable() && UnitNode();
        case TCommonActionType::Copy: return UnitNode();
        case TCommonActionType::Paste:
            if (readOnly_ || node == nullptr || program_ == nullptr) return false;
            return ((kind == NodeKind::Program || !IsBlockKind(kind)) && ClipboardHolds(false)) ||
                   ((kind == NodeKind::Program || IsBlockKind(kind)) && ClipboardHolds(true));
        case TCommonActionType::Save: return program_ != nullptr && program_->IsChanged();
        case TCommonActionType::Import: return !readOnly_ && node != nullptr && program_ != nullptr;
        case TCommonActionType::Export: return node != nullptr && program_ != nullptr;
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev: return program_ != nullptr;
        case TCommonActionType::Replace: return Writable();
        case TCommonActionType::DeleteAll: return Writable() && node != nullptr && kind != NodeKind::Program;
        default: return false;
    }
}

void TfrBlockFunctions::ExecuteCommand(TCommonActionType command) {
    RunDeclarationListCommand(*this, command, [this] { Properties(); });
}

// Mouse and keys.

void TfrBlockFunctions::RunShowSourceAction() {
    if (TdmUnitListActions* const actions = UnitListActions()) {
        actions->FindAction("IecProgramUnitShowSourceAction1")->Execute();
    } else {
        ShowSource();
    }
}

void TfrBlockFunctions::ShowPopup(const QPoint& at) {
    QTreeWidgetItem* const node = FocusedNode();
    TdmUnitListActions* const actions = UnitListActions();
    if (node == nullptr || actions == nullptr) return;
    actions->UnitTreePopup(static_cast<int>(KindOf(node))).popup(tree_->viewport()->mapToGlobal(at));
}

bool TfrBlockFunctions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        if (event->type() == QEvent::Resize) emptyText_->setGeometry(tree_->viewport()->rect());
        if (event->type() == QEvent::MouseMove && dragObject_ != nullptr) {
            const auto& mouse = static_cast<QMouseEvent&>(*event);
            if (mouse.buttons().testFlag(Qt::LeftButton) &&
                (mouse.position().toPoint() - pressAt_).manhattanLength() >= kDragDistance) {
                // The frame is what travels, so a drop asks it for the unit, and gets none while read-only.
                DragObject(*tree_->viewport(), *this);
                dragObject_ = nullptr;
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto& mouse = static_cast<QMouseEvent&>(*event);
            if (mouse.button() == Qt::LeftButton) {
                QTreeWidgetItem* const node = tree_->itemAt(mouse.position().toPoint());
                dragObject_ = !readOnly_ && IsUnitKind(KindOf(node)) && node != nullptr ? UnitOf(node) : nullptr;
                pressAt_ = mouse.position().toPoint();
            } else if (mouse.button() == Qt::RightButton) {
                if (QTreeWidgetItem* const node = tree_->itemAt(mouse.position().toPoint())) Focus(node);
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragObject_ = nullptr;
        }
        return false;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        const bool control = key.modifiers() == Qt::ControlModifier;
        if (control && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            if (!readOnly_) RunShowSourceAction();
            return true;
        }
        if (control && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
            MoveObject(key.key() == Qt::Key_Down);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
