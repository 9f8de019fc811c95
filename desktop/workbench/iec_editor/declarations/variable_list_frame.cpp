#include "desktop/workbench/iec_editor/declarations/variable_list_frame.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/mimic/values/point_vocabulary.h"
#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/declarations/declaration_lists.h"
#include "desktop/workbench/iec_editor/declarations/element_images.h"
#include "desktop/workbench/iec_editor/declarations/grid_lines.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/declarations/unit_names.h"
#include "desktop/workbench/iec_editor/declarations/variable_rows.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/exception_handler.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/hint_text.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kColumnWidths[] = {200, 120, 120, 120, 90, 120, 100, 100};
constexpr std::int32_t kPointValueField = 44;
constexpr std::int32_t kPointNumberField = 1;

using namespace variable_rows;

std::string_view CaptionOf(RowKind kind) {
    switch (kind) {
        case RowKind::EmbeddedRoot: return "Встроенные константы"_cp;
        case RowKind::GlobalVars: return "Глобальные переменные"_cp;
        case RowKind::GlobalConsts: return "Глобальные константы"_cp;
        case RowKind::FnInputs:
        case RowKind::BlInputs: return "Входные переменные"_cp;
        case RowKind::FnOutputs:
        case RowKind::BlOutputs: return "Выходные переменные"_cp;
        case RowKind::FnLocals:
        case RowKind::BlLocals: return "Локальные переменные"_cp;
        case RowKind::FnConsts:
        case RowKind::BlConsts: return "Локальные константы"_cp;
        default: return {};
    }
}

// How the name check's messages call the row's item.
std::string_view ObjectTextOf(RowKind kind) {
    switch (kind) {
        case RowKind::GlobalVar: return "глобальной переменной"_cp;
        case RowKind::GlobalConst: return "глобальной константы"_cp;
        case RowKind::FnInput:
        case RowKind::BlInput: return "входной переменной"_cp;
        case RowKind::FnResult:
        case RowKind::FnOutput:
        case RowKind::BlOutput: return "выходной переменной"_cp;
        case RowKind::FnLocal:
        case RowKind::BlLocal: return "локальной переменной"_cp;
        default: return "локальной константы"_cp;
    }
}

void Fail(std::string_view format, std::string_view text) {
    ShowErrorMsg(Format(format, text));
}

// Sections, the program and the unit show a folder, open while selected; the function's result is marked.
QIcon RowIcon(RowKind kind) {
    if (IsVarRow(kind)) return ElementImage(ElementPicture::Variable, kind == RowKind::FnResult);
    if (IsConstRow(kind) || kind == RowKind::Embedded) return ElementImage(ElementPicture::Constant);
    return ElementImage(ElementPicture::Section);
}

// The in-place editor of every cell: what it offers comes from the frame, row by row.
class TVarTreeCustomEditor : public TVTCustomEditor {
public:
    TVarTreeCustomEditor(TfrUnitVarLists& frame, const QModelIndex& index) : frame_{frame}, column_{index.column()} {
        OnGetReadOnly = [this](bool& readOnly) { readOnly = frame_.ReadOnly(); };
    }

    bool CanEditText() override {
        QTreeWidgetItem* const row = Row();
        const int column = column_ == TfrUnitVarLists::FieldColumn ? TfrUnitVarLists::PointColumn : column_;
        return row != nullptr && frame_.CellMode(*row, column).second == 2;
    }

    void GetListItems(std::vector<std::string>& items) override {
        if (QTreeWidgetItem* const row = Row()) items = frame_.CellChoices(*row, column_);
    }

    void NextValue(std::string& text) override {
        QTreeWidgetItem* const row = Row();
        if (row == nullptr) return;
        const std::vector<std::string> choices = frame_.CellChoices(*row, column_);
        const auto found = std::ranges::find(choices, text);
        if (found == choices.end()) return;
        text = std::next(found) == choices.end() ? choices.front() : *std::next(found);
    }

    void ButtonClick() override {
        QTreeWidgetItem* const row = Row();
        if (row == nullptr || DoGetReadOnly()) return;
        if (const std::optional<std::string> text = frame_.CellButton(*row, column_); text && Edit() != nullptr) {
            Edit()->setText(ToQt(*text));
            // The array's values are stored by their dialog; a chosen point waits for Enter, held as typing is.
            Edit()->setModified(column_ != TfrUnitVarLists::ValueColumn);
        }
    }

protected:
    bool PrepareControl() override {
        QTreeWidgetItem* const row = Row();
        if (row == nullptr) return false;
        const auto [button, mode] = frame_.CellMode(*row, column_);
        if (column_ == TfrUnitVarLists::NameColumn) Edit()->setMaxLength(static_cast<int>(kMaxMemberNameLength));
        return SetupEdit(DoGetReadOnly(), mode, static_cast<TTreeEditButton>(button));
    }

    bool ApplyText(const std::string& text) override {
        QTreeWidgetItem* const row = Row();
        return row != nullptr && frame_.ApplyCellText(*row, column_, text);
    }

private:
    QTreeWidgetItem* Row() const {
        auto* const tree = dynamic_cast<QTreeWidget*>(Tree());
        return tree != nullptr ? tree->itemFromIndex(Index()) : nullptr;
    }

    TfrUnitVarLists& frame_;
    int column_;
};

}  // namespace

TfrUnitVarLists::TfrUnitVarLists(QWidget* parent)
    : QWidget{parent},
      toolbar_{new QToolBar{this}},
      tree_{new QTreeWidget{this}},
      emptyText_{new QLabel{ToQt("Нет активного редактора программы"_cp), tree_->viewport()}} {
    setObjectName("frVarConsts");
    tree_->setObjectName("vtVars");
    StackToolbarOverTree(*this, *toolbar_, *tree_);

    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({ToQt("Имя"_cp), ToQt("Тип данных"_cp), ToQt("Значение по умолчанию"_cp),
                            ToQt("Доп. обработка"_cp), ToQt("Сохраняемая переменная"_cp), ToQt("Точка"_cp),
                            ToQt("Поле точки"_cp), ToQt("Доступ"_cp)});
    for (int column = 0; column < ColumnCount; ++column) tree_->setColumnWidth(column, kColumnWidths[column]);
    tree_->setColumnHidden(RetainColumn, true);
    tree_->header()->setSectionsMovable(true);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setAllColumnsShowFocus(false);
    tree_->setExpandsOnDoubleClick(true);
    tree_->viewport()->setAcceptDrops(true);
    editors_ = new TGridLinesDelegate{*tree_, [this](const QModelIndex& index) -> std::unique_ptr<TVTCustomEditor> {
                                          return std::make_unique<TVarTreeCustomEditor>(*this, index);
                                      }};
    tree_->setItemDelegate(editors_);
    static_cast<QLabel*>(emptyText_)->setAlignment(Qt::AlignCenter);
    emptyText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(at); });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { FocusChanged(current, previous); });

    if (TdmUnitListActions* const actions = UnitListActions()) {
        static constexpr TActionMenuItem kAddItems[] = {
            {"Новая п&еременная"_cp, "IecNewVarAction1"},
            {"Новая п&еременная, связанная с точкой"_cp, "IecNewVarAction2"},
            {},
            {"Новая конс&танта"_cp, "IecNewConstAction1"},
            {"Новая конс&танта, связанная с точкой"_cp, "IecNewConstAction2"},
        };
        AddActionMenu(*toolbar_, "Добавить переменную или константу"_cp,
                      "Добавить переменную или константу|Добавление новой переменной и константы"_cp, kAddItems);
        toolbar_->addSeparator();
        for (const std::string_view name : {"IecMoveObjectUpAction2", "IecMoveObjectDownAction2"}) {
            toolbar_->addAction(actions->FindAction(name));
        }
    }

    findReplace_ = NewOwned<TFindReplace>();
    findReplace_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        found = FindRow(text, options) ? 0 : -1;
    };
    ReplaceOverTree(*findReplace_, *tree_,
                    [this](QTreeWidgetItem& row, std::string_view find, std::string_view with, TFindOptions options) {
                        return ReplaceInRow(row, find, with, options);
                    });
    watcher_ = NewOwned<TProgramWatcher>();
    watcher_->onRemove = [this](TComponent& component) {
        if (&component == static_cast<TComponent*>(program_.Get())) {
            Clear();
        } else if (&component == static_cast<TComponent*>(unit_.Get())) {
            unit_ = nullptr;
            RebuildUnitPart();
        }
    };
    link_.kind = static_cast<int>(UnitNotifyLinkKind::Declarations);
    link_.handler = [this](TObject* sender, TObject* object, int code, const std::any& argument) {
        UnitNotification(sender, object, code, argument);
    };
    GetUnitNotifyCenter().AddLink(link_);
}

