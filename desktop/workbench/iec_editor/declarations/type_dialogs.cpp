#include "desktop/workbench/iec_editor/declarations/type_dialogs.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <utility>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "desktop/workbench/iec_editor/debug/frames/array_values.h"
#include "desktop/workbench/iec_editor/declarations/model/type_names.h"
#include "desktop/workbench/iec_editor/declarations/type_dialogs_forms.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kMaxBound = 10000;

void SetCell(QTableWidget& grid, int row, int column, std::string_view text, bool editable) {
    QTableWidgetItem* item = grid.item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grid.setItem(row, column, item);
    }
    item->setText(ToQt(text));
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

// A grid with the captions in a fixed first column and the values beside them.
QTableWidget* NewValueGrid(QWidget& parent, const std::vector<std::string_view>& rows, int valueWidth) {
    auto* const grid = new QTableWidget{static_cast<int>(rows.size()), 2, &parent};
    grid->setObjectName("gvValues");
    grid->setHorizontalHeaderLabels({QString{}, ToQt("Значение"_cp)});
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(1, valueWidth);
    // The dialog is as wide as both columns, so that no value is cut or scrolled sideways.
    grid->setMinimumWidth(150 + valueWidth + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width());
    for (int row = 0; row < std::ssize(rows); ++row) {
        auto* const caption = new QTableWidgetItem{ToQt(rows[row])};
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setBackground(grid->palette().button());
        grid->setItem(row, 0, caption);
    }
    // A double click chooses the initial value; F2 edits.
    grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    return grid;
}

TDataType* FindVisibleType(IecTypeNo typeNo, TProgram* program) {
    return FindTypeByNo(typeNo, program);
}

// The type as it stands, without an owner: what the dialogs edit.
Owned<TDataType> WorkingCopy(const TDataType& type) {
    Owned<TDataType> copy{TDataType::CreateType(nullptr, type.ObjectMark(), {}, {}, type.TypeClass(), kNoType)};
    copy->Assign(type);
    copy->ReplaceParentTypeNo(type.ParentTypeNo());
    return copy;
}

void CheckType(const TDataType* type, TTypeClass typeClass, std::string_view missing, std::string_view wrong) {
    if (type == nullptr) throw Exception{std::string{missing}};
    if (type->TypeClass() != typeClass) throw Exception{std::string{wrong}};
}

std::string_view CaptionOf(TTypeDialogMode mode) {
    switch (mode) {
        case TTypeDialogMode::New: return "Новый тип данных"_cp;
        case TTypeDialogMode::Params: return "Параметры типа данных"_cp;
        default: return "Начальные значения типа данных"_cp;
    }
}

template <class Form>
bool Execute(TTypeDialogMode mode, TProgram* program, TDataType& type) {
    Form form{mode, program, type};
    form.setWindowTitle(ToQt(CaptionOf(mode)));
    if (form.ShowModal() != TModalResult::mrOk) return false;
    form.Store();
    return true;
}

}  // namespace

// Enumeration values.

TfrEnumValues::TfrEnumValues(QWidget* parent)
    : QWidget{parent}, grid_{new QTableWidget{0, 1, this}}, init_{new QComboBox{this}} {
    setObjectName("frEnumValues");
    grid_->setObjectName("gvValues");
    init_->setObjectName("cbInitValue");
    grid_->setHorizontalHeaderLabels({ToQt("Элементы перечисления"_cp)});
    grid_->setColumnWidth(0, 240);
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    grid_->installEventFilter(this);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    auto* const init = new QFormLayout;
    init->addRow(ToQt("По умолчанию: "_cp), init_);
    layout->addLayout(init);
    layout->addWidget(grid_, 1);
    auto* const buttons = new QHBoxLayout;
    // Each command with the test that enables it; the buttons follow their commands.
    const auto command = [&](std::string_view name, std::string_view caption, auto run, std::function<bool()> enabled,
                             bool button) {
        auto* const action = new QAction{ToQt(caption), this};
        action->setObjectName(ToQt(name));
        connect(action, &QAction::triggered, this, run);
        commands_.push_back({action, std::move(enabled)});
        if (button) {
            auto* const push = new QPushButton{ToQt(caption), this};
            connect(push, &QPushButton::clicked, action, &QAction::trigger);
            connect(action, &QAction::changed, push, [push, action] { push->setEnabled(action->isEnabled()); });
            buttons->addWidget(push);
        }
        return action;
    };
    const auto listed = [this] { return Changeable() && body_->GetEnumValueCount() > 0; };
    QAction* const add = command(
        "aEnum_Add", "Добавить"_cp, [this] { Add(); }, [this] { return Changeable(); }, true);
    QAction* const remove = command(
        "aEnum_Delete", "Удалить"_cp, [this] { Delete(); }, [this, listed] { return listed() && FocusedRow() >= 0; },
        true);
    QAction* const up = command(
        "aEnum_Up", "Вверх"_cp, [this] { Move(false); }, [this, listed] { return listed() && FocusedRow() > 0; }, true);
    QAction* const down = command(
        "aEnum_Down", "Вниз"_cp, [this] { Move(true); },
        [this, listed] { return listed() && FocusedRow() >= 0 && FocusedRow() < body_->GetEnumValueCount() - 1; },
        true);
    QAction* const removeAll = command(
        "aEnum_DeleteAll", "Удалить все"_cp, [this] { DeleteAll(); }, listed, false);
    QAction* const setDefault = command(
        "aEnum_SetDefault", "Сделать значением по умолчанию"_cp, [this] { SetDefault(FocusedRow()); },
        [this] {
            return body_ != nullptr && !readOnly_ && withInit_ && body_->GetEnumValueCount() > 0 && FocusedRow() >= 0;
        },
        false);
    const auto separator = [this] {
        auto* const line = new QAction{this};
        line->setSeparator(true);
        return line;
    };
    grid_->addActions({add, remove, removeAll, separator(), up, down, separator(), setDefault});
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { UpdateCommands(); });
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addLayout(buttons);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_) Rename(item->row(), FromQt(item->text()));
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (!readOnly_) SetDefault(row);
    });
    connect(init_, &QComboBox::activated, this, [this](int index) { SetDefault(index); });
    SetSource(nullptr, nullptr, false, true, false);
}

