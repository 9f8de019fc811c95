#include "desktop/workbench/iec_editor/debug/frames/array_values.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/iec/model/types/type_bodies.h"
#include "desktop/iec/model/values/init_value.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "desktop/workbench/iec_editor/debug/debugger.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

enum ValueColumn { kElementColumn, kValueColumn };
constexpr int kElementWidth = 110;
constexpr int kValueWidth = 160;
constexpr QSize kDialogSize{360, 420};

struct Buttons {
    QPushButton* ok;
    QPushButton* cancel;
};

// OK first commits a cell still in edit, as leaving it would; a text that does not commit keeps the dialog open.
Buttons AddButtons(TExtendedDlgForm& form, QBoxLayout& layout, TGridView& grid) {
    auto* const row = new QHBoxLayout;
    row->addStretch();
    auto* const ok = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    ok->setDefault(true);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout.addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, &form, [&form, &grid] {
        if (grid.Editing()) {
            try {
                grid.SetEditing(false);
            } catch (const EAbort&) {
                return;
            }
        }
        form.SetModalResult(TModalResult::mrOk);
    });
    QObject::connect(cancel, &QPushButton::clicked, &form, [&form] { form.SetModalResult(TModalResult::mrCancel); });
    form.SetCancelButton(cancel);
    return {ok, cancel};
}

std::int32_t CountOf(const VmArrayBounds& bounds) {
    return static_cast<std::int32_t>(std::int64_t{bounds.high} - bounds.low + 1);
}

}  // namespace

std::int32_t ArrayShapeInfo(const TArrayShape& shape, IecTypeNo elementType, std::int32_t elementCount,
                            TArrayInfo code) {
    const auto dim = [&shape](int d) { return d < shape.dimCount ? shape.dims[d] : TDimPair{}; };
    switch (code) {
        case TArrayInfo::DimCount: return shape.dimCount;
        case TArrayInfo::Count1: return dim(0).count;
        case TArrayInfo::Low1: return dim(0).low;
        case TArrayInfo::Count2: return dim(1).count;
        case TArrayInfo::Low2: return dim(1).low;
        case TArrayInfo::Count3: return dim(2).count;
        case TArrayInfo::Low3: return dim(2).low;
        case TArrayInfo::ElementType: return elementType;
        case TArrayInfo::ElementCount: return elementCount;
    }
    return 0;
}

TfrArrayValues::TfrArrayValues(QWidget* parent)
    : QWidget{parent}, grid_{NewOwned<TGridView>()}, host_{new ControlHost{*grid_}} {
    setObjectName("frArrayValues");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host_);
    // Both columns and the scroll bar stay in sight, however narrow the dialog's own layout would make the frame.
    setMinimumWidth(kElementWidth + kValueWidth + TScrollBar::kThickness + 4);
    grid_->SetName("gvValues");
    grid_->Header().SetFullSynchronizing(true);
    grid_->Columns().BeginUpdate();
    TCustomGridColumn& element = grid_->Columns().Add();
    element.SetCaption("Элемент массива"_cp);
    element.SetWidth(kElementWidth);
    TCustomGridColumn& value = grid_->Columns().Add();
    value.SetCaption("Значение"_cp);
    value.SetWidth(kValueWidth);
    grid_->Columns().EndUpdate();
    grid_->Fixed().SetCount(1);
    grid_->SetAllowEdit(true);
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        const TIecValue* const value = Cell(cell.Row);
        if (value == nullptr) return;
        text = cell.Col == kElementColumn
                   ? ElementText(cell.Row)
                   : TypedValueToStr(static_cast<IecTypeNo>(Info(TArrayInfo::ElementType)), *value);
    };
    grid_->OnGetCellReadOnly = [this](TObject&, TGridCell cell, bool& readOnly) {
        readOnly = cell.Col != kValueColumn || Cell(cell.Row) == nullptr;
    };
    grid_->OnGetEditStyle = [this](TObject&, TGridCell, TGridEditStyle& style) {
        if (Info(TArrayInfo::ElementType) == kBoolType) style = TGridEditStyle::gePickList;
    };
    grid_->OnGetEditList = [this](TObject&, TGridCell, TStringList& items) {
        if (Info(TArrayInfo::ElementType) != kBoolType) return;
        items.Add(BoolToIecStr(false));
        items.Add(BoolToIecStr(true));
    };
    grid_->OnSetEditText = [this](TObject&, TGridCell cell, std::string& text) {
        TIecValue* const target = Cell(cell.Row);
        if (target == nullptr) return;
        TIecValue value{};
        try {
            StrToTypedValue(text, static_cast<IecTypeNo>(Info(TArrayInfo::ElementType)), value);
        } catch (const std::exception& error) {
            ShowErrorMsg(error.what());
            Abort();
        }
        *target = value;
        if (static_cast<std::size_t>(cell.Row) >= edited_.size()) edited_.resize(cell.Row + 1);
        edited_[cell.Row] = true;
    };
}

