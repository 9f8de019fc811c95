#include "desktop/workbench/iec_editor/declarations/type_list_frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/inspector/tree_edit.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/workbench/iec_editor/declarations/declaration_lists.h"
#include "desktop/workbench/iec_editor/declarations/grid_lines.h"
#include "desktop/workbench/iec_editor/declarations/model/type_declaration.h"
#include "desktop/workbench/iec_editor/declarations/model/type_names.h"
#include "desktop/workbench/iec_editor/declarations/name_replace.h"
#include "desktop/workbench/iec_editor/declarations/program_watcher.h"
#include "desktop/workbench/iec_editor/declarations/type_dialogs.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/controls/input.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/files.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kKindRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kDragDistance = 10;
using RowKind = TfrUnitTypesList::RowKind;
using EditKind = TfrUnitTypesList::EditKind;

RowKind KindOf(const QTreeWidgetItem* row) {
    return row != nullptr ? static_cast<RowKind>(row->data(0, kKindRole).toInt()) : RowKind::Program;
}

bool Shown(const TDataType& type) {
    return type.Visible() && type.TypeClass() != tcBlock;
}

void ShowFailure(std::string_view format, const std::exception& error) {
    ShowErrorMsg(Format(format, error.what()));
}

// A copy of a type as it was, for the notices that carry the old definition.
Owned<TDataType> CopyOfType(const TDataType& type) {
    Owned<TDataType> copy{TDataType::CreateType(nullptr, type.ObjectMark(), {}, {}, type.TypeClass(), kNoType)};
    copy->Assign(type);
    copy->ReplaceParentTypeNo(type.ParentTypeNo());
    return copy;
}

// The element type of an array compares its values; the others compare by their own number.
IecTypeNo ValueTypeNo(const TDataType& type) {
    const TArrayDataTypeContainer* const array = type.AsArray();
    return array != nullptr ? array->GetElementBasicTypeNo() : GetBasicTypeNo(type);
}

// The type lists that a change of a type reaches: the basic ones, the libraries' and the program's.
std::vector<TTypeList*> ListsReached(TProgram* program) {
    std::vector<TTypeList*> lists{&GetTypeList(), &GetLibraries().Types()};
    if (program != nullptr) lists.push_back(&program->Types());
    return lists;
}

// The in-place editor of the three cells of a type row.
class TTypeTreeCustomEditor : public TVTCustomEditor {
public:
    TTypeTreeCustomEditor(TfrUnitTypesList& frame, const QModelIndex& index) : frame_{frame}, column_{index.column()} {
        OnGetReadOnly = [this](bool& readOnly) { readOnly = frame_.ReadOnly(); };
    }

    void GetListItems(std::vector<std::string>& items) override {
        items.clear();
        if (const TDataType* const type = Type(); type != nullptr && column_ == TfrUnitTypesList::ValueColumn) {
            if (const TEnumDataTypeContainer* const values = type->AsEnum()) items = values->Enums().Lines();
        }
    }

    void NextValue(std::string& text) override {
        std::vector<std::string> items;
        GetListItems(items);
        const auto found = std::ranges::find(items, text);
        if (found != items.end()) text = std::next(found) != items.end() ? *std::next(found) : items.front();
    }

    void ButtonClick() override {
        TDataType* const type = Type();
        if (type == nullptr) return;
        if (column_ == TfrUnitTypesList::DefinitionColumn) {
            frame_.DefinitionButton(*type);
            ShowText(type->GetDefinitionText());
        } else if (column_ == TfrUnitTypesList::ValueColumn) {
            frame_.ValueButton(*type);
            ShowText(type->Container() != nullptr ? type->Container()->GetInitValueText() : std::string{});
        }
    }

protected:
    bool PrepareControl() override {
        const TDataType* const type = Type();
        if (type == nullptr) return false;
        const EditKind kind = frame_.CellEditKind(*type, column_);
        if (kind == EditKind::None) return false;
        TTreeEditButton button = TTreeEditButton::None;
        if (column_ == TfrUnitTypesList::DefinitionColumn) button = TTreeEditButton::Ellipsis;
        if (column_ == TfrUnitTypesList::ValueColumn) {
            button = type->TypeClass() == tcEnum ? TTreeEditButton::DropDownList : TTreeEditButton::Ellipsis;
        }
        if (column_ == TfrUnitTypesList::NameColumn) Edit()->setMaxLength(static_cast<int>(kMaxTypeNameLength));
        return SetupEdit(DoGetReadOnly(), static_cast<int>(kind), button);
    }