void TfrEnumValues::SetSource(TProgram* program, TEnumDataTypeContainer* body, bool fixed, bool readOnly,
                              bool withInit) {
    program_ = program;
    body_ = body;
    fixed_ = fixed;
    readOnly_ = readOnly;
    withInit_ = withInit && body != nullptr;
    grid_->setEnabled(!readOnly);
    init_->setEnabled(withInit_ && !readOnly);
    Refresh();
}

void TfrEnumValues::Refresh() {
    filling_ = true;
    init_->clear();
    const std::vector<std::string> names = body_ != nullptr ? body_->Enums().Lines() : std::vector<std::string>{};
    if (withInit_) {
        for (const std::string& name : names) init_->addItem(ToQt(name));
    }
    grid_->setRowCount(static_cast<int>(names.size()));
    const int initial = body_ != nullptr ? body_->InitValue() : -1;
    for (int row = 0; row < std::ssize(names); ++row) {
        SetCell(*grid_, row, 0, names[row], Changeable());
        QFont font = grid_->font();
        font.setBold(row == initial);
        grid_->item(row, 0)->setFont(font);
    }
    init_->setCurrentIndex(withInit_ ? initial : -1);
    filling_ = false;
    UpdateCommands();
}

void TfrEnumValues::UpdateCommands() {
    for (const auto& [action, enabled] : commands_) action->setEnabled(enabled());
}

void TfrEnumValues::SetNames(std::vector<std::string> names) {
    TStringList list;
    list.SetLines(std::move(names));
    body_->SetEnums(list);
}

void TfrEnumValues::Add() {
    if (!Changeable()) return;
    const std::string name = MakeUniqueEnumName("Enum", program_, body_->Enums(), {.first = 2, .separator = "_"});
    body_->AddEnum(name);
    if (body_->GetEnumValueCount() == 1) body_->SetInitValue(0);
    Refresh();
    grid_->setCurrentCell(grid_->rowCount() - 1, 0);
}

void TfrEnumValues::Delete(bool ask) {
    const int row = FocusedRow();
    if (!Changeable() || row < 0 || row >= body_->GetEnumValueCount()) return;
    if (ask && !ConfirmWarningFmt("Вы действительно хотите удалить элемент перечисления \"%s\"?"_cp,
                                  body_->GetEnumValueName(row))) {
        return;
    }
    const std::int32_t initial = body_->InitValue();
    std::vector<std::string> names = body_->Enums().Lines();
    names.erase(names.begin() + row);
    SetNames(std::move(names));
    body_->SetInitValue(initial);
    body_->ClampInitValue();
    Refresh();
}

void TfrEnumValues::DeleteAll(bool ask) {
    if (!Changeable() || body_->GetEnumValueCount() == 0) return;
    if (ask && !ConfirmWarningMsg("Вы действительно хотите удалить все элементы перечисления?"_cp)) return;
    SetNames({});
    body_->ClampInitValue();
    Refresh();
}