TfrUnitVarLists::~TfrUnitVarLists() {
    GetUnitNotifyCenter().RemoveLink(link_);
    if (TProgram* const program = program_) program->RemoveFreeNotification(*watcher_);
    if (TCustomUnitContainer* const unit = unit_) unit->RemoveFreeNotification(*watcher_);
}

// Rows.

TfrUnitVarLists::RowKind TfrUnitVarLists::KindOf(const QTreeWidgetItem* row) {
    return row != nullptr ? static_cast<RowKind>(row->data(0, kKindRole).toInt()) : RowKind::None;
}

TObject* TfrUnitVarLists::ObjectOf(const QTreeWidgetItem* row) {
    return row != nullptr ? reinterpret_cast<TObject*>(row->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TfrUnitVarLists::RowOf(const TObject* object) const {
    if (object == nullptr) return nullptr;
    for (QTreeWidgetItemIterator it{tree_}; *it != nullptr; ++it) {
        if (ObjectOf(*it) == object) return *it;
    }
    return nullptr;
}

void TfrUnitVarLists::Focus(QTreeWidgetItem* row, int column) {
    if (row == nullptr) return;
    tree_->setCurrentItem(row, column);
    row->setSelected(true);
    tree_->scrollToItem(row);
}

QTreeWidgetItem* TfrUnitVarLists::AddRow(QTreeWidgetItem* parent, RowKind kind, TObject* object) {
    auto* const row = parent != nullptr ? new QTreeWidgetItem{parent} : new QTreeWidgetItem;
    row->setData(0, kKindRole, static_cast<int>(kind));
    row->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    FillRow(*row);
    return row;
}

std::string TfrUnitVarLists::PointText(const TCustomDeclaration& item) const {
    const std::int32_t pointId = item.PointId();
    if (pointId == 0) return {};
    if (pointId < 0) return "(Точка удалена)"_cp;
    IIecProgramItem* const programItem = ProgramItem();
    if (programItem == nullptr) return {};
    const std::optional<TPointInfo> point = programItem->FindPoint(pointId);
    return point ? point->name : std::string{"(Точка удалена)"_cp};
}

void TfrUnitVarLists::FillRow(QTreeWidgetItem& row) const {
    const RowKind kind = KindOf(&row);
    TObject* const object = ObjectOf(&row);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (IsItemRow(kind) || kind == RowKind::Embedded) {
        auto& item = static_cast<TCustomDeclaration&>(*object);
        const TDataType* const type = item.FindType();
        row.setText(NameColumn, ToQt(item.GetItemName()));
        row.setText(TypeColumn, ToQt(type != nullptr ? type->TypeName() : std::string{kUnknownText}));
        row.setText(ValueColumn, ToQt(item.GetValueText()));
        if (kind != RowKind::Embedded) {
            const auto* const variable = dynamic_cast<const TCustomVar*>(&item);
            row.setText(PinColumn, ToQt(IsPinRow(kind) && variable != nullptr ? PinNegationToStr(variable->PinParam())
                                                                              : std::string{}));
            const bool bound = BindingAllowed(row) || item.PointId() != 0;
            row.setText(PointColumn, ToQt(bound ? PointText(item) : std::string{}));
            row.setText(FieldColumn, ToQt(bound && item.PointField() != 0 ? PointFieldToIdentText(item.PointField())
                                                                          : std::string{}));
            row.setText(AccessColumn, ToQt(bound ? PointAccessToStr(item.PointAccess()) : std::string{}));
            const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
            const QBrush normal = palette().brush(QPalette::Active, QPalette::Text);
            row.setForeground(PinColumn, IsPinRow(kind) ? normal : grey);
            const bool bindableVar = In(kind, {4, 32, 34, 37});
            for (const int column : {PointColumn, FieldColumn, AccessColumn}) {
                row.setForeground(column, bindableVar || IsConstRow(kind) ? normal : grey);
            }
        }
        flags |= Qt::ItemIsEditable;
        if (!readOnly_) flags |= Qt::ItemIsDragEnabled;
    } else {
        std::string caption;
        if (kind == RowKind::Program || kind == RowKind::Function || kind == RowKind::Block) {
            caption = static_cast<TCustomUnitContainer&>(*object).GetProgramName();
            if (kind == RowKind::Program) flags |= Qt::ItemIsEditable;
        } else {
            caption = CaptionOf(kind);
        }
        row.setText(NameColumn, ToQt(caption));
        row.setFirstColumnSpanned(true);
    }
    row.setIcon(NameColumn, RowIcon(kind));
    row.setFlags(flags);
}

void TfrUnitVarLists::RefreshTexts() {
    for (QTreeWidgetItemIterator it{tree_}; *it != nullptr; ++it) FillRow(**it);
}

void TfrUnitVarLists::BuildEmbedded(bool present) {
    if (!present) {
        delete embeddedRow_;
        embeddedRow_ = nullptr;
        return;
    }
    if (embeddedRow_ != nullptr) return;
    embeddedRow_ = AddRow(nullptr, RowKind::EmbeddedRoot, nullptr);
    tree_->insertTopLevelItem(0, embeddedRow_);
    // A row spans the columns only once it is in the tree.
    embeddedRow_->setFirstColumnSpanned(true);
    for (TCustomConst* const constant : GetConstList().Items()) AddRow(embeddedRow_, RowKind::Embedded, constant);
}

void TfrUnitVarLists::RebuildProgramPart() {
    const QSignalBlocker quiet{tree_};
    if (program_ == nullptr) {
        delete programRow_;
        programRow_ = nullptr;
        return;
    }
    if (programRow_ != nullptr) {
        for (QTreeWidgetItem* const child : programRow_->takeChildren()) delete child;
        programRow_->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(program_.Get())));
        FillRow(*programRow_);
    } else {
        programRow_ = AddRow(nullptr, RowKind::Program, program_);
        tree_->insertTopLevelItem(embeddedRow_ != nullptr ? 1 : 0, programRow_);
        programRow_->setFirstColumnSpanned(true);
    }
    TCustomUnitTemplate& face = *program_->Template();
    QTreeWidgetItem* const vars = AddRow(programRow_, RowKind::GlobalVars, &face.Locals());
    for (TCustomVar* const variable : face.Locals().Items()) AddRow(vars, RowKind::GlobalVar, variable);
    QTreeWidgetItem* const consts = AddRow(programRow_, RowKind::GlobalConsts, &face.Consts());
    for (TCustomConst* const constant : face.Consts().Items()) AddRow(consts, RowKind::GlobalConst, constant);
    programRow_->setExpanded(true);
    vars->setExpanded(true);
    consts->setExpanded(true);
}