    bool ApplyText(const std::string& text) override {
        TDataType* const type = Type();
        if (type == nullptr) return false;
        const std::string trimmed{Trim(text)};
        switch (column_) {
            case TfrUnitTypesList::NameColumn: return frame_.ApplyName(*type, trimmed);
            case TfrUnitTypesList::DefinitionColumn: return frame_.ApplyDefinition(*type, trimmed);
            default: return frame_.ApplyValue(*type, trimmed);
        }
    }

private:
    TDataType* Type() const { return TfrUnitTypesList::TypeOf(frame_.Tree().itemFromIndex(Index())); }

    void ShowText(const std::string& text) {
        if (Edit() == nullptr) return;
        Edit()->setText(ToQt(text));
        Edit()->selectAll();
        Edit()->setFocus();
    }

    TfrUnitTypesList& frame_;
    int column_;
};

}  // namespace

TfrUnitTypesList::TfrUnitTypesList(QWidget* parent)
    : QWidget{parent},
      toolbar_{new QToolBar{this}},
      tree_{new QTreeWidget{this}},
      emptyText_{new QLabel{ToQt("Нет активного редактора программы"_cp), tree_->viewport()}} {
    setObjectName("frTypes");
    tree_->setObjectName("vtTypes");
    StackToolbarOverTree(*this, *toolbar_, *tree_);

    tree_->setColumnCount(3);
    tree_->setHeaderLabels({ToQt("Имя"_cp), ToQt("Определение"_cp), ToQt("Значение по умолчанию"_cp)});
    tree_->setColumnWidth(NameColumn, 200);
    tree_->setColumnWidth(DefinitionColumn, 300);
    tree_->setColumnWidth(ValueColumn, 120);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setAllColumnsShowFocus(false);
    editors_ = new TGridLinesDelegate{*tree_, [this](const QModelIndex& index) -> std::unique_ptr<TVTCustomEditor> {
                                          return std::make_unique<TTypeTreeCustomEditor>(*this, index);
                                      }};
    tree_->setItemDelegate(editors_);
    static_cast<QLabel*>(emptyText_)->setAlignment(Qt::AlignCenter);
    emptyText_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tree_->viewport()->installEventFilter(this);
    tree_->installEventFilter(this);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowPopup(at); });
    // The dialog opens once the view has taken the double click, which drops the cell edit that its first click began.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (QApplication::mouseButtons() != Qt::LeftButton) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!readOnly_ && FocusedType() != nullptr) EditTypeByDialog(*FocusedType());
            },
            Qt::QueuedConnection);
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) { FocusChanged(current, previous); });

    if (TdmUnitListActions* const actions = UnitListActions()) {
        // The items have captions of their own.
        static constexpr TActionMenuItem kAddItems[] = {
            {"Новый тип ARRAY"_cp, "IecNewArrayTypeAction1"},
            {"Новый тип ENUMERATION"_cp, "IecNewEnumTypeAction1"},
            {"Новый тип SUBRANGE"_cp, "IecNewSubrangeTypeAction1"},
            {"Новый производный тип"_cp, "IecNewDerivedTypeAction1"},
        };
        AddActionMenu(*toolbar_, "Добавить тип"_cp, "Добавить тип|Добавление нового типа данных"_cp, kAddItems);
        toolbar_->addSeparator();
        if (Action* const byDialog = actions->FindAction("IecProgramTypeCreateAction1")) toolbar_->addAction(byDialog);
    }

    findReplace_ = NewOwned<TFindReplace>();
    findReplace_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        QModelIndex at;
        if (VirtualTreeFindNext(tree_, text, options, at)) found = 0;
    };
    ReplaceOverTree(*findReplace_, *tree_,
                    [this](QTreeWidgetItem& row, std::string_view find, std::string_view with, TFindOptions options) {
                        return ReplaceInRow(row, find, with, options);
                    });
    watcher_ = NewOwned<TProgramWatcher>();
    watcher_->onRemove = [this](TComponent& component) {
        if (&component == static_cast<TComponent*>(program_.Get())) SetContainer(nullptr);
    };
}

TfrUnitTypesList::~TfrUnitTypesList() {
    if (TProgram* const program = program_) program->RemoveFreeNotification(*watcher_);
}

// Rows.

TDataType* TfrUnitTypesList::TypeOf(const QTreeWidgetItem* row) {
    if (row == nullptr || KindOf(row) != RowKind::Type) return nullptr;
    return reinterpret_cast<TDataType*>(row->data(0, kTypeRole).value<quintptr>());
}

QTreeWidgetItem* TfrUnitTypesList::RowOf(const TDataType* type) const {
    if (programRow_ == nullptr) return nullptr;
    for (int index = 0; index < programRow_->childCount(); ++index) {
        if (TypeOf(programRow_->child(index)) == type) return programRow_->child(index);
    }
    return nullptr;
}

TDataType* TfrUnitTypesList::FocusedType() const {
    return TypeOf(tree_->currentItem());
}

