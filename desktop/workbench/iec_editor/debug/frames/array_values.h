// The elements of one array in a grid, and the two dialogs around it: the values of an array of the running program,
// and the initial values of an array variable. The grid asks its owner for the shape and for the element cells, so
// the same frame serves the machine's arrays and the model's initial values.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/common/grid/grid_view.h"
#include "desktop/iec/model/values/array_shape.h"
#include "desktop/iec/model/values/typed_value.h"
#include "platform/components/component.h"

namespace velmora {

class ControlHost;
class TCustomInitValue;
class TCustomVar;
class TDataType;
class TDebugger;

// The codes of the information query.
enum class TArrayInfo : int {
    DimCount = 0,
    Count1 = 1,
    Low1 = 2,
    Count2 = 3,
    Low2 = 4,
    Count3 = 5,
    Low3 = 6,
    ElementType = 7,
    ElementCount = 8,
};
using TArrayInfoQuery = std::function<std::int32_t(TArrayInfo code)>;
// The first element cell, or null when there is none.
using TArrayValuesQuery = std::function<TIecValue*()>;
// The information query's answer for an array of this shape, element type and element count.
std::int32_t ArrayShapeInfo(const TArrayShape& shape, IecTypeNo elementType, std::int32_t elementCount,
                            TArrayInfo code);

class TfrArrayValues : public QWidget {
public:
    explicit TfrArrayValues(QWidget* parent = nullptr);
    ~TfrArrayValues() override;

    TGridView& Grid() const { return *grid_; }
    // The elements stay editable whatever ReadOnly says.
    void SetSource(bool readOnly, TArrayValuesQuery values, TArrayInfoQuery info);
    void Refresh();

    // "[1]", "[1, 0]", "[1, 0, 2]": the indices of the row's element.
    std::string ElementText(int row) const;
    // The user wrote the row's element since the source was given.
    bool Edited(int row) const { return row >= 0 && static_cast<std::size_t>(row) < edited_.size() && edited_[row]; }

private:
    std::int32_t Info(TArrayInfo code) const { return info_ ? info_(code) : 0; }
    TIecValue* Cell(int row) const;

    Owned<TGridView> grid_;
    ControlHost* host_;
    TArrayValuesQuery values_;
    TArrayInfoQuery info_;
    std::vector<bool> edited_;
};

// "Значения массива": a copy of one array of the running program; OK writes back the elements the user wrote, since
// the program goes on changing the others while the dialog is open.
class TfmArrayValuesRTTI : public TExtendedDlgForm {
public:
    TfmArrayValuesRTTI(const VmArrayDescriptor& descriptor, std::span<const VmCell> cells,
                       const std::string& elementTypeName, QWidget* parent = nullptr);

    TfrArrayValues& Frame() const { return *frame_; }
    const std::vector<VmCell>& Cells() const { return cells_; }

private:
    VmArrayDescriptor descriptor_;
    std::vector<VmCell> cells_;
    TfrArrayValues* frame_;
};

// "Начальные значения": the initial values of an array variable, on a private copy.
class TfmArrayValuesDlg : public TExtendedDlgForm {
public:
    TfmArrayValuesDlg(const TCustomVar& variable, const TDataType& type, QWidget* parent = nullptr);
    ~TfmArrayValuesDlg() override;

    TfrArrayValues& Frame() const { return *frame_; }
    TCustomInitValue& Value() const { return *value_; }
    // "Заполнить по умолчанию".
    void FillDefault();

private:
    const TDataType& type_;
    Owned<TCustomInitValue> value_;
    TfrArrayValues* frame_;
    QLabel* count_;
};

// Both give true after OK.
bool EditArrayValues(TDebugger& debugger, int arrayNo, const std::string& elementTypeName);
bool EditArrayInitValues(TCustomVar& variable);
bool EditArrayInitValues(TCustomVar& variable, const TDataType& type);

}  // namespace velmora