void TfrUnitVarLists::RebuildUnitPart() {
    const QSignalBlocker quiet{tree_};
    TCustomUnitContainer* const unit = unit_;
    if (unit == nullptr || unit->Template() == nullptr) {
        delete unitRow_;
        unitRow_ = nullptr;
        return;
    }
    const bool function = dynamic_cast<TFunction*>(unit) != nullptr;
    const RowKind kind = function ? RowKind::Function : RowKind::Block;
    if (unitRow_ != nullptr) {
        for (QTreeWidgetItem* const child : unitRow_->takeChildren()) delete child;
        unitRow_->setData(0, kKindRole, static_cast<int>(kind));
        unitRow_->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(unit)));
        FillRow(*unitRow_);
    } else {
        unitRow_ = AddRow(nullptr, kind, unit);
        tree_->addTopLevelItem(unitRow_);
        unitRow_->setFirstColumnSpanned(true);
    }
    const auto section = [&](RowKind functionKind, RowKind blockKind, TComponent& list) {
        QTreeWidgetItem* const row = AddRow(unitRow_, function ? functionKind : blockKind, &list);
        row->setExpanded(true);
        return row;
    };
    TCustomUnitTemplate& face = *unit->Template();
    QTreeWidgetItem* const inputs = section(RowKind::FnInputs, RowKind::BlInputs, face.Inputs());
    for (TCustomVar* const variable : face.Inputs().Items()) {
        AddRow(inputs, function ? RowKind::FnInput : RowKind::BlInput, variable);
    }
    QTreeWidgetItem* const outputs = section(RowKind::FnOutputs, RowKind::BlOutputs, face.Outputs());
    for (TCustomVar* const variable : face.Outputs().Items()) {
        const RowKind row = !function                    ? RowKind::BlOutput
                            : outputs->childCount() == 0 ? RowKind::FnResult
                                                         : RowKind::FnOutput;
        AddRow(outputs, row, variable);
    }
    QTreeWidgetItem* const locals = section(RowKind::FnLocals, RowKind::BlLocals, face.Locals());
    for (TCustomVar* const variable : face.Locals().Items()) {
        AddRow(locals, function ? RowKind::FnLocal : RowKind::BlLocal, variable);
    }
    QTreeWidgetItem* const consts = section(RowKind::FnConsts, RowKind::BlConsts, face.Consts());
    for (TCustomConst* const constant : face.Consts().Items()) {
        AddRow(consts, function ? RowKind::FnConst : RowKind::BlConst, constant);
    }
    unitRow_->setExpanded(true);
}

void TfrUnitVarLists::Clear() {
    const QSignalBlocker quiet{tree_};
    tree_->clear();
    embeddedRow_ = programRow_ = unitRow_ = nullptr;
    if (TCustomUnitContainer* const unit = unit_) unit->RemoveFreeNotification(*watcher_);
    if (TProgram* const program = program_) program->RemoveFreeNotification(*watcher_);
    program_ = nullptr;
    unit_ = nullptr;
    dragObject_ = nullptr;
    emptyText_->setVisible(true);
}

void TfrUnitVarLists::SetProgram(TProgram* program) {
    if (program == program_.Get()) return;
    if (TProgram* const old = program_) old->RemoveFreeNotification(*watcher_);
    if (program == nullptr) {
        Clear();
        return;
    }
    if (TCustomUnitContainer* const unit = unit_) unit->RemoveFreeNotification(*watcher_);
    unit_ = nullptr;
    program_ = program;
    program->FreeNotification(*watcher_);
    tree_->setUpdatesEnabled(false);
    BuildEmbedded(true);
    RebuildProgramPart();
    RebuildUnitPart();
    tree_->setUpdatesEnabled(true);
    emptyText_->setVisible(false);
    if (tree_->currentItem() == nullptr) Focus(programRow_);
}

void TfrUnitVarLists::SetUnit(TCustomUnitContainer* unit) {
    if (unit == unit_.Get()) return;
    if (TCustomUnitContainer* const old = unit_) old->RemoveFreeNotification(*watcher_);
    unit_ = unit;
    if (unit != nullptr) unit->FreeNotification(*watcher_);
    if (program_ == nullptr) return;
    QTreeWidgetItem* const focused = FocusedRow();
    const bool focusLost = focused != nullptr && unitRow_ != nullptr &&
                           (focused == unitRow_ || unitRow_->isSelected() || IsUnitPlace(KindOf(focused)));
    tree_->setUpdatesEnabled(false);
    RebuildUnitPart();
    tree_->setUpdatesEnabled(true);
    if (focusLost || tree_->currentItem() == nullptr) Focus(programRow_);
}

bool TfrUnitVarLists::PartOutOfDate(const QTreeWidgetItem* part) const {
    if (part == nullptr) return false;
    for (int index = 0; index < part->childCount(); ++index) {
        const QTreeWidgetItem* const section = part->child(index);
        if (static_cast<THashedList*>(ObjectOf(section))->GetCount() != section->childCount()) return true;
    }
    return false;
}

void TfrUnitVarLists::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    // An edit under way is given up, as Esc gives it up.
    if (TVTCustomEditor* const editor = editors_->Current();
        editor != nullptr && editor->Edit() != nullptr && editor->Edit()->isVisible()) {
        QKeyEvent escape{QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier};
        QApplication::sendEvent(editor->Edit(), &escape);
    }
    RefreshTexts();
}

// Places.

QTreeWidgetItem* TfrUnitVarLists::SectionOf(QTreeWidgetItem* row) const {
    if (row == nullptr) return nullptr;
    if (IsSectionRow(KindOf(row))) return row;
    if (IsItemRow(KindOf(row))) return row->parent();
    return nullptr;
}

QTreeWidgetItem* TfrUnitVarLists::SectionRow(RowKind sectionKind) const {
    QTreeWidgetItem* const parent = IsUnitPlace(sectionKind) ? unitRow_ : programRow_;
    if (parent == nullptr) return nullptr;
    for (int index = 0; index < parent->childCount(); ++index) {
        if (KindOf(parent->child(index)) == sectionKind) return parent->child(index);
    }
    return nullptr;
}

TCustomUnitContainer* TfrUnitVarLists::ScopeOf(const QTreeWidgetItem* row) const {
    return IsUnitPlace(KindOf(row)) ? unit_.Get() : static_cast<TCustomUnitContainer*>(program_.Get());
}

TCustomUnitTemplate* TfrUnitVarLists::TemplateOf(const QTreeWidgetItem* row) const {
    TCustomUnitContainer* const scope = ScopeOf(row);
    return scope != nullptr ? scope->Template() : nullptr;
}

void TfrUnitVarLists::SendRecord(const QTreeWidgetItem* row, const TUnitChangeRecord& record) {
    NotifyUnits(this, TemplateOf(row), UnitNotifyCode::DeclarationsChanged, &record);
}