void TfrUnitTypesList::Focus(QTreeWidgetItem* row, int column) {
    if (row == nullptr) return;
    tree_->setCurrentItem(row, column);
    tree_->scrollToItem(row);
}

TfrUnitTypesList::EditKind TfrUnitTypesList::CellEditKind(const TDataType& type, int column) const {
    const TTypeClass typeClass = type.TypeClass();
    switch (column) {
        case NameColumn: return typeClass >= tcBasic && typeClass <= tcStruct ? EditKind::Text : EditKind::None;
        case DefinitionColumn:
            return type.HasParentType() || (typeClass >= tcEnum && typeClass <= tcStruct) ? EditKind::Text
                                                                                          : EditKind::None;
        case ValueColumn:
            switch (typeClass) {
                case tcBasic: return type.HasParentType() ? EditKind::Text : EditKind::None;
                case tcEnum:
                case tcArray: return EditKind::ButtonOnly;
                case tcSubrange: return EditKind::Text;
                default: return EditKind::None;
            }
        default: return EditKind::None;
    }
}

void TfrUnitTypesList::FillRow(QTreeWidgetItem& row) const {
    if (KindOf(&row) == RowKind::Program) {
        row.setText(NameColumn, ToQt(program_->GetProgramName()));
        row.setIcon(NameColumn, QApplication::style()->standardIcon(row.isExpanded() ? QStyle::SP_DirOpenIcon
                                                                                     : QStyle::SP_DirClosedIcon));
        row.setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return;
    }
    const TDataType& type = *TypeOf(&row);
    row.setText(NameColumn, ToQt(type.TypeName()));
    row.setText(DefinitionColumn, ToQt(type.GetDefinitionText()));
    row.setText(ValueColumn, ToQt(type.Container() != nullptr ? type.Container()->GetInitValueText() : std::string{}));
    row.setIcon(NameColumn, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    row.setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
}

QTreeWidgetItem* TfrUnitTypesList::AddTypeRow(TDataType& type) {
    auto* const row = new QTreeWidgetItem{programRow_};
    row->setData(0, kKindRole, static_cast<int>(RowKind::Type));
    row->setData(0, kTypeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&type)));
    FillRow(*row);
    return row;
}

void TfrUnitTypesList::RefreshTexts() {
    if (programRow_ == nullptr) return;
    FillRow(*programRow_);
    for (int index = 0; index < programRow_->childCount(); ++index) FillRow(*programRow_->child(index));
}

void TfrUnitTypesList::SetContainer(TProgram* program) {
    if (program == program_.Get()) return;
    if (TProgram* const old = program_) old->RemoveFreeNotification(*watcher_);
    program_ = program;
    if (program != nullptr) program->FreeNotification(*watcher_);
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    programRow_ = nullptr;
    if (program != nullptr) {
        programRow_ = new QTreeWidgetItem{tree_};
        programRow_->setData(0, kKindRole, static_cast<int>(RowKind::Program));
        RefreshTypes();
    }
    tree_->setUpdatesEnabled(true);
    emptyText_->setVisible(program == nullptr);
}

void TfrUnitTypesList::RefreshTypes() {
    if (program_ == nullptr || programRow_ == nullptr) return;
    for (QTreeWidgetItem* const child : programRow_->takeChildren()) delete child;
    for (TDataType* const type : program_->Types().Items()) {
        if (Shown(*type)) AddTypeRow(*type);
    }
    programRow_->setExpanded(true);
    FillRow(*programRow_);
}

void TfrUnitTypesList::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    if (TVTCustomEditor* const editor = editors_->Current()) editor->CancelEdit();
    tree_->viewport()->update();
}

// The remembered column goes with the focus from one type row to the next.
void TfrUnitTypesList::FocusChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (previous != nullptr && KindOf(previous) == RowKind::Type) {
        keptColumn_ = KindOf(current) != RowKind::Type ? tree_->currentColumn() : 0;
    }
    if (current != nullptr) {
        const int column = KindOf(current) == RowKind::Type && keptColumn_ > 0 ? keptColumn_
                           : KindOf(current) == RowKind::Program               ? 0
                                                                               : tree_->currentColumn();
        if (column != tree_->currentColumn()) {
            const QSignalBlocker quiet{tree_};
            tree_->setCurrentItem(current, column);
        }
    }
    if (TdmUnitListActions* const actions = UnitListActions()) actions->SetParentTypeVisibility(FocusedType());
}

bool TfrUnitTypesList::TypeRow() const {
    return FocusedType() != nullptr && FocusedType()->TypeClass() != tcBlock;
}

bool TfrUnitTypesList::WritableTypeRow() const {
    return !readOnly_ && TypeRow();
}

bool TfrUnitTypesList::CanAdd() const {
    return !readOnly_ && program_ != nullptr && tree_->currentItem() != nullptr;
}

