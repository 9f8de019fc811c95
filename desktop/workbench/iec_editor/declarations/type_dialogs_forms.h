// The forms behind the data type dialogs, for the entry operations and the tests. Each form edits a working copy of
// the type; Store writes it back.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/iec/model/types/data_type.h"
#include "desktop/workbench/iec_editor/declarations/type_dialogs.h"

class QAction;
class QVBoxLayout;

namespace velmora {

class TfrArrayValues;

// The values of an enumeration: the names, the initial one in bold, and the commands on them.
class TfrEnumValues : public QWidget {
public:
    explicit TfrEnumValues(QWidget* parent = nullptr);

    // `fixed`: the names may not change. `withInit`: the initial value can be chosen.
    void SetSource(TProgram* program, TEnumDataTypeContainer* body, bool fixed, bool readOnly, bool withInit);
    void Refresh();
    QTableWidget& Grid() const { return *grid_; }
    QComboBox& InitValue() const { return *init_; }

    void Add();
    void Delete(bool ask = true);
    void DeleteAll(bool ask = true);
    void Move(bool down);
    void SetDefault(int row);
    // The end of a cell edit; false when refused, after the message.
    bool Rename(int row, std::string_view text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Changeable() const { return body_ != nullptr && !readOnly_ && !fixed_; }
    int FocusedRow() const { return grid_->currentRow(); }
    void SetNames(std::vector<std::string> names);
    void UpdateCommands();

    TProgram* program_ = nullptr;
    TEnumDataTypeContainer* body_ = nullptr;
    bool readOnly_ = true;
    bool fixed_ = false;
    bool withInit_ = false;
    bool filling_ = false;
    QTableWidget* grid_;
    QComboBox* init_;
    std::vector<std::pair<QAction*, std::function<bool()>>> commands_;
};

// The bounds and the initial value of a subrange, in three rows.
class TfrRangeValues : public QWidget {
public:
    explicit TfrRangeValues(QWidget* parent = nullptr);

    void SetSource(TSubrangeDataTypeContainer* body, bool fixed, bool readOnly);
    void Refresh();
    QTableWidget& Grid() const { return *grid_; }
    void FocusRow(int row);
    bool SetCell(int row, std::string_view text);
    void SetDefault();
    // As typed: lower bound, upper bound and initial value. The bounds are checked on OK only.
    std::int32_t Value(int row) const { return values_[row]; }
    void WriteBack() const;

private:
    bool CanSetDefault() const;
    void UpdateCommands();

    TSubrangeDataTypeContainer* body_ = nullptr;
    std::array<std::int32_t, 3> values_{};
    bool readOnly_ = true;
    bool fixed_ = false;
    bool filling_ = false;
    QTableWidget* grid_;
    QAction* setInit_;
};

// The one initial value of a basic type.
class TfrBasicValues : public QWidget {
public:
    explicit TfrBasicValues(QWidget* parent = nullptr);

    void SetSource(TDataTypeContainer* body, IecTypeNo basicTypeNo, bool readOnly);
    bool SetValue(std::string_view text);
    QTableWidget& Grid() const { return *grid_; }

private:
    void Refresh();

    TDataTypeContainer* body_ = nullptr;
    IecTypeNo typeNo_ = kNoType;
    bool readOnly_ = true;
    bool filling_ = false;
    QTableWidget* grid_;
};

class TfmCreateTypeDlg : public TExtendedDlgForm {
public:
    TfmCreateTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type);

    TTypeDialogMode Mode() const { return mode_; }
    QLineEdit& NameEdit() const { return *name_; }
    QPushButton& OkButton() const { return *ok_; }
    TDataType& Working() const { return *working_; }
    // True when the name may be stored; otherwise the message has been shown and the name is focused.
    bool CheckName();
    // What OK checks before the dialog closes.
    virtual bool Accept() { return CheckName(); }
    virtual void Store();

protected:
    QVBoxLayout& Body() const { return *body_; }
    static void Enable(QWidget& control, bool enabled);
    void showEvent(QShowEvent* event) override;
    TProgram* program_;
    TDataType& type_;
    Owned<TDataType> working_;

private:
    TTypeDialogMode mode_;
    QLineEdit* name_;
    QVBoxLayout* body_;
    QPushButton* ok_;
    QPushButton* cancel_ = nullptr;
    bool ordered_ = false;
};

class TfmCreateArrayDlg : public TfmCreateTypeDlg {
public:
    TfmCreateArrayDlg(TTypeDialogMode mode, TProgram* program, TDataType& type);

    QComboBox& Dimensions() const { return *dimensions_; }
    QSpinBox& Low(int dimension) const { return *lows_[dimension]; }
    QSpinBox& Count(int dimension) const { return *counts_[dimension]; }
    QComboBox& ElementType() const { return *elementType_; }
    QLabel& Counter() const { return *counter_; }
    // Every element gets the chosen element type's initial value.
    void FillDefaults();

private:
    void UpdateControls();
    void ApplyDimensions();
    void ElementTypeChanged();
    void BindValues();
    IecTypeNo ChosenElementTypeNo() const;
    const TDataType* ChosenElementType() const;

    QComboBox* dimensions_;
    std::array<QSpinBox*, 3> lows_{};
    std::array<QSpinBox*, 3> counts_{};
    std::array<QWidget*, 3> rows_{};
    QComboBox* elementType_;
    QLabel* counter_;
    TfrArrayValues* values_;
    bool loading_ = true;
};

class TfmCreateEnumDlg : public TfmCreateTypeDlg {
public:
    TfmCreateEnumDlg(TTypeDialogMode mode, TProgram* program, TDataType& type);
    TfrEnumValues& Values() const { return *values_; }

private:
    TfrEnumValues* values_;
};

class TfmCreateRangeDlg : public TfmCreateTypeDlg {
public:
    TfmCreateRangeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type);
    TfrRangeValues& Values() const { return *values_; }
    bool Accept() override;

private:
    TfrRangeValues* values_;
};

class TfmCreateDerivedTypeDlg : public TfmCreateTypeDlg {
public:
    TfmCreateDerivedTypeDlg(TTypeDialogMode mode, TProgram* program, TDataType& type);

    QComboBox& Parents() const { return *parents_; }
    IecTypeNo ParentTypeNo() const { return parentTypeNo_; }
    void ChooseParent(int index);
    void TakeParentValues();
    bool Accept() override;
    void Store() override;

private:
    void SelectParent();
    void ShowValuesPage();

    IecTypeNo parentTypeNo_;
    std::vector<TDataType*> candidates_;
    QComboBox* parents_;
    QLabel* valuesLabel_;
    QStackedWidget* pages_;
    TfrBasicValues* basic_;
    TfrRangeValues* range_;
    TfrEnumValues* enums_;
    TfrArrayValues* array_;
};

}  // namespace velmora