void TfrUnitVarLists::SendInterfaceChanged() {
    if (unit_ == nullptr) return;
    const TUnitChangeRecord record{.kind = TUnitChangeKind::InterfaceChanged};
    NotifyUnits(this, unit_->Template(), UnitNotifyCode::DeclarationsChanged, &record);
}

void TfrUnitVarLists::RenameInStoredDiagrams(const TCustomDeclaration& item, std::string_view oldName) {
    if (program_ == nullptr) return;
    std::vector<TCustomUnitContainer*> units{program_.Get()};
    for (TCustomUnitContainer* const unit : program_->Units()) units.push_back(unit);
    const auto* const variable = dynamic_cast<const TCustomVar*>(&item);
    const auto* const constant = dynamic_cast<const TCustomConst*>(&item);
    for (TCustomUnitContainer* const unit : units) {
        if (unit->LangType() != IecLangType::Fbd) continue;
        const Owned<TFbdContainer> diagram =
            LoadFbdDiagram(unit->SourceText().Text(), *program_,
                           unit == static_cast<TCustomUnitContainer*>(program_) ? nullptr : unit);
        if (!diagram) continue;
        const std::string before = FbdContainerToText(*diagram);
        if (variable != nullptr) diagram->VarRenamed(*variable, oldName);
        if (constant != nullptr) diagram->ConstRenamed(*constant, oldName);
        if (std::string after = FbdContainerToText(*diagram); after != before) unit->SetFbdSourceText(after);
    }
}

bool TfrUnitVarLists::BindingAllowed(const QTreeWidgetItem& row) const {
    const RowKind kind = KindOf(&row);
    if (In(kind, {6, 39})) return true;
    if (!In(kind, {4, 32, 34, 37})) return false;
    return static_cast<const TCustomDeclaration*>(ObjectOf(&row))->TypeClass() == tcBasic;
}

bool TfrUnitVarLists::PinsFull(RowKind sectionKind) const {
    if (unit_ == nullptr) return false;
    if (IsInputPlace(sectionKind)) return unit_->Template()->Inputs().GetCount() >= kMaxPins;
    if (IsOutputPlace(sectionKind)) return unit_->Template()->Outputs().GetCount() >= kMaxPins;
    return false;
}

// Cells.

std::pair<int, int> TfrUnitVarLists::CellMode(const QTreeWidgetItem& row, int column) const {
    const RowKind kind = KindOf(&row);
    if (kind == RowKind::Embedded) return column <= ValueColumn ? std::pair{0, 1} : std::pair{0, 0};
    if (kind == RowKind::Program) return column == NameColumn ? std::pair{0, 1} : std::pair{0, 0};
    if (!IsItemRow(kind)) return {0, 0};
    const auto& item = static_cast<const TCustomDeclaration&>(*ObjectOf(&row));
    switch (column) {
        case NameColumn: return {0, 2};
        case TypeColumn: return {1, 2};
        case ValueColumn: {
            const TDataType* const type = item.FindType();
            if (type == nullptr) return {0, 0};
            switch (type->TypeClass()) {
                case tcEnum: return {1, 1};
                case tcArray: return {2, 1};
                case tcBasic:
                case tcSubrange:
                case tcString: return {GetBasicTypeNo(*type) == kBoolType ? 1 : 0, 2};
                default: return {0, 0};
            }
        }
        case PinColumn: return IsPinRow(kind) ? std::pair{1, 2} : std::pair{0, 0};
        case PointColumn: return BindingAllowed(row) ? std::pair{2, 2} : std::pair{0, 0};
        case FieldColumn:
        case AccessColumn: return BindingAllowed(row) ? std::pair{1, 2} : std::pair{0, 0};
        default: return {0, 0};
    }
}

std::vector<std::string> TfrUnitVarLists::CellChoices(const QTreeWidgetItem& row, int column) const {
    const RowKind kind = KindOf(&row);
    std::vector<std::string> choices;
    if (!IsItemRow(kind)) return choices;
    const auto& item = static_cast<const TCustomDeclaration&>(*ObjectOf(&row));
    const TDataType* const type = item.FindType();
    switch (column) {
        case TypeColumn: {
            const bool constant = IsConstRow(kind);
            const bool pin = IsPinRow(kind);
            const bool functionLocal = kind == RowKind::FnLocal;
            const auto add = [&](const TTypeList& list) {
                for (const TDataType* const entry : list.Items()) {
                    const TTypeClass typeClass = entry->TypeClass();
                    if (!entry->Visible() || entry->TypeNo() == kAnyNumType || typeClass == tcNone) continue;
                    if (constant && typeClass != tcBasic) continue;
                    if ((pin || functionLocal) && typeClass == tcBlock) continue;
                    choices.push_back(entry->TypeName());
                }
            };
            add(GetTypeList());
            add(GetLibraries().Types());
            if (program_ != nullptr) add(program_->Types());
            break;
        }
        case ValueColumn:
            if (type != nullptr && type->Container() != nullptr) choices = type->Container()->GetValueNames();
            break;
        case PinColumn: {
            if (type == nullptr || !IsPinRow(kind)) break;
            TStringList list;
            if (type->TypeClass() == tcBasic || type->TypeClass() == tcSubrange) {
                FillPinNegationChoices(type, kind == RowKind::BlInput || kind == RowKind::BlOutput,
                                       kind == RowKind::BlInput || kind == RowKind::FnInput, list);
            }
            if (list.Count() == 0) list.Add(PinNegationToStr(TPinParam::None));
            choices = list.Lines();
            break;
        }
        case FieldColumn: GetPointFieldIdents([&](std::string_view name) { choices.emplace_back(name); }); break;
        case AccessColumn: {
            TStringList list;
            IsConstRow(kind) ? FillConstPointAccessList(list) : FillPointAccessList(list);
            choices = list.Lines();
            break;
        }
        default: break;
    }
    return choices;
}

std::optional<std::string> TfrUnitVarLists::CellButton(QTreeWidgetItem& row, int column) {
    const RowKind kind = KindOf(&row);
    if (!IsItemRow(kind) || readOnly_) return std::nullopt;
    auto& item = static_cast<TCustomDeclaration&>(*ObjectOf(&row));
    if (column == ValueColumn) {
        auto* const variable = dynamic_cast<TCustomVar*>(&item);
        const TDataType* const type = item.FindType();
        if (variable == nullptr || type == nullptr || type->TypeClass() != tcArray) return std::nullopt;
        if (!EditArrayInitValues(*variable, *type)) return std::nullopt;
        variable->SetChanged(true);
        const TUnitChangeRecord record{.kind = TUnitChangeKind::VarInitValueChanged, .object = variable};
        SendRecord(&row, record);
        FillRow(row);
        return variable->GetValueText();
    }
    if (column != PointColumn || !BindingAllowed(row)) return std::nullopt;
    IIecProgramItem* const programItem = ProgramItem();
    std::int32_t pointId = item.PointId();
    if (programItem == nullptr || !programItem->BrowsePoint(pointId) || pointId == item.PointId()) return std::nullopt;
    const std::optional<TPointInfo> point = programItem->FindPoint(pointId);
    return point ? point->name : std::to_string(pointId);
}