TTransferOrigin TfrUnitTypesList::Origin() const {
    IIecProgramItem* const item = OnGetProgramItem ? OnGetProgramItem(const_cast<TfrUnitTypesList&>(*this)) : nullptr;
    return item != nullptr ? TTransferOrigin{item->GetProjectGUID(), item->GetServerName()} : TTransferOrigin{};
}

// Notices.

void TfrUnitTypesList::SendNotice(TTypeChangeKind kind, const TDataType& type, const TDataType* oldType,
                                  const TCustomInitValue* oldValue, TObject* sender) {
    const TypeChangeNotice notice{.kind = kind, .type = &type, .oldType = oldType, .oldInitValue = oldValue};
    NotifyUnits(sender, nullptr, UnitNotifyCode::DataTypeChanged, &notice);
}

void TfrUnitTypesList::UpdateDependentTypes(const TDataType& type) {
    for (TTypeList* const list : ListsReached(program_)) list->PropagateTypeChange(type.TypeNo());
}

void TfrUnitTypesList::CarryInitValue(const TDataType& type, const TCustomInitValue& oldValue) {
    for (TTypeList* const list : ListsReached(program_)) list->PropagateInitValue(type.TypeNo(), oldValue);
    SendNotice(TTypeChangeKind::InitValueChanged, type, nullptr, &oldValue);
    RefreshTexts();
}

// Adding.

// The new type goes into the list after its dialog, if one is asked for, has closed with OK.
TDataType* TfrUnitTypesList::AddCreatedType(TDataType* created, std::string_view failure) {
    Owned<TDataType> type{created};
    if (createByDialog_) {
        try {
            if (!ExecuteTypeDialog(TTypeDialogMode::New, program_, *type)) return nullptr;
        } catch (const std::exception& error) {
            ShowFailure(failure, error);
            return nullptr;
        }
    }
    TDataType& added = *type.Detach();
    program_->Types().AddType(added);
    Focus(AddTypeRow(added));
    return &added;
}

TDataType* TfrUnitTypesList::AddNewType(TTypeClass typeClass) {
    struct NewTypeTexts {
        TTypeClass typeClass;
        std::string_view base;
        std::string_view failure;
    };
    static const NewTypeTexts kTexts[] = {
        {tcArray, "TArrayType", "Не удается добавить новый ARRAY-тип данных из-за следующей ошибки:\r\n\r\n%s"_cp},
        {tcEnum, "TEnumType", "Не удается добавить новый ENUM-тип данных из-за следующей ошибки:\r\n\r\n%s"_cp},
        {tcSubrange, "TSubrangeType",
         "Не удается добавить новый SUBRANGE-тип данных из-за следующей ошибки:\r\n\r\n%s"_cp},
    };
    if (!CanAdd()) return nullptr;
    const auto texts = std::ranges::find(kTexts, typeClass, &NewTypeTexts::typeClass);
    if (texts == std::end(kTexts)) return nullptr;
    const IecTypeNo typeNo = program_->Types().GetFreeTypeNo(kFirstProgramTypeNo);
    const std::string name = MakeUniqueTypeName(texts->base, program_);
    return AddCreatedType(TDataType::CreateType(nullptr, CreateGUIDText(), {}, name, typeClass, typeNo),
                          texts->failure);
}

void TfrUnitTypesList::AddType(TTypeClass typeClass) {
    AddNewType(typeClass);
}

void TfrUnitTypesList::AddDerivedType(bool /*flag*/, IecTypeNo parentTypeNo) {
    if (!CanAdd()) return;
    const TDataType* const parent = FindTypeByNo(parentTypeNo, program_);
    if (parent == nullptr)
        throw Exception{Format("Неизвестный родительский тип данных (номер типа %d)"_cp, parentTypeNo)};
    const IecTypeNo typeNo = program_->Types().GetFreeTypeNo(kFirstProgramTypeNo);
    AddCreatedType(TDataType::CreateDerived(nullptr, CreateGUIDText(), {}, MakeUniqueTypeName("TUserType", program_),
                                            typeNo, *parent),
                   "Не удается добавить производный тип данных из-за следующей ошибки:\r\n\r\n%s"_cp);
}

// Cells.

bool TfrUnitTypesList::ApplyName(TDataType& type, std::string_view text) {
    if (readOnly_) return false;
    const std::string name{Trim(text)};
    if (const TNameFault fault = CheckTypeName(name)) {
        ShowErrorMsg(*fault);
        return false;
    }
    if (!EqualsNoCase(name, type.TypeName())) {
        if (const std::optional<IecNameKind> kind = GetTypeNameKind(name, GetOwnerProgram(type))) {
            ShowErrorMsg(NameCollisionText(ToUpper(name), "глобального типа данных"_cp, *kind));
            return false;
        }
    }
    type.SetTypeName(name);
    SendNotice(TTypeChangeKind::Renamed, type);
    if (QTreeWidgetItem* const row = RowOf(&type)) FillRow(*row);
    return true;
}