void TfrEnumValues::Move(bool down) {
    const int row = FocusedRow();
    const int to = down ? row + 1 : row - 1;
    if (!Changeable() || row < 0 || to < 0 || to >= body_->GetEnumValueCount()) return;
    const std::int32_t initial = body_->InitValue();
    std::vector<std::string> names = body_->Enums().Lines();
    std::swap(names[row], names[to]);
    SetNames(std::move(names));
    body_->SetInitValue(initial == row ? to : initial);
    Refresh();
    grid_->setCurrentCell(to, 0);
}

void TfrEnumValues::SetDefault(int row) {
    if (body_ == nullptr || readOnly_ || !withInit_ || row < 0 || row >= body_->GetEnumValueCount()) return;
    if (row == body_->InitValue()) return;
    body_->SetInitValue(row);
    body_->ClampInitValue();
    Refresh();
}

bool TfrEnumValues::Rename(int row, std::string_view text) {
    if (!Changeable() || row < 0 || row >= body_->GetEnumValueCount()) return false;
    const std::string name{Trim(text)};
    const auto refuse = [this](const std::string& message) {
        ShowErrorMsg(message);
        Refresh();
        return false;
    };
    if (const TNameFault fault = CheckEnumValueName(name)) return refuse(*fault);
    const int found = body_->IndexOfEnum(name);
    if (found >= 0 && found != row) {
        return refuse(Format("Текущий тип данных уже содержит элемент с именем %s"_cp, name));
    }
    if (found < 0) {
        if (const std::optional<IecNameKind> kind = GetTypeNameKind(name, program_)) {
            return refuse(NameCollisionText(name, "элемента перечисления текущего типа данных"_cp, *kind));
        }
    }
    std::vector<std::string> names = body_->Enums().Lines();
    const std::int32_t initial = body_->InitValue();
    names[row] = name;
    SetNames(std::move(names));
    body_->SetInitValue(initial);
    Refresh();
    return true;
}

bool TfrEnumValues::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<QKeyEvent&>(*event);
        const bool control = key.modifiers() == Qt::ControlModifier;
        if (control && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            SetDefault(FocusedRow());
        } else if (control && (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
            Move(key.key() == Qt::Key_Down);
        } else if (key.key() == Qt::Key_Insert && key.modifiers() == Qt::NoModifier) {
            Add();
        } else if (control && key.key() == Qt::Key_Delete) {
            DeleteAll();
        } else if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
            Delete();
        } else {
            return false;
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Subrange values.

TfrRangeValues::TfrRangeValues(QWidget* parent) : QWidget{parent} {
    setObjectName("frRangeValues");
    grid_ = NewValueGrid(*this, {"Диапазон с"_cp, "Диапазон по"_cp, "Значение по умолчанию"_cp}, 150);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    setInit_ = new QAction{ToQt("Сделать значением по умолчанию"_cp), this};
    setInit_->setObjectName("aSetInit");
    setInit_->setShortcut(QKeySequence{Qt::CTRL | Qt::Key_Return});
    setInit_->setShortcutContext(Qt::WidgetShortcut);
    connect(setInit_, &QAction::triggered, this, [this] { SetDefault(); });
    grid_->addAction(setInit_);
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { UpdateCommands(); });
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 1) SetCell(item->row(), FromQt(item->text()));
    });
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (body_ == nullptr || readOnly_ || row > 1) return;
        values_[2] = values_[row];
        Refresh();
    });
}

void TfrRangeValues::SetSource(TSubrangeDataTypeContainer* body, bool fixed, bool readOnly) {
    body_ = body;
    fixed_ = fixed;
    readOnly_ = readOnly;
    if (body != nullptr) values_ = {body->Min(), body->Max(), body->InitValue()};
    grid_->setEnabled(!readOnly);
    Refresh();
}

void TfrRangeValues::Refresh() {
    filling_ = true;
    for (int row = 0; row < 3; ++row) {
        const bool editable = body_ != nullptr && !readOnly_ && (row == 2 || !fixed_);
        velmora::SetCell(*grid_, row, 1, body_ != nullptr ? std::to_string(values_[row]) : std::string{}, editable);
    }
    filling_ = false;
    UpdateCommands();
}

// Set default takes the bound of the focused value cell.
bool TfrRangeValues::CanSetDefault() const {
    const int row = grid_->currentRow();
    return body_ != nullptr && !readOnly_ && grid_->currentColumn() == 1 && (row == 0 || row == 1);
}

void TfrRangeValues::UpdateCommands() {
    setInit_->setEnabled(CanSetDefault());
}

void TfrRangeValues::FocusRow(int row) {
    if (row < 0 || row > 2) return;
    grid_->setCurrentCell(row, 1);
    grid_->setFocus();
}