bool TfrUnitVarLists::ApplyCellText(QTreeWidgetItem& row, int column, std::string_view typed) {
    const RowKind kind = KindOf(&row);
    if (readOnly_ || !IsItemRow(kind)) return false;
    auto& item = static_cast<TCustomDeclaration&>(*ObjectOf(&row));
    auto* const variable = dynamic_cast<TCustomVar*>(&item);
    const std::string text{Trim(typed)};
    const bool constant = variable == nullptr;
    const auto send = [&](TUnitChangeKind varKind, TUnitChangeKind constKind) {
        const TUnitChangeRecord record{.kind = constant ? constKind : varKind, .object = &item};
        SendRecord(&row, record);
        FillRow(row);
        return true;
    };
    switch (column) {
        case NameColumn: return ApplyName(row, item, text);
        case TypeColumn: return ApplyType(row, item, text);
        case ValueColumn: return ApplyValue(row, item, text);
        case PinColumn: {
            if (!IsPinRow(kind) || variable == nullptr) return false;
            const std::optional<TPinParam> pin = StrToPinNegation(text);
            if (!pin) {
                Fail(IsInputPlace(kind) ? "\"%s\" - недопустимое значение для поля \"Доп. обработка\"."_cp
                                        : "\"%s\" - недопустимый значение для поля \"Доп. обработка\"."_cp,
                     text);
                return false;
            }
            variable->SetPinParam(*pin);
            SendInterfaceChanged();
            FillRow(row);
            return true;
        }
        case PointColumn: return BindingAllowed(row) && ApplyPoint(row, item, text);
        case FieldColumn: {
            if (!BindingAllowed(row)) return false;
            const std::optional<std::int32_t> field =
                text.empty() ? std::optional<std::int32_t>{0} : IdentToPointField(text);
            if (!field) {
                Fail("\"%s\" - недопустипое значение для поля \"Поле точки\"."_cp, text);
                return false;
            }
            item.SetPointField(*field);
            return send(TUnitChangeKind::VarPointChanged, TUnitChangeKind::ConstPointChanged);
        }
        case AccessColumn: {
            if (!BindingAllowed(row)) return false;
            const std::optional<IecPointAccess> access =
                constant ? StrToConstPointAccess(text) : StrToPointAccess(text);
            if (!access) {
                Fail("\"%s\" - недопустимый значение для поля \"Доступ\"."_cp, text);
                return false;
            }
            item.SetPointAccess(*access);
            return send(TUnitChangeKind::VarPointChanged, TUnitChangeKind::ConstPointChanged);
        }
        default: return false;
    }
}

bool TfrUnitVarLists::ApplyName(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& name) {
    const RowKind kind = KindOf(&row);
    const bool constant = IsConstRow(kind);
    if (const TNameFault fault = constant ? CheckConstName(name) : CheckVarName(name)) {
        ShowErrorMsg(*fault);
        return false;
    }
    const std::string upper = ToUpper(name);
    const auto refuse = [&](IecNameKind other) {
        if (other == IecNameKind::ReservedWord) {
            ShowErrorMsg(
                Format("Нельзя использовать имя \"%s\" для %s, так как \"%s\" является зарезервированным словом."_cp,
                       upper, ObjectTextOf(kind), upper));
        } else {
            ShowErrorMsg(Format("Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp,
                                upper, ObjectTextOf(kind), IdentKindToStr(other)));
        }
        return false;
    };
    if (const std::optional<IecNameKind> embedded = GetEmbeddedNameKind(name)) return refuse(*embedded);
    const std::string oldName = item.GetItemName();
    if (EqualsNoCase(name, oldName)) {
        if (name == oldName) return false;
        item.SetItemName(name);
        FillRow(row);
        return true;
    }
    std::optional<IecNameKind> taken;
    if (!IsUnitPlace(kind)) {
        taken = GetUnitNameKind(name, *program_);
    } else if (IsFunctionPlace(kind)) {
        taken = GetFunctionNameKind(name, *unit_);
    } else {
        taken = GetBlockNameKind(name, *unit_);
    }
    if (taken) return refuse(*taken);
    const TUnitChangeRecord record{.kind = constant ? TUnitChangeKind::ConstRenamed : TUnitChangeKind::VarRenamed,
                                   .object = &item,
                                   .oldName = oldName.substr(0, kMaxMemberNameLength)};
    item.SetItemName(name);
    RenameInStoredDiagrams(item, oldName);
    SendRecord(&row, record);
    FillRow(row);
    return true;
}

bool TfrUnitVarLists::ApplyType(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text) {
    if (text == kUnknownText) return false;
    const RowKind kind = KindOf(&row);
    TCustomUnitContainer* const scope = ScopeOf(&row);
    const TUnitKind unitKind =
        scope != nullptr && scope->Template() != nullptr ? scope->Template()->UnitKind() : ukUser;
    TDataType* const type = FindTypeByNameForKind(text, scope, unitKind);
    if (type == nullptr) {
        Fail("\"%s\" - неизвестный тип данных."_cp, text);
        return false;
    }
    if (type->TypeNo() == item.TypeNo()) return false;
    const IecTypeNo oldTypeNo = item.TypeNo();
    const TTypeClass oldTypeClass = item.TypeClass();
    auto* const variable = dynamic_cast<TCustomVar*>(&item);
    if (variable != nullptr) {
        variable->AssignType(type);
        if (kind == RowKind::FnResult) static_cast<TFunction&>(*unit_).UpdateResultType();
        if (IsPinRow(kind) && variable->PinParam() != TPinParam::None) {
            const IecTypeNo basic = GetBasicTypeNo(*type);
            const bool bothEdges = type->TypeClass() == tcBasic && basic == kBoolType;
            const bool onlyNot =
                type->TypeClass() == tcSubrange || (type->TypeClass() == tcBasic && IsIntegerTypeNo(basic));
            if (!bothEdges && !(onlyNot && variable->PinParam() == TPinParam::Not)) {
                variable->SetPinParam(TPinParam::None);
            }
        }
    } else {
        if (type->TypeClass() != tcBasic) {
            Fail("Тип данных \"%s\" не может быть использован для константы."_cp, text);
            return false;
        }
        item.AssignType(type);
    }
    const TUnitChangeRecord record{
        .kind = variable != nullptr ? TUnitChangeKind::VarTypeChanged : TUnitChangeKind::ConstTypeChanged,
        .object = &item,
        .oldTypeNo = oldTypeNo,
        .oldTypeClass = oldTypeClass};
    SendRecord(&row, record);
    FillRow(row);
    return true;
}