bool TfrUnitTypesList::ApplyDefinition(TDataType& type, std::string_view text) {
    if (readOnly_) return false;
    TProgram* const owner = GetOwnerProgram(type);
    const TTypeDeclaration declared = ParseTypeDeclaration(text, owner != nullptr ? owner : program_.Get());
    if (!declared.Succeeded()) {
        ShowErrorMsg(declared.error, false);
        return false;
    }
    if (declared.existing != nullptr) {
        if (declared.existing->TypeNo() == type.ParentTypeNo()) return false;
        try {
            SetTypeParent(type, declared.existing);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
            return false;
        }
        return true;
    }
    const TDataType& created = *declared.created;
    if (created.TypeClass() == type.TypeClass()) {
        if (type.Container() != nullptr && type.Container()->SameBody(*created.Container())) return false;
        const Owned<TDataType> old = CopyOfType(type);
        type.CopyBody(created);
        SendNotice(TTypeChangeKind::DefinitionChanged, type, old.Get());
        UpdateDependentTypes(type);
    } else {
        if (type.HasParentType()) type.ClearParentType();
        type.SetTypeClass(created.TypeClass());
        type.CopyBody(created);
        SendNotice(TTypeChangeKind::ClassChanged, type);
        UpdateDependentTypes(type);
    }
    RefreshTexts();
    return true;
}

bool TfrUnitTypesList::ApplyValue(TDataType& type, std::string_view text) {
    if (readOnly_) return false;
    TDataTypeContainer* const body = type.Container();
    if (body == nullptr) return false;
    const Owned<TCustomInitValue> old = body->Holder().Clone();
    try {
        if (TEnumDataTypeContainer* const values = type.AsEnum()) {
            const int index = values->IndexOfEnum(text);
            if (index < 0) throw Exception{Format("Неизвестный элемент перечисления (%s)."_cp, text)};
            values->SetInitValue(index);
        } else if (TSubrangeDataTypeContainer* const range = type.AsSubrange()) {
            const std::optional<std::int32_t> value = TryStrToInt(text);
            if (!value) throw Exception{Format("Недопустимое представление целого числа (%s)."_cp, text)};
            if (!range->InRange(*value)) {
                throw Exception{Format("Значение %d выходит за границы диапазона начений %d..%d."_cp, *value,
                                       range->Min(), range->Max())};
            }
            range->SetInitValue(*value);
        } else if (type.TypeClass() == tcBasic && type.HasParentType()) {
            body->SetInitValueText(text);
        } else {
            return false;
        }
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return false;
    }
    if (body->Holder().SameValue(*old, type.TypeClass(), ValueTypeNo(type))) return false;
    CarryInitValue(type, *old);
    return true;
}

void TfrUnitTypesList::DefinitionButton(TDataType& type) {
    EditTypeByDialog(type);
}

void TfrUnitTypesList::ValueButton(TDataType& type) {
    if (!HasTypeDialog(type) || type.Container() == nullptr) return;
    const Owned<TCustomInitValue> old = type.Container()->Holder().Clone();
    try {
        if (!ExecuteTypeDialog(TTypeDialogMode::InitValues, program_, type)) return;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return;
    }
    if (!type.Container()->Holder().SameValue(*old, type.TypeClass(), ValueTypeNo(type))) CarryInitValue(type, *old);
}

void TfrUnitTypesList::EditTypeByDialog(TDataType& type) {
    if (!HasTypeDialog(type)) return;
    const Owned<TDataType> old = CopyOfType(type);
    try {
        if (!ExecuteTypeDialog(TTypeDialogMode::Params, program_, type)) return;
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return;
    }
    const TTypeClass typeClass = type.TypeClass();
    if (typeClass != old->TypeClass() || (typeClass == tcBasic && GetBasicTypeNo(type) != GetBasicTypeNo(*old))) {
        UpdateDependentTypes(type);
        SendNotice(TTypeChangeKind::ClassChanged, type);
    } else if (typeClass == tcBasic) {
        // A basic type's name, parent and initial value are not told apart here.
    } else if (!type.Container()->SameBody(*old->Container())) {
        UpdateDependentTypes(type);
        SendNotice(TTypeChangeKind::DefinitionChanged, type, old.Get());
    } else if (!type.Container()->Holder().SameValue(old->InitValue(), typeClass, ValueTypeNo(type))) {
        CarryInitValue(type, old->InitValue());
    } else if (type.TypeName() != old->TypeName()) {
        SendNotice(TTypeChangeKind::Renamed, type);
    }
    RefreshTexts();
}

// Parents.