bool TfrRangeValues::SetCell(int row, std::string_view text) {
    if (body_ == nullptr || readOnly_ || row < 0 || row > 2) return false;
    const std::string trimmed{Trim(text)};
    const std::optional<std::int32_t> value = TryStrToInt(trimmed);
    if (!value) {
        ShowErrorFmt("Недопустимое представление целого числа (%s)."_cp, trimmed);
        Refresh();
        // The cell's editor is gone with the box: the keyboard goes back to the refused cell, not to the dialog's first
        // control.
        FocusRow(row);
        return false;
    }
    values_[row] = *value;
    Refresh();
    return true;
}

void TfrRangeValues::SetDefault() {
    if (!CanSetDefault()) return;
    values_[2] = values_[grid_->currentRow()];
    Refresh();
}

void TfrRangeValues::WriteBack() const {
    if (body_ == nullptr) return;
    body_->SetBounds(values_[0], values_[1]);
    body_->SetInitValue(values_[2]);
}

// Basic values.

TfrBasicValues::TfrBasicValues(QWidget* parent) : QWidget{parent} {
    setObjectName("frBasicValues");
    grid_ = NewValueGrid(*this, {"Значение по умолчанию"_cp}, 170);
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == 1) SetValue(FromQt(item->text()));
    });
}

void TfrBasicValues::SetSource(TDataTypeContainer* body, IecTypeNo basicTypeNo, bool readOnly) {
    body_ = body;
    typeNo_ = basicTypeNo;
    readOnly_ = readOnly;
    grid_->setEnabled(!readOnly);
    Refresh();
}

void TfrBasicValues::Refresh() {
    filling_ = true;
    const bool shown = body_ != nullptr && IsElementaryType(typeNo_);
    SetCell(*grid_, 0, 1, shown ? TypedValueToStr(typeNo_, body_->Holder().GetValue()) : std::string{},
            shown && !readOnly_);
    filling_ = false;
}

bool TfrBasicValues::SetValue(std::string_view text) {
    if (body_ == nullptr || readOnly_ || !IsElementaryType(typeNo_)) return false;
    TIecValue value{};
    std::string error;
    const bool parsed = TryStrToTypedValue(Trim(text), typeNo_, value, error);
    if (parsed) body_->Holder().SetValue(value);
    if (!parsed) ShowErrorMsg(error);
    Refresh();
    return parsed;
}

// Array elements.

namespace {

// The working body's elements, edited in place, and its shape for the array values frame.
TIecValue* FirstElement(TArrayDataTypeContainer* body) {
    if (body == nullptr || body->Holder().ArrayLen() == 0) return nullptr;
    return const_cast<TIecValue*>(body->Holder().ArrayValues().data());
}

void BindArrayBody(TfrArrayValues& frame, TArrayDataTypeContainer* body) {
    if (body == nullptr) {
        frame.SetSource(true, {}, {});
        return;
    }
    frame.SetSource(
        false, [body] { return FirstElement(body); },
        [body](TArrayInfo code) {
            return ArrayShapeInfo(body->Shape(), body->GetElementBasicTypeNo(), body->Holder().ArrayLen(), code);
        });
}

}  // namespace

// The base form.

TfmCreateTypeDlg::TfmCreateTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type)
    : program_{program},
      type_{type},
      working_{WorkingCopy(type)},
      mode_{mode},
      name_{new QLineEdit},
      body_{new QVBoxLayout},
      ok_{new QPushButton{ToQt("OK")}} {
    auto* const layout = new QVBoxLayout{this};
    auto* const group = new QGroupBox{this};
    group->setObjectName("GroupBox");
    auto* const names = new QFormLayout{group};
    name_->setObjectName("edName");
    name_->setMaxLength(static_cast<int>(kMaxTypeNameLength));
    name_->setText(ToQt(type.TypeName()));
    names->addRow(ToQt("Имя типа данных:"_cp), name_);
    layout->addWidget(group);
    layout->addLayout(body_, 1);
    auto* const buttons = new QDialogButtonBox{this};
    auto* const cancel = cancel_ = new QPushButton{ToQt("Отмена"_cp)};
    ok_->setObjectName("btOk");
    cancel->setObjectName("btCancel");
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    SetCancelButton(cancel);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Accept()) SetModalResult(TModalResult::mrOk);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(TModalResult::mrCancel); });
    layout->addWidget(buttons);
    Enable(*name_, mode != TTypeDialogMode::InitValues);
}