bool TfrUnitVarLists::ApplyValue(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text) {
    const bool constant = dynamic_cast<TCustomConst*>(&item) != nullptr;
    const TTypeClass typeClass = constant ? tcBasic : item.TypeClass();
    const TDataType* const type = FindTypeByNo(item.TypeNo(), program_);
    int code = 0;
    std::string message;
    if (typeClass == tcBasic) {
        const IecTypeNo basic = type != nullptr ? GetBasicTypeNo(*type) : item.TypeNo();
        TIecValue value{};
        if (TryStrToTypedValue(text, basic, value, message)) {
            item.InitValue().SetValue(value);
            if (IsIntegerTypeNo(basic)) item.SetIntCalcBase(LiteralKind(basic, text));
        } else {
            code = basic == kBoolType       ? 5
                   : IsIntegerTypeNo(basic) ? 6
                   : IsRealTypeNo(basic)    ? 7
                   : basic == kTimeType     ? 8
                   : basic == kDateTimeType ? 9
                                            : 2;
        }
    } else if (typeClass == tcEnum) {
        const TEnumDataTypeContainer* const values = type != nullptr ? type->AsEnum() : nullptr;
        const int index = values != nullptr ? values->IndexOfEnum(text) : -1;
        if (index < 0) {
            code = 3;
        } else {
            item.InitValue().SetOrdValue(index);
        }
    } else if (typeClass == tcSubrange) {
        const TSubrangeDataTypeContainer* const range = type != nullptr ? type->AsSubrange() : nullptr;
        const std::optional<std::int32_t> number = TryStrToInt(text);
        if (!number) {
            code = 6;
        } else if (range == nullptr || !range->InRange(*number)) {
            code = 4;
        } else {
            item.InitValue().SetOrdValue(*number);
        }
    }
    if (code != 0) {
        static constexpr std::string_view kTexts[] = {
            {},
            {},
            "Значение \"%s\" несовместимо с типом переменной или константы."_cp,
            "\"%s\" - недопустимый элемент перечисления."_cp,
            "\"%s\" выходит за границы диапазона допустимых значений."_cp,
            "\"%s\" - недопустимое представление BOOL-значения."_cp,
            "\"%s\" - недопустимое представление INT/DINT-значения."_cp,
            "\"%s\" - недопустимое представление REAL/LREAL-значения."_cp,
            "\"%s\" - недопустимое представление TIME-значения."_cp,
            "\"%s\" - недопустимое представление DATE_AND_TINE-значения."_cp,
        };
        ShowErrorMsg(!message.empty() ? message : Format(kTexts[code], text));
        return false;
    }
    item.SetChanged(true);
    const TUnitChangeRecord record{
        .kind = constant ? TUnitChangeKind::ConstValueChanged : TUnitChangeKind::VarInitValueChanged, .object = &item};
    SendRecord(&row, record);
    FillRow(row);
    return true;
}

// Binding to a point takes the usual field and access of what is bound when they are not set yet.
void TfrUnitVarLists::ApplyBindingDefaults(TCustomDeclaration& item, IIecProgramItem* programItem) {
    const bool constant = dynamic_cast<TCustomConst*>(&item) != nullptr;
    if (item.PointId() == 0) {
        item.SetPointField(0);
        item.SetPointAccess(0);
        return;
    }
    if (constant) {
        if (item.PointField() == 0) item.SetPointField(kPointNumberField);
        if (item.PointAccess() == 0) item.SetPointAccess(kPointAccessRead);
        return;
    }
    if (item.PointField() == 0) item.SetPointField(kPointValueField);
    if (item.PointAccess() != 0) return;
    if (programItem == nullptr) {
        item.SetPointAccess(kPointAccessRead | kPointAccessWrite);
        return;
    }
    switch (programItem->GetPointIoType(item.PointId()).value_or(0)) {
        case 1:
        case 4: item.SetPointAccess(kPointAccessRead); break;
        case 2: item.SetPointAccess(kPointAccessWrite); break;
        case 3: item.SetPointAccess(kPointAccessRead | kPointAccessWrite); break;
        default: break;
    }
}

bool TfrUnitVarLists::ApplyPoint(QTreeWidgetItem& row, TCustomDeclaration& item, const std::string& text) {
    IIecProgramItem* const programItem = ProgramItem();
    const std::optional<std::int32_t> pointId = programItem == nullptr ? std::nullopt
                                                : text.empty()         ? std::optional<std::int32_t>{0}
                                                                       : programItem->FindPointId(text);
    if (!pointId) {
        Fail("Точка \"%s\" не найдена."_cp, text);
        return false;
    }
    const bool constant = dynamic_cast<TCustomConst*>(&item) != nullptr;
    if (constant || item.TypeClass() == tcBasic) item.SetPointId(*pointId);
    ApplyBindingDefaults(item, programItem);
    const TUnitChangeRecord record{
        .kind = constant ? TUnitChangeKind::ConstPointChanged : TUnitChangeKind::VarPointChanged, .object = &item};
    SendRecord(&row, record);
    FillRow(row);
    return true;
}

// New items, deleting and moving.

TCustomDeclaration* TfrUnitVarLists::NewItem(bool constant, TNewDataObjectType objectType) {
    if (constant ? !CanNewConst(objectType) : !CanNewVar(objectType)) return nullptr;
    QTreeWidgetItem* const section = SectionOf(FocusedRow());
    std::string base;
    IecTypeNo typeNo = constant ? kLrealType : kBoolType;
    std::int32_t pointId = 0;
    if (objectType == TNewDataObjectType::ndoLinkedWithPoint) {
        IIecProgramItem* const programItem = ProgramItem();
        if (programItem == nullptr || !programItem->BrowsePoint(pointId) || pointId == 0) return nullptr;
        const std::optional<TPointInfo> point = programItem->FindPoint(pointId);
        if (!point) return nullptr;
        base = point->name;
        typeNo = point->dataType;
    }
    return &AddItem(*section, base, typeNo, pointId, false);
}

TCustomDeclaration& TfrUnitVarLists::AddItem(QTreeWidgetItem& section, std::string_view base, IecTypeNo typeNo,
                                             std::int32_t pointId, bool bindingDefaults) {
    const RowKind sectionKind = KindOf(&section);
    TCustomUnitContainer& scope = *ScopeOf(&section);
    TCustomDeclaration* item = nullptr;
    if (IsConstPlace(sectionKind)) {
        const TConstClass constClass = ConstClassOf(sectionKind);
        auto& list = static_cast<TConstList&>(*ObjectOf(&section));
        const std::string name =
            MakeUniqueConstName(base.empty() ? std::string{ConstClassBaseName(constClass)} : std::string{base}, scope);
        item = &list.GetItem(list.AddNewConst(name, typeNo, constClass));
    } else {
        const TVarClass varClass = VarClassOf(sectionKind);
        auto& list = static_cast<TVarList&>(*ObjectOf(&section));
        const std::string name = MakeUniqueVarName(
            base.empty() ? std::string{VarClassBaseName(varClass)} : std::string{base}, varClass, scope);
        item = &list.GetItem(list.AddVar(name, varClass, typeNo));
    }
    item->SetPointId(pointId);
    if (bindingDefaults) ApplyBindingDefaults(*item, ProgramItem());
    Focus(AddRow(&section, ItemKindOf(sectionKind, section.childCount()), item));
    if (IsPinPlace(sectionKind)) SendInterfaceChanged();
    return *item;
}

// The focus goes to the next row, else the previous one, else the section.
void TfrUnitVarLists::DeleteRowItem(QTreeWidgetItem& row) {
    const RowKind kind = KindOf(&row);
    auto* const item = static_cast<TCustomDeclaration*>(ObjectOf(&row));
    QTreeWidgetItem* const section = row.parent();
    const bool pin = IsInputPlace(kind) || IsOutputPlace(kind);
    if (!pin) {
        const TUnitChangeRecord record{
            .kind = IsConstRow(kind) ? TUnitChangeKind::ConstDeleted : TUnitChangeKind::VarDeleted, .object = item};
        SendRecord(&row, record);
    }
    if (dragObject_ == item) dragObject_ = nullptr;
    static_cast<THashedList&>(*ObjectOf(section)).Remove(item);
    if (pin) SendInterfaceChanged();
    delete &row;
}