void TfrUnitTypesList::SetTypeParent(TDataType& type, const TDataType* parent) {
    if (parent != nullptr ? parent->TypeNo() == type.ParentTypeNo() : !type.HasParentType()) return;
    if (parent == &type) throw Exception{Format("Тип данных \"%s\" ссылается на самого себя"_cp, type.TypeName())};
    if (parent != nullptr && parent->DerivesFrom(type)) {
        throw Exception{
            Format("Нельзя назначить тип \"%0:s\" родительским типом для \"%1:s\", так как они прямо или "
                   "косвенно ссылаются друг на друга"_cp,
                   parent->TypeName(), type.TypeName())};
    }
    type.SetParentType(parent);
    UpdateDependentTypes(type);
    SendNotice(TTypeChangeKind::ClassChanged, type);
    RefreshTexts();
}

bool TfrUnitTypesList::CanSetParentType(IecTypeNo typeNo) {
    const TDataType* const type = FocusedType();
    if (readOnly_ || type == nullptr || !type->Visible()) return false;
    if (typeNo != kNoType) return true;
    if (!type->HasParentType() || type->TypeClass() == tcBlock) return false;
    return type->TypeClass() != tcBasic || !IsValueType(type->ParentTypeNo());
}

void TfrUnitTypesList::SetParentType(IecTypeNo typeNo) {
    TDataType* const type = FocusedType();
    if (readOnly_ || type == nullptr) return;
    try {
        if (typeNo == kNoType) {
            if (type->HasParentType()) SetTypeParent(*type, nullptr);
            return;
        }
        const TDataType* const parent = FindTypeByNo(typeNo, program_);
        if (parent == nullptr)
            throw Exception{Format("Неизвестный родительский тип данных (номер типа %d)"_cp, typeNo)};
        SetTypeParent(*type, parent);
    } catch (const std::exception& error) {
        ShowFailure("Не удается назначить родительский тип данных из-за следующей ошибки:\r\n\r\n%s"_cp, error);
    }
}

// Deleting.

void TfrUnitTypesList::Delete(bool ask) {
    TDataType* const type = FocusedType();
    if (!WritableTypeRow() || type == nullptr) return;
    if (ask) {
        const bool parentOfOthers = std::ranges::any_of(ListsReached(program_), [type](const TTypeList* list) {
            return std::ranges::any_of(list->Items(), [type](const TDataType* other) {
                return other != type && other->HasParentType() && other->DerivesFrom(*type);
            });
        });
        const bool confirmed =
            parentOfOthers
                ? ConfirmWarningFmt(
                      "Тип данных \"%s\" является родительским для других типов данных. Его удаление "
                      "может нарушить работоспособность программы.\r\n\r\nВы действительно хотите "
                      "удалить тип данных \"%s\"?"_cp,
                      type->TypeName(), type->TypeName())
                : ConfirmWarningFmt("Вы действительно хотите удалить тип данных \"%s\"?"_cp, type->TypeName());
        if (!confirmed) return;
    }
    QTreeWidgetItem* const row = tree_->currentItem();
    const int index = programRow_->indexOfChild(row);
    SendNotice(TTypeChangeKind::Deleted, *type, nullptr, nullptr, this);
    delete programRow_->takeChild(index);
    Focus(index < programRow_->childCount() ? programRow_->child(index)
          : index > 0                       ? programRow_->child(index - 1)
                                            : programRow_);
    program_->Types().Delete(program_->Types().IndexOfItem(type));
}

void TfrUnitTypesList::DeleteAll() {
    if (readOnly_ || program_ == nullptr || !ConfirmWarningMsg("Вы действительно хотите удалить все типы данных?"_cp)) {
        return;
    }
    try {
        for (int index = 0; index < programRow_->childCount();) {
            TDataType* const type = TypeOf(programRow_->child(index));
            if (type == nullptr || type->TypeClass() == tcBlock) {
                ++index;
                continue;
            }
            SendNotice(TTypeChangeKind::Deleted, *type, nullptr, nullptr, this);
            delete programRow_->takeChild(index);
            program_->Types().Delete(program_->Types().IndexOfItem(type));
        }
    } catch (const std::exception& error) {
        ShowFailure("Не удается удалить все типы данных из-за следующей ошибки:\r\n\r\n%s"_cp, error);
    }
    Focus(programRow_);
}

// Transfers.

std::string TfrUnitTypesList::TransferText(std::span<TDataType* const> types) const {
    return TypesTransferText(types, Origin());
}