// The buttons are made before the controls of each dialog's body: Tab reaches them last all the same. Their box
// hands its focus on to OK, which would make it OK's stand-in right after the name.
void TfmCreateTypeDlg::showEvent(QShowEvent* event) {
    TExtendedDlgForm::showEvent(event);
    if (std::exchange(ordered_, true)) return;
    ok_->parentWidget()->setFocusProxy(nullptr);
    QWidget* last = nullptr;
    for (QWidget* widget = name_->nextInFocusChain(); widget != name_; widget = widget->nextInFocusChain()) {
        if (widget != ok_ && widget != cancel_ && isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus)) {
            last = widget;
        }
    }
    if (last == nullptr) return;
    setTabOrder(last, ok_);
    setTabOrder(ok_, cancel_);
}

void TfmCreateTypeDlg::Enable(QWidget& control, bool enabled) {
    control.setEnabled(enabled);
}

bool TfmCreateTypeDlg::CheckName() {
    if (mode_ == TTypeDialogMode::InitValues) return true;
    const std::string name{Trim(FromQt(name_->text()))};
    std::optional<std::string> refusal = CheckTypeName(name);
    if (!refusal && !EqualsNoCase(name, type_.TypeName())) {
        if (const std::optional<IecNameKind> kind = GetTypeNameKind(name, program_)) {
            refusal = NameCollisionText(name, "типа данных"_cp, *kind);
        }
    }
    if (!refusal) return true;
    ShowErrorMsg(*refusal);
    name_->selectAll();
    name_->setFocus();
    return false;
}

void TfmCreateTypeDlg::Store() {
    if (mode_ != TTypeDialogMode::InitValues) type_.SetTypeName(Trim(FromQt(name_->text())));
    type_.Container()->Assign(*working_->Container());
}

// Arrays.