TfrArrayValues::~TfrArrayValues() {
    host_->SetControl(nullptr);
}

void TfrArrayValues::SetSource(bool /*readOnly*/, TArrayValuesQuery values, TArrayInfoQuery info) {
    values_ = std::move(values);
    info_ = std::move(info);
    edited_.clear();
    Refresh();
}

void TfrArrayValues::Refresh() {
    const bool shown = values_ && values_() != nullptr;
    grid_->Rows().SetCount(shown ? std::max(Info(TArrayInfo::ElementCount), 0) : 0);
    grid_->Invalidate();
}

TIecValue* TfrArrayValues::Cell(int row) const {
    if (!values_ || row < 0 || row >= Info(TArrayInfo::ElementCount)) return nullptr;
    TIecValue* const first = values_();
    return first != nullptr ? first + row : nullptr;
}

std::string TfrArrayValues::ElementText(int row) const {
    const int dims = std::clamp(Info(TArrayInfo::DimCount), 1, kMaxDimCount);
    const TDimValues counts{Info(TArrayInfo::Count1), Info(TArrayInfo::Count2), Info(TArrayInfo::Count3)};
    const TDimValues lows{Info(TArrayInfo::Low1), Info(TArrayInfo::Low2), Info(TArrayInfo::Low3)};
    const TDimValues index = OffsetToDimIndex(dims, row, counts);
    std::string text = "[";
    for (int d = 0; d < dims; ++d) {
        if (d > 0) text += ", ";
        text += std::to_string(std::int64_t{index[static_cast<std::size_t>(d)]} + lows[static_cast<std::size_t>(d)]);
    }
    return text + "]";
}

TfmArrayValuesRTTI::TfmArrayValuesRTTI(const VmArrayDescriptor& descriptor, std::span<const VmCell> cells,
                                       const std::string& elementTypeName, QWidget* parent)
    : TExtendedDlgForm{parent}, descriptor_{descriptor}, cells_(cells.begin(), cells.end()) {
    setObjectName("fmArrayValuesRTTI");
    setWindowTitle(ToQt("Значения массива"_cp));
    auto* const layout = new QVBoxLayout{this};
    auto* const typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel{ToQt("Тип элемента: "_cp)});
    auto* const elementType = new QLineEdit{ToQt(elementTypeName)};
    elementType->setObjectName("edElementType");
    elementType->setEnabled(false);
    typeRow->addWidget(elementType, 1);
    layout->addLayout(typeRow);
    frame_ = new TfrArrayValues;
    layout->addWidget(frame_, 1);
    AddButtons(*this, *layout, frame_->Grid());
    resize(kDialogSize);
    frame_->SetSource(
        false, [this]() -> TIecValue* { return cells_.empty() ? nullptr : cells_.data(); },
        [this](TArrayInfo code) -> std::int32_t {
            const auto bound = [this](int d) { return descriptor_.bounds[d]; };
            switch (code) {
                case TArrayInfo::DimCount: return static_cast<std::int32_t>(descriptor_.dimensions);
                case TArrayInfo::Count1: return CountOf(bound(0));
                case TArrayInfo::Low1: return bound(0).low;
                case TArrayInfo::Count2: return CountOf(bound(1));
                case TArrayInfo::Low2: return bound(1).low;
                case TArrayInfo::Count3: return CountOf(bound(2));
                case TArrayInfo::Low3: return bound(2).low;
                case TArrayInfo::ElementType: return static_cast<std::int32_t>(descriptor_.elementType);
                case TArrayInfo::ElementCount: return static_cast<std::int32_t>(cells_.size());
            }
            return 0;
        });
}