void TfrUnitTypesList::Copy() {
    TDataType* const type = FocusedType();
    if (!TypeRow()) return;
    TDataType* const chosen[] = {type};
    try {
        if (!SetClipboardTransferText(transfer_format::kIecType, TransferText(chosen))) {
            throw Exception{"Буфер обмена недоступен"_cp};
        }
    } catch (const std::exception& error) {
        ShowFailure("Не удается скопировать в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error);
        throw EAbort{};
    }
}

// The type is deleted only once its copy is on the clipboard.
void TfrUnitTypesList::Cut() {
    try {
        Copy();
    } catch (const EAbort&) {
        return;
    }
    try {
        Delete(false);
    } catch (const std::exception& error) {
        ShowFailure("Не удается удалить в буфер обмена из-за следующей ошибки:\r\n%s"_cp, error);
    }
}

TPasteOutcome TfrUnitTypesList::ImportTypes(std::string_view text) {
    if (readOnly_ || program_ == nullptr) return {};
    TPasteOutcome outcome = velmora::ImportTypes(text, *program_, Origin().projectGuid);
    for (TDataType* const type : outcome.types) AddTypeRow(*type);
    if (!outcome.failures.empty()) {
        std::string lines;
        for (const std::string& failure : outcome.failures) lines += "\r\n" + failure;
        ShowErrorFmt("Не удается вставить типы данных:%s"_cp, lines);
    }
    return outcome;
}

void TfrUnitTypesList::Paste() {
    std::string text;
    if (!ReadClipboardText(text)) return;
    ImportTypes(text);
}

// The copy goes right after the original, in the list and in the tree; only a copy that was added moves.
void TfrUnitTypesList::Duplicate() {
    TDataType* const type = FocusedType();
    if (!WritableTypeRow() || type == nullptr || program_ == nullptr) return;
    TDataType* const chosen[] = {type};
    const TPasteOutcome outcome = ImportTypes(TransferText(chosen));
    const auto sameAsOriginal = [type](const TDataType* added) {
        return added->TypeClass() == type->TypeClass() && added->Container() != nullptr &&
               added->Container()->SameBody(*type->Container());
    };
    const auto copy = std::ranges::find_if(outcome.types.rbegin(), outcome.types.rend(), sameAsOriginal);
    if (copy == outcome.types.rend()) return;
    TDataType* const duplicate = *copy;
    TTypeList& list = program_->Types();
    list.Move(list.IndexOfItem(duplicate), list.IndexOfItem(type) + 1);
    QTreeWidgetItem* const row = RowOf(duplicate);
    programRow_->insertChild(programRow_->indexOfChild(RowOf(type)) + 1,
                             programRow_->takeChild(programRow_->indexOfChild(row)));
    Focus(row);
}

void TfrUnitTypesList::Export() {
    QTreeWidgetItem* const row = tree_->currentItem();
    if (row == nullptr || program_ == nullptr) return;
    std::vector<TDataType*> types;
    std::string name;
    if (KindOf(row) == RowKind::Program) {
        for (TDataType* const type : program_->Types().Items()) {
            if (Shown(*type)) types.push_back(type);
        }
        name = program_->GetProgramName() + "_Types";
    } else if (TypeRow()) {
        types.push_back(FocusedType());
        name = FocusedType()->TypeName();
    }
    if (types.empty()) return;
    TFileDialog dialog{
        .kind = TFileDialog::Kind::Save, .filter = GetTypeFileFilter(), .defaultExt = "itf", .fileName = name + ".itf"};
    if (!Dialogs().ChooseFile(dialog)) return;
    std::string text;
    try {
        text = TransferText(types);
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        return;
    }
    if (!SaveTextToFile(text, dialog.fileName))
        ShowErrorFmt("Не удается записать файл %s"_cp, dialog.fileName.string());
}

void TfrUnitTypesList::Import() {
    if (readOnly_ || program_ == nullptr) return;
    TFileDialog dialog{.kind = TFileDialog::Kind::Open, .filter = GetTypeFileFilter(), .defaultExt = "itf"};
    if (!Dialogs().ChooseFile(dialog)) return;
    const std::string text = ReadWholeFile(dialog.fileName).value_or(std::string{});
    if (!IsTransferText(text, transfer_format::kIecType)) {
        ShowWarningFmt("Файл %s не содержит данных для импорта типов данных."_cp, dialog.fileName.string());
        return;
    }
    ImportTypes(text);
    RefreshTexts();
}

// Replace renames the types whose names hold the text.
std::string TfrUnitTypesList::ReplaceInRow(QTreeWidgetItem& row, std::string_view findText,
                                           std::string_view replaceText, TFindOptions options) {
    TDataType* const type = TypeOf(&row);
    if (type == nullptr || readOnly_ || findText.empty() || program_ == nullptr) return {};
    const std::string oldName = type->TypeName();
    const bool matchCase = options.Has(TFindOption::frMatchCase);
    if (!NameContains(oldName, findText, matchCase)) return {};
    const std::string newName = ReplaceInName(oldName, findText, replaceText, matchCase, kMaxTypeNameLength);
    const auto failed = [&](std::string_view reason) {
        return Format("Не удается заменить имя типа данных \"%s\" на \"%s\" из-за следующей ошибки:\r\n\r\n%s"_cp,
                      oldName, newName, reason);
    };
    if (const TNameFault fault = CheckTypeName(newName)) return failed(*fault);
    if (!EqualsNoCase(newName, oldName)) {
        if (const std::optional<IecNameKind> kind = GetEmbeddedNameKind(newName)) {
            return failed(kind == IecNameKind::ReservedWord
                              ? Format("Имя \"%s\" является зарезервированным словом и не может быть использовано в "
                                       "качестве имени типа данных."_cp,
                                       newName)
                              : Format("Уже существует %s с именем %s."_cp, IdentKindToStr(*kind), newName));
        }
        std::optional<IecNameKind> kind = GetLibraryNameKind(newName);
        if (!kind) kind = GetUnitNameKind(newName, *program_);
        if (kind) return failed(Format("Уже существует %s с именем %s."_cp, IdentKindToStr(*kind), newName));
    }
    type->SetTypeName(newName);
    FillRow(row);
    return {};
}

// Interfaces.

TObject* TfrUnitTypesList::DraggedObject() {
    if (readOnly_) dragObject_ = nullptr;
    return dragObject_;
}

bool TfrUnitTypesList::IsActive() {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != window()) focus = window()->focusWidget();
    if (focus != tree_) return false;
    return editors_->Current() == nullptr || editors_->Current()->Edit() == nullptr ||
           !editors_->Current()->Edit()->isVisible();
}