void TfrUnitVarLists::Delete(bool ask) {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    if (readOnly_ || !IsMovableRow(kind)) return;
    const bool constant = IsConstRow(kind);
    const std::string name = static_cast<TCustomDeclaration*>(ObjectOf(row))->GetItemName();
    if (ask && !ConfirmWarningFmt(constant ? "Вы действительно хотите удалить константу \"%s\"?"_cp
                                           : "Вы действительно хотите удалить переменную \"%s\"?"_cp,
                                  name)) {
        return;
    }
    QTreeWidgetItem* const section = row->parent();
    const int index = section->indexOfChild(row);
    try {
        DeleteRowItem(*row);
    } catch (const std::exception& error) {
        ShowErrorMsg(Format(constant ? "Не удается удалить константу из-за следующей ошибки:\r\r%s"_cp
                                     : "Не удается удалить переменную из-за следующей ошибки:\r\r%s"_cp,
                            error.what()));
        return;
    }
    QTreeWidgetItem* const next = index < section->childCount() ? section->child(index)
                                  : index > 0                   ? section->child(index - 1)
                                                                : section;
    Focus(next, tree_->currentColumn());
}

void TfrUnitVarLists::DeleteAll() {
    QTreeWidgetItem* const section = SectionOf(FocusedRow());
    if (readOnly_ || section == nullptr) return;
    const RowKind sectionKind = KindOf(section);
    const bool constants = IsConstPlace(sectionKind);
    if (!ConfirmWarningFmt("Вы действительно хотите удалить все %s?"_cp, ToLower(CaptionOf(sectionKind)))) return;
    const int keep = sectionKind == RowKind::FnOutputs ? 1 : 0;
    try {
        while (section->childCount() > keep) {
            QTreeWidgetItem* const row = section->child(section->childCount() - 1);
            const bool pin = IsInputPlace(KindOf(row)) || IsOutputPlace(KindOf(row));
            auto* const item = static_cast<TCustomDeclaration*>(ObjectOf(row));
            const TUnitChangeRecord record{
                .kind = constants ? TUnitChangeKind::ConstDeleted : TUnitChangeKind::VarDeleted, .object = item};
            SendRecord(row, record);
            if (dragObject_ == item) dragObject_ = nullptr;
            static_cast<THashedList&>(*ObjectOf(section)).Remove(item);
            delete row;
            if (pin && section->childCount() == keep) SendInterfaceChanged();
        }
    } catch (const std::exception& error) {
        ShowErrorMsg(Format(constants ? "Не удается удалить все константы из-за следующей ошибки:\r\r%s"_cp
                                      : "Не удается удалить все переменные из-за следующей ошибки:\r\r%s"_cp,
                            error.what()));
    }
    Focus(section);
}

bool TfrUnitVarLists::CanMoveObject(bool down) {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    if (readOnly_ || !IsMovableRow(kind)) return false;
    const int index = row->parent()->indexOfChild(row);
    if (down) return index < row->parent()->childCount() - 1;
    return index > 0 && !(kind == RowKind::FnOutput && index == 1);
}

void TfrUnitVarLists::MoveObject(bool down) {
    if (!CanMoveObject(down)) return;
    QTreeWidgetItem* const row = FocusedRow();
    QTreeWidgetItem* const section = row->parent();
    const int from = section->indexOfChild(row);
    const int to = down ? from + 1 : from - 1;
    static_cast<THashedList&>(*ObjectOf(section)).Move(from, to);
    program_->SetChanged(true);
    const int column = tree_->currentColumn();
    {
        const QSignalBlocker quiet{tree_};
        section->insertChild(to, section->takeChild(from));
    }
    Focus(row, column);
    if (IsInputPlace(KindOf(row)) || IsOutputPlace(KindOf(row))) SendInterfaceChanged();
}

bool TfrUnitVarLists::HandlesTag(int tag) {
    return (tag == 0 || tag == kMoveTag) && IsActive();
}

bool TfrUnitVarLists::CanNewVar(TNewDataObjectType objectType) {
    const RowKind kind = KindOf(FocusedRow());
    if (readOnly_ || program_ == nullptr || !IsVarPlace(kind)) return false;
    if (PinsFull(KindOf(SectionOf(FocusedRow())))) return false;
    return objectType != TNewDataObjectType::ndoLinkedWithPoint || !IsFunctionPlace(kind);
}

bool TfrUnitVarLists::CanNewConst(TNewDataObjectType objectType) {
    const RowKind kind = KindOf(FocusedRow());
    if (readOnly_ || program_ == nullptr || !IsConstPlace(kind)) return false;
    return objectType != TNewDataObjectType::ndoLinkedWithPoint || !IsFunctionPlace(kind);
}

void TfrUnitVarLists::NewVar(TNewDataObjectType objectType) {
    try {
        NewItem(IsConstPlace(KindOf(FocusedRow())), objectType);
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

void TfrUnitVarLists::NewConst(TNewDataObjectType objectType) {
    NewVar(objectType);
}

// A row of another kind takes the column that was left on an item row; rows other than items take column 0.
void TfrUnitVarLists::FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (current == nullptr) return;
    const RowKind to = KindOf(current);
    if (previous != nullptr && KindOf(previous) != to && IsItemRow(KindOf(previous))) {
        keptColumn_ = tree_->currentColumn();
    }
    int column = tree_->currentColumn();
    if (!IsItemRow(to)) {
        column = 0;
    } else if (previous != nullptr && KindOf(previous) != to && keptColumn_ >= 0) {
        column = keptColumn_;
    }
    if (tree_->currentColumn() != column) {
        const QSignalBlocker quiet{tree_};
        tree_->setCurrentItem(current, column);
    }
}

// Notifications.

void TfrUnitVarLists::Locate(std::uint8_t declarationClass, std::string_view name, bool constant) {
    QTreeWidgetItem* const root = declarationClass == 1 ? embeddedRow_ : declarationClass == 2 ? programRow_ : unitRow_;
    QTreeWidgetItem* found = nullptr;
    if (root != nullptr) {
        for (QTreeWidgetItemIterator it{root}; *it != nullptr && found == nullptr; ++it) {
            QTreeWidgetItem* const row = *it;
            QTreeWidgetItem* top = row;
            while (top->parent() != nullptr) top = top->parent();
            if (top != root) break;
            const RowKind kind = KindOf(row);
            const bool fits = constant ? IsConstRow(kind) || kind == RowKind::Embedded : IsVarRow(kind);
            if (fits && EqualsNoCase(static_cast<TCustomDeclaration*>(ObjectOf(row))->GetItemName(), name)) {
                found = row;
            }
        }
    }
    if (found == nullptr) {
        ShowErrorMsg(Format(constant ? "Не удается найти константу %s"_cp : "Не удается найти переменную %s"_cp, name),
                     false);
        return;
    }
    Focus(found, 0);
    show();
    tree_->setFocus();
}

void TfrUnitVarLists::UnitNotification(TObject* sender, TObject* object, int code, const std::any& argument) {
    if (program_ == nullptr || sender == this) return;
    switch (static_cast<UnitNotifyCode>(code)) {
        case UnitNotifyCode::LocateVariable:
        case UnitNotifyCode::LocateConstant:
            if (const auto* const location = NotifyArgument<const TDeclarationLocation*>(argument)) {
                Locate(location->declarationClass, location->name,
                       static_cast<UnitNotifyCode>(code) == UnitNotifyCode::LocateConstant);
            }
            break;
        case UnitNotifyCode::RefreshDeclarations:
            if (object == nullptr) {
                RefreshTexts();
            } else if (object == static_cast<TObject*>(program_.Get())) {
                RebuildProgramPart();
            } else if (object == static_cast<TObject*>(unit_.Get())) {
                RebuildUnitPart();
            }
            break;
        case UnitNotifyCode::ShowDeclarations: {
            auto* const unit = dynamic_cast<TCustomUnitContainer*>(object);
            if (unit == nullptr) break;
            QTreeWidgetItem* row = nullptr;
            if (unit == static_cast<TCustomUnitContainer*>(program_.Get())) {
                SetUnit(nullptr);
                row = programRow_;
            } else {
                SetUnit(unit);
                row = unitRow_;
            }
            if (row == nullptr) break;
            Focus(row, 0);
            row->setExpanded(true);
            show();
            tree_->setFocus();
            break;
        }
        case UnitNotifyCode::RepaintDeclarations:
        case UnitNotifyCode::UnitRenamed:
        case UnitNotifyCode::ProgramTypesChanged:
            // A diagram that declared variables for free pins says so with a repaint: rows join them first.
            if (PartOutOfDate(programRow_)) RebuildProgramPart();
            if (PartOutOfDate(unitRow_)) RebuildUnitPart();
            if (tree_->currentItem() == nullptr) Focus(programRow_);
            RefreshTexts();
            break;
        case UnitNotifyCode::DeclarationsChanged:
            if (const auto* const record = NotifyArgument<const TUnitChangeRecord*>(argument);
                record != nullptr && record->kind == TUnitChangeKind::InterfaceChanged && unit_ != nullptr &&
                object == static_cast<TObject*>(unit_->Template())) {
                RebuildUnitPart();
            }
            break;
        default: break;
    }
}

// Interfaces.

TObject* TfrUnitVarLists::DraggedObject() {
    if (readOnly_) dragObject_ = nullptr;
    return dragObject_;
}

bool TfrUnitVarLists::IsActive() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != window()) focus = window()->focusWidget();
    if (focus != tree_) return false;
    TVTCustomEditor* const editor = editors_->Current();
    return editor == nullptr || editor->Edit() == nullptr || !editor->Edit()->isVisible();
}