TfmCreateArrayDlg::TfmCreateArrayDlg(TTypeDialogMode mode, TProgram* program, TDataType& type)
    : TfmCreateTypeDlg{mode, program, type},
      dimensions_{new QComboBox},
      elementType_{new QComboBox},
      counter_{new QLabel},
      values_{new TfrArrayValues} {
    setObjectName("fmCreateArrayDlg");
    dimensions_->setObjectName("cbDimensions");
    elementType_->setObjectName("cbElementType");
    counter_->setObjectName("L_Counter");
    dimensions_->addItems(
        {ToQt("Одномерный (вектор)"_cp), ToQt("Двумерный (матрица)"_cp), ToQt("Трехмерный (куб)"_cp)});
    auto* const group = new QGroupBox{ToQt(" Параметры "_cp)};
    auto* const form = new QFormLayout{group};
    form->addRow(ToQt("Размерность:"_cp), dimensions_);
    constexpr std::string_view kAxes[] = {"X", "Y", "Z"};
    const TArrayDataTypeContainer& body = *Working().AsArray();
    for (int dim = 0; dim < 3; ++dim) {
        rows_[dim] = new QWidget;
        auto* const row = new QHBoxLayout{rows_[dim]};
        row->setContentsMargins(0, 0, 0, 0);
        lows_[dim] = new QSpinBox;
        counts_[dim] = new QSpinBox;
        lows_[dim]->setObjectName(ToQt(Format("ed%sBegin", kAxes[dim])));
        counts_[dim]->setObjectName(ToQt(Format("ed%sCount", kAxes[dim])));
        // The arrows go up to 10000; a typed declaration may have gone further, and opening it keeps what it has.
        const TDimPair pair = dim < body.DimCount() ? body.GetDim(dim + 1) : TDimPair{0, 1};
        lows_[dim]->setRange(std::min(pair.low, 0), std::max(pair.low, kMaxBound));
        counts_[dim]->setRange(1, std::max(pair.count, kMaxBound));
        lows_[dim]->setValue(pair.low);
        counts_[dim]->setValue(std::max(pair.count, 1));
        row->addWidget(new QLabel{ToQt("с:"_cp)});
        row->addWidget(lows_[dim]);
        row->addWidget(new QLabel{ToQt("кол-во:"_cp)});
        row->addWidget(counts_[dim]);
        form->addRow(ToQt(Format("Элементы по %s"_cp, kAxes[dim])), rows_[dim]);
        for (QSpinBox* const field : {lows_[dim], counts_[dim]}) {
            field->setKeyboardTracking(false);
            connect(field, &QSpinBox::valueChanged, this, [this] { ApplyDimensions(); });
        }
    }
    form->addRow(ToQt("Тип элемента:"_cp), elementType_);
    form->addRow(ToQt("Общее число эл-тов:"_cp), counter_);
    Body().addWidget(group);
    Body().addWidget(new QLabel{ToQt("Значения "_cp)});
    Body().addWidget(values_, 1);
    auto* const defaults = new QPushButton{ToQt("Заполнить по умолчанию"_cp)};
    defaults->setObjectName("btDefValues");
    connect(defaults, &QPushButton::clicked, this, [this] { FillDefaults(); });
    Body().addWidget(defaults);

    for (TDataType* const candidate : CollectTypes(program)) {
        if (candidate->TypeClass() == tcBasic) elementType_->addItem(ToQt(candidate->TypeName()), candidate->TypeNo());
    }
    elementType_->setCurrentIndex(elementType_->findData(body.GetElementTypeNo()));
    dimensions_->setCurrentIndex(std::clamp(body.DimCount(), 1, 3) - 1);
    connect(dimensions_, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    connect(elementType_, &QComboBox::activated, this, [this] { ElementTypeChanged(); });
    const bool structure = mode != TTypeDialogMode::InitValues;
    Enable(*dimensions_, structure);
    Enable(*elementType_, structure);
    loading_ = false;
    UpdateControls();
    BindValues();
}

// The frame reads the shape from the controls, and the elements from the working body.
void TfmCreateArrayDlg::BindValues() {
    values_->SetSource(
        false, [this] { return FirstElement(Working().AsArray()); },
        [this](TArrayInfo code) -> std::int32_t {
            switch (code) {
                case TArrayInfo::DimCount: return dimensions_->currentIndex() + 1;
                case TArrayInfo::Count1: return counts_[0]->value();
                case TArrayInfo::Low1: return lows_[0]->value();
                case TArrayInfo::Count2: return counts_[1]->value();
                case TArrayInfo::Low2: return lows_[1]->value();
                case TArrayInfo::Count3: return counts_[2]->value();
                case TArrayInfo::Low3: return lows_[2]->value();
                case TArrayInfo::ElementType: {
                    const TDataType* const element = ChosenElementType();
                    return element != nullptr ? GetBasicTypeNo(*element) : ChosenElementTypeNo();
                }
                case TArrayInfo::ElementCount: return Working().AsArray()->Holder().ArrayLen();
            }
            return 0;
        });
}

IecTypeNo TfmCreateArrayDlg::ChosenElementTypeNo() const {
    const QVariant chosen = elementType_->currentData();
    return chosen.isValid() ? static_cast<IecTypeNo>(chosen.toInt()) : kLrealType;
}

const TDataType* TfmCreateArrayDlg::ChosenElementType() const {
    return FindTypeByNo(ChosenElementTypeNo(), program_);
}

void TfmCreateArrayDlg::UpdateControls() {
    const int dimCount = dimensions_->currentIndex() + 1;
    for (int dim = 0; dim < 3; ++dim) Enable(*rows_[dim], Mode() != TTypeDialogMode::InitValues && dim < dimCount);
    ApplyDimensions();
}

// The new size is checked before any element is made: a size that an image cannot hold is refused, and the fields
// go back to the size that the array has.
void TfmCreateArrayDlg::ApplyDimensions() {
    if (loading_) return;
    TArrayDataTypeContainer& body = *Working().AsArray();
    TArrayShape shape{.dimCount = dimensions_->currentIndex() + 1};
    for (int dim = 0; dim < 3; ++dim) shape.dims[dim] = {lows_[dim]->value(), counts_[dim]->value()};
    const int oldCount = body.Holder().ArrayLen();
    try {
        shape.ElementCount();
        body.SetShape(shape);
    } catch (const std::exception& error) {
        ShowErrorMsg(error.what());
        loading_ = true;
        dimensions_->setCurrentIndex(body.DimCount() - 1);
        for (int dim = 0; dim < body.DimCount(); ++dim) {
            lows_[dim]->setValue(body.GetDim(dim + 1).low);
            counts_[dim]->setValue(body.GetDim(dim + 1).count);
        }
        loading_ = false;
        return;
    }
    const int newCount = body.Holder().ArrayLen();
    const TDataType* const element = FindTypeByNo(body.GetElementTypeNo(), program_);
    if (newCount > oldCount && element != nullptr && element->TypeClass() == tcBasic) {
        for (int index = oldCount; index < newCount; ++index) {
            body.Holder().SetArrayValue(index, element->InitValue().GetValue());
        }
    }
    counter_->setText(QString::number(newCount));
    values_->Refresh();
}

void TfmCreateArrayDlg::ElementTypeChanged() {
    if (const TDataType* const element = ChosenElementType()) {
        TArrayDataTypeContainer& body = *Working().AsArray();
        body.ReplaceElementTypeNo(element->TypeNo());
        body.Holder().FillArray(element->InitValue().GetValue());
    }
    BindValues();
}

void TfmCreateArrayDlg::FillDefaults() {
    if (const TDataType* const element = ChosenElementType())
        Working().AsArray()->Holder().FillArray(element->InitValue().GetValue());
    values_->Refresh();
}

// Enumerations and subranges.

TfmCreateEnumDlg::TfmCreateEnumDlg(TTypeDialogMode mode, TProgram* program, TDataType& type)
    : TfmCreateTypeDlg{mode, program, type}, values_{new TfrEnumValues} {
    setObjectName("fmCreateEnumDlg");
    Body().addWidget(new QLabel{ToQt("Значения "_cp)});
    Body().addWidget(values_, 1);
    const bool valuesOnly = mode == TTypeDialogMode::InitValues;
    values_->SetSource(program, Working().AsEnum(), valuesOnly, valuesOnly, true);
}

TfmCreateRangeDlg::TfmCreateRangeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type)
    : TfmCreateTypeDlg{mode, program, type}, values_{new TfrRangeValues} {
    setObjectName("fmCreateRangeDlg");
    Body().addWidget(new QLabel{ToQt("Значения "_cp)});
    Body().addWidget(values_, 1);
    const bool valuesOnly = mode == TTypeDialogMode::InitValues;
    values_->SetSource(Working().AsSubrange(), valuesOnly, valuesOnly);
}