bool TfrUnitTypesList::HandlesCommand(TCommonActionType command) {
    return IsDeclarationListCommand(command);
}

bool TfrUnitTypesList::CanExecuteCommand(TCommonActionType command) {
    const QTreeWidgetItem* const row = tree_->currentItem();
    switch (command) {
        case TCommonActionType::Cut:
        case TCommonActionType::Delete:
        case TCommonActionType::Duplicate: return WritableTypeRow();
        case TCommonActionType::Copy: return TypeRow();
        case TCommonActionType::Paste:
            return !readOnly_ && row != nullptr && program_ != nullptr &&
                   (ClipboardHasFormat(transfer_format::kIecType) || ClipboardHasObjects(transfer_format::kIecType));
        case TCommonActionType::Save: return program_ != nullptr && program_->IsChanged();
        case TCommonActionType::Import: return !readOnly_ && row != nullptr && program_ != nullptr;
        case TCommonActionType::Export:
            return row != nullptr && program_ != nullptr && (KindOf(row) == RowKind::Program || TypeRow());
        case TCommonActionType::PropsDlg: return !readOnly_ && FocusedType() != nullptr;
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev: return program_ != nullptr;
        case TCommonActionType::Replace:
        case TCommonActionType::DeleteAll: return !readOnly_ && program_ != nullptr;
        default: return false;
    }
}

void TfrUnitTypesList::ExecuteCommand(TCommonActionType command) {
    RunDeclarationListCommand(*this, command, [this] {
        if (TDataType* const type = FocusedType(); type != nullptr && !readOnly_) EditTypeByDialog(*type);
    });
}

// Mouse and keys.

void TfrUnitTypesList::ShowPopup(const QPoint& at) {
    TdmUnitListActions* const actions = UnitListActions();
    if (actions == nullptr) return;
    actions->FillParentTypeMenus(CollectTypes(program_, FocusedType()));
    actions->SetParentTypeVisibility(FocusedType());
    actions->TypesPopup().popup(tree_->viewport()->mapToGlobal(at));
}

bool TfrUnitTypesList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        if (event->type() == QEvent::Resize) emptyText_->setGeometry(tree_->viewport()->rect());
        if (event->type() == QEvent::MouseMove && dragObject_ != nullptr) {
            const auto& mouse = static_cast<QMouseEvent&>(*event);
            if (mouse.buttons().testFlag(Qt::LeftButton) &&
                (mouse.position().toPoint() - pressAt_).manhattanLength() >= kDragDistance) {
                DragObject(*tree_->viewport(), *this);
                dragObject_ = nullptr;
                return true;
            }
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto& mouse = static_cast<QMouseEvent&>(*event);
            QTreeWidgetItem* const row = tree_->itemAt(mouse.position().toPoint());
            if (mouse.button() == Qt::LeftButton) {
                dragObject_ = !readOnly_ ? TypeOf(row) : nullptr;
                pressAt_ = mouse.position().toPoint();
            } else if (mouse.button() == Qt::RightButton && row != nullptr) {
                Focus(row, tree_->columnAt(mouse.position().toPoint().x()));
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            dragObject_ = nullptr;
        }
        return false;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        if (key.modifiers() == Qt::ControlModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            if (!readOnly_ && FocusedType() != nullptr) EditTypeByDialog(*FocusedType());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