bool TfrUnitVarLists::HandlesCommand(TCommonActionType command) {
    return IsDeclarationListCommand(command);
}

bool TfrUnitVarLists::CanExecuteCommand(TCommonActionType command) {
    QTreeWidgetItem* const row = FocusedRow();
    const RowKind kind = KindOf(row);
    const bool writable = !readOnly_ && program_ != nullptr;
    const bool sectionOrItem = IsSectionRow(kind) || IsItemRow(kind);
    switch (command) {
        case TCommonActionType::Cut:
        case TCommonActionType::Delete: return writable && IsMovableRow(kind);
        case TCommonActionType::Copy: return IsItemRow(kind);
        case TCommonActionType::Paste:
            if (!writable) return false;
            if (IsVarPlace(kind)) return !PinsFull(KindOf(SectionOf(row))) && ClipboardHolds(false);
            return IsConstPlace(kind) && ClipboardHolds(true);
        case TCommonActionType::Duplicate: return writable && IsItemRow(kind);
        case TCommonActionType::Save: return program_ != nullptr && program_->IsChanged();
        case TCommonActionType::Import: return writable && sectionOrItem && !PinsFull(KindOf(SectionOf(row)));
        case TCommonActionType::Export:
            return sectionOrItem || kind == RowKind::EmbeddedRoot || kind == RowKind::Embedded;
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev: return program_ != nullptr;
        case TCommonActionType::Replace: return writable;
        case TCommonActionType::DeleteAll: return writable && sectionOrItem;
        default: return false;
    }
}

void TfrUnitVarLists::ExecuteCommand(TCommonActionType command) {
    try {
        RunDeclarationListCommand(*this, command, {});
    } catch (const EAbort&) {
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

// Mouse and keys.

void TfrUnitVarLists::ShowPopup(const QPoint& at) {
    QTreeWidgetItem* const row = FocusedRow();
    TdmUnitListActions* const actions = UnitListActions();
    if (row == nullptr || actions == nullptr) return;
    const RowKind kind = KindOf(row);
    using Part = TdmUnitListActions::VarListPart;
    const Part part = IsVarPlace(kind) ? Part::Vars : IsConstPlace(kind) ? Part::Consts : Part::Whole;
    actions->VarListPopup(part).popup(tree_->viewport()->mapToGlobal(at));
}

// A cell whose text does not fit shows it whole as a tool tip.
void TfrUnitVarLists::ShowCellHint(const QHelpEvent& event) {
    const QModelIndex index = tree_->indexAt(event.pos());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = tree_->visualRect(index);
    const int room = cell.width() - tree_->iconSize().width() - 8;
    const QTreeWidgetItem* const row = tree_->itemFromIndex(index);
    if (row == nullptr || row->isFirstColumnSpanned() || text.isEmpty() ||
        tree_->fontMetrics().horizontalAdvance(text) <= room) {
        HideHintText();
        return;
    }
    ShowHintText(event.globalPos(), FromQt(text), *tree_->viewport(), cell);
}

bool TfrUnitVarLists::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        switch (event->type()) {
            case QEvent::Resize: emptyText_->setGeometry(tree_->viewport()->rect()); break;
            case QEvent::MouseButtonPress: {
                const auto& mouse = static_cast<QMouseEvent&>(*event);
                QTreeWidgetItem* const row = tree_->itemAt(mouse.position().toPoint());
                if (mouse.button() == Qt::LeftButton) {
                    const RowKind kind = KindOf(row);
                    dragObject_ =
                        !readOnly_ && (IsItemRow(kind) || kind == RowKind::Embedded) ? ObjectOf(row) : nullptr;
                    pressAt_ = mouse.position().toPoint();
                } else if (mouse.button() == Qt::RightButton && row != nullptr) {
                    Focus(row, tree_->columnAt(mouse.position().toPoint().x()));
                }
                break;
            }
            case QEvent::MouseMove: {
                const auto& mouse = static_cast<QMouseEvent&>(*event);
                if (dragObject_ != nullptr && mouse.buttons().testFlag(Qt::LeftButton) &&
                    (mouse.position().toPoint() - pressAt_).manhattanLength() >= 10) {
                    // The list is what travels: a drop asks it for the declaration, and gets none while read-only.
                    DragObject(*tree_->viewport(), *this);
                    dragObject_ = nullptr;
                    return true;
                }
                break;
            }
            case QEvent::MouseButtonRelease: dragObject_ = nullptr; break;
            case QEvent::ToolTip: ShowCellHint(static_cast<QHelpEvent&>(*event)); return true;
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: return PointDropEvent(static_cast<QDropEvent&>(*event));
            default: break;
        }
        return false;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        const bool control = key.modifiers() == Qt::ControlModifier;
        if (key.key() == Qt::Key_Insert && (key.modifiers() == Qt::NoModifier || control)) {
            const TNewDataObjectType type =
                control ? TNewDataObjectType::ndoLinkedWithPoint : TNewDataObjectType::ndoSimple;
            if (IsConstPlace(KindOf(FocusedRow())) ? CanNewConst(type) : CanNewVar(type)) NewVar(type);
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