bool TfmCreateRangeDlg::Accept() {
    if (!CheckName()) return false;
    const std::int32_t low = values_->Value(0);
    const std::int32_t high = values_->Value(1);
    const std::int32_t initial = values_->Value(2);
    if (high < low) {
        ShowErrorMsg("Левая граница диапазона не может быть больше правой границы диапазона значений."_cp);
        values_->FocusRow(0);
        return false;
    }
    if (initial < low || initial > high) {
        ShowErrorFmt("Начальное значение %d выходит за границы диапазона значений %d..%d."_cp, initial, low, high);
        values_->FocusRow(2);
        return false;
    }
    values_->WriteBack();
    return true;
}

// Derived types.

TfmCreateDerivedTypeDlg::TfmCreateDerivedTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type)
    : TfmCreateTypeDlg{mode, program, type},
      parentTypeNo_{type.ParentTypeNo()},
      parents_{new QComboBox},
      valuesLabel_{new QLabel{ToQt("Значения "_cp)}},
      pages_{new QStackedWidget},
      basic_{new TfrBasicValues},
      range_{new TfrRangeValues},
      enums_{new TfrEnumValues},
      array_{new TfrArrayValues} {
    setObjectName("fmCreateDerivedTypeDlg");
    parents_->setObjectName("cbParentTypes");
    auto* const group = new QGroupBox{ToQt("Параметры"_cp)};
    auto* const form = new QFormLayout{group};
    form->addRow(ToQt("Родительский тип:"_cp), parents_);
    Body().addWidget(group);
    auto* const asParent = new QPushButton{ToQt("Как в родительском типе"_cp)};
    asParent->setObjectName("btParentTypeValues");
    connect(asParent, &QPushButton::clicked, this, [this] { TakeParentValues(); });
    Body().addWidget(valuesLabel_);
    pages_->addWidget(new QWidget);
    for (QWidget* const page : std::initializer_list<QWidget*>{basic_, range_, enums_, array_}) pages_->addWidget(page);
    Body().addWidget(pages_, 1);
    Body().addWidget(asParent);

    TStringList names;
    CollectTypesForDerived(names, program, true, &type);
    for (int index = 0; index < names.Count(); ++index) {
        auto* const candidate = static_cast<TDataType*>(names.Object(index));
        candidates_.push_back(candidate);
        parents_->addItem(ToQt(names[index]));
    }
    SelectParent();
    connect(parents_, &QComboBox::activated, this, [this](int index) { ChooseParent(index); });
    Enable(*parents_, mode != TTypeDialogMode::InitValues);
    ShowValuesPage();
}

void TfmCreateDerivedTypeDlg::SelectParent() {
    const auto found = std::ranges::find(candidates_, parentTypeNo_, &TDataType::TypeNo);
    parents_->setCurrentIndex(found != candidates_.end() ? static_cast<int>(found - candidates_.begin()) : -1);
}

void TfmCreateDerivedTypeDlg::ChooseParent(int index) {
    if (index >= 0 && index < std::ssize(candidates_) && candidates_[index]->TypeNo() != parentTypeNo_) {
        const TDataType& candidate = *candidates_[index];
        if (candidate.DerivesFrom(type_)) {
            ShowWarningFmt(
                "Нельзя назначить тип %0:s родительским типом для %1:s, так как они прямо или косвенно "
                "ссылаются друг на друга"_cp,
                candidate.TypeName(), type_.TypeName());
        } else {
            parentTypeNo_ = candidate.TypeNo();
            Working().SetTypeClass(candidate.TypeClass());
            Working().CopyBody(candidate);
        }
    }
    SelectParent();
    ShowValuesPage();
}