TfmArrayValuesDlg::TfmArrayValuesDlg(const TCustomVar& variable, const TDataType& type, QWidget* parent)
    : TExtendedDlgForm{parent}, type_{type}, value_{NewOwned<TCustomInitValue>()} {
    setObjectName("fmArrayValuesDlg");
    setWindowTitle(ToQt("Начальные значения"_cp));
    value_->Assign(variable.InitValue());
    auto* const layout = new QVBoxLayout{this};
    auto* const box = new QGroupBox{ToQt(" Переменная "_cp)};
    auto* const fields = new QGridLayout{box};
    const auto addEdit = [fields](int row, std::string_view caption, std::string_view name, const std::string& text) {
        fields->addWidget(new QLabel{ToQt(caption)}, row, 0);
        auto* const edit = new QLineEdit{ToQt(text)};
        edit->setObjectName(ToQt(name));
        edit->setEnabled(false);
        fields->addWidget(edit, row, 1);
    };
    addEdit(0, "Переменная: "_cp, "edVar", variable.VarName());
    addEdit(1, "Тип:"_cp, "edType", Format("%s = %s", type.TypeName(), type.GetDefinitionText()));
    fields->addWidget(new QLabel{ToQt("Значения:"_cp)}, 2, 0, Qt::AlignTop);
    frame_ = new TfrArrayValues;
    fields->addWidget(frame_, 2, 1);
    fields->addWidget(new QLabel{ToQt("Кол-во элементов:"_cp)}, 3, 0);
    count_ = new QLabel{QString::number(value_->ArrayLen())};
    count_->setObjectName("L_Count");
    fields->addWidget(count_, 3, 1);
    auto* const fill = new QPushButton{ToQt("Заполнить по умолчанию"_cp)};
    fill->setObjectName("btDefault");
    fields->addWidget(fill, 4, 1, Qt::AlignLeft);
    connect(fill, &QPushButton::clicked, this, [this] { FillDefault(); });
    layout->addWidget(box, 1);
    AddButtons(*this, *layout, frame_->Grid());
    resize(kDialogSize);
    const TArrayDataTypeContainer& array = *type.AsArray();
    frame_->SetSource(
        false,
        [this]() -> TIecValue* {
            // The holder's elements, edited in place.
            return value_->ArrayLen() > 0 ? const_cast<TIecValue*>(value_->ArrayValues().data()) : nullptr;
        },
        [this, &array](TArrayInfo code) {
            return ArrayShapeInfo(array.Shape(), array.GetElementBasicTypeNo(),
                                  std::min(array.GetElementCount(), value_->ArrayLen()), code);
        });
}

TfmArrayValuesDlg::~TfmArrayValuesDlg() = default;

void TfmArrayValuesDlg::FillDefault() {
    value_->FillArray(ClearTypedValue(type_.AsArray()->GetElementBasicTypeNo()));
    frame_->Refresh();
}

bool EditArrayValues(TDebugger& debugger, int arrayNo, const std::string& elementTypeName) {
    TLocalDebugVM* const host = debugger.Host();
    if (host == nullptr || !host->HasMachine() || arrayNo < 0) return false;
    const std::span<VmArrayDescriptor> arrays = host->GetArrays();
    if (static_cast<std::size_t>(arrayNo) >= arrays.size()) return false;
    const VmArrayDescriptor descriptor = arrays[static_cast<std::size_t>(arrayNo)];
    TfmArrayValuesRTTI dialog{descriptor, VmGetArrayCells(*host->Machine(), static_cast<std::uint32_t>(arrayNo)),
                              elementTypeName};
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    // The program ran on meanwhile, and may have been loaded again: the array is looked up afresh, and only the
    // elements the user wrote are taken from the dialog's copy.
    TLocalDebugVM* const now = debugger.Host();
    if (now == nullptr || !now->HasMachine() || static_cast<std::size_t>(arrayNo) >= now->GetArrays().size())
        return false;
    const VmArrayDescriptor& current = now->GetArrays()[static_cast<std::size_t>(arrayNo)];
    if (std::memcmp(&current, &descriptor, sizeof descriptor) != 0) return false;
    const std::span<VmCell> cells = VmGetArrayCells(*now->Machine(), static_cast<std::uint32_t>(arrayNo));
    const std::size_t count = std::min(dialog.Cells().size(), cells.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (dialog.Frame().Edited(static_cast<int>(i))) cells[i] = dialog.Cells()[i];
    }
    return true;
}

bool EditArrayInitValues(TCustomVar& variable, const TDataType& type) {
    if (type.AsArray() == nullptr) throw Exception{"Must be Array Data Type"};
    TfmArrayValuesDlg dialog{variable, type};
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    variable.InitValue().Assign(dialog.Value());
    return true;
}

bool EditArrayInitValues(TCustomVar& variable) {
    const TDataType* const type = variable.FindType();
    if (type == nullptr) throw Exception{Format("Неизвестный тип данных (%d)"_cp, variable.TypeNo())};
    if (type->AsArray() == nullptr) throw Exception{"Переменная должна быть типа ARRAY"_cp};
    return EditArrayInitValues(variable, *type);
}

}  // namespace velmora