void TfmCreateDerivedTypeDlg::TakeParentValues() {
    if (const TDataType* const parent = FindVisibleType(parentTypeNo_, program_)) {
        if (parent->TypeClass() == Working().TypeClass()) Working().CopyBody(*parent);
    }
    ShowValuesPage();
}

void TfmCreateDerivedTypeDlg::ShowValuesPage() {
    basic_->SetSource(nullptr, kNoType, true);
    range_->SetSource(nullptr, false, true);
    enums_->SetSource(nullptr, nullptr, false, true, false);
    BindArrayBody(*array_, nullptr);
    const TDataType* const parent = FindVisibleType(parentTypeNo_, program_);
    const IecTypeNo basicTypeNo = parent != nullptr ? GetBasicTypeNo(*parent) : GetBasicTypeNo(type_);
    switch (Working().TypeClass()) {
        case tcBasic:
            pages_->setCurrentWidget(basic_);
            valuesLabel_->setText(ToQt("Значение по умолчанию "_cp));
            basic_->SetSource(Working().Container(), basicTypeNo, false);
            break;
        case tcEnum:
            pages_->setCurrentWidget(enums_);
            valuesLabel_->setText(ToQt("Элементы перечисления "_cp));
            enums_->SetSource(program_, Working().AsEnum(), true, false, true);
            break;
        case tcSubrange:
            pages_->setCurrentWidget(range_);
            valuesLabel_->setText(ToQt("Диапазон значений "_cp));
            range_->SetSource(Working().AsSubrange(), true, false);
            break;
        case tcArray:
            pages_->setCurrentWidget(array_);
            valuesLabel_->setText(ToQt("Элементы массива "_cp));
            BindArrayBody(*array_, Working().AsArray());
            break;
        case tcNone:
            pages_->setCurrentIndex(0);
            valuesLabel_->setText(ToQt("Значения "_cp));
            break;
        default:
            pages_->setCurrentIndex(0);
            valuesLabel_->clear();
            break;
    }
}

bool TfmCreateDerivedTypeDlg::Accept() {
    return parentTypeNo_ != kNoType && CheckName();
}

void TfmCreateDerivedTypeDlg::Store() {
    range_->WriteBack();
    if (Mode() != TTypeDialogMode::InitValues) {
        type_.SetTypeName(Trim(FromQt(NameEdit().text())));
        const auto found = std::ranges::find(candidates_, parentTypeNo_, &TDataType::TypeNo);
        type_.SetParentType(found != candidates_.end() ? *found : nullptr);
    }
    if (type_.TypeClass() == Working().TypeClass()) type_.CopyBody(Working());
}

// Entries.

bool ExecuteArrayTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type) {
    CheckType(type, tcArray, "Недопустимая ссылка на ARRAY-тип данных"_cp,
              "Указанный тип данных не является ARRAY-типом данных"_cp);
    return Execute<TfmCreateArrayDlg>(mode, program, *type);
}

bool ExecuteEnumTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type) {
    CheckType(type, tcEnum, "Недопустимая ссылка на ENUM-тип данных"_cp,
              "Указанный тип данных не является ENUM-типом данных"_cp);
    return Execute<TfmCreateEnumDlg>(mode, program, *type);
}

bool ExecuteSubrangeTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type) {
    CheckType(type, tcSubrange, "Недопустимая ссылка на SUBRANGE-тип данных"_cp,
              "Указанный тип данных не является SUBRANGE-типом данных"_cp);
    return Execute<TfmCreateRangeDlg>(mode, program, *type);
}

bool ExecuteDerivedTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType* type) {
    if (type == nullptr) return false;
    return Execute<TfmCreateDerivedTypeDlg>(mode, program, *type);
}

bool HasTypeDialog(const TDataType& type) {
    return type.HasParentType() || type.TypeClass() == tcArray || type.TypeClass() == tcEnum ||
           type.TypeClass() == tcSubrange;
}

bool ExecuteTypeDialog(TTypeDialogMode mode, TProgram* program, TDataType& type) {
    if (type.HasParentType()) return ExecuteDerivedTypeDlg(mode, program, &type);
    switch (type.TypeClass()) {
        case tcArray: return ExecuteArrayTypeDlg(mode, program, &type);
        case tcEnum: return ExecuteEnumTypeDlg(mode, program, &type);
        case tcSubrange: return ExecuteSubrangeTypeDlg(mode, program, &type);
        default: return false;
    }
}

}  // namespace velmora
