#include "desktop/workbench/iec_editor/fbd/const_value_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/values/literals.h"
#include "desktop/iec/model/values/value_text.h"
#include "desktop/workbench/iec_editor/fbd/select_object_dialog.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr double kSecondMs = 1000.0;

bool IsConstEntry(SelectNode code) {
    return code == SelectNode::EmbeddedConst || code == SelectNode::GlobalConst || code == SelectNode::LocalConst;
}

// Whether the text is a literal of the base: the readers of 2#, 8# and 16# want their prefix.
void CheckBasePrefix(std::string_view text, TCalcBase base) {
    switch (base) {
        case cbBin: static_cast<void>(BinLiteralToInt(text)); break;
        case cbHex: static_cast<void>(HexLiteralToInt(text)); break;
        case cbOct: static_cast<void>(OctLiteralToInt(text)); break;
        case cbDec: break;
    }
}

}  // namespace

TfmConstValueDlg::TfmConstValueDlg(QWidget* parent)
    : TCustomBrowseDialog{parent},
      tree_{new QTreeWidget},
      edit_{new QLineEdit},
      upDown_{new QSpinBox},
      types_{new QComboBox},
      namedRadio_{new QRadioButton},
      unnamedRadio_{new QRadioButton},
      bases_{new QRadioButton{ToQt("&10#")}, new QRadioButton{ToQt("&2#")}, new QRadioButton{ToQt("1&6#")},
             new QRadioButton{ToQt("&8#")}},
      named_action_{new Action{this, "&Именованная константа"_cp}},
      unnamed_action_{new Action{this, "&Неименованная константа"_cp}},
      ok_{new Action{this, "OK"}},
      find_{new Action{this, "&Найти..."_cp}},
      findAgain_{new Action{this, "Найти &далее"_cp}},
      findBack_{new Action{this, "Найти &ранее"_cp}} {
    setWindowTitle(ToQt("Имя и значение константы"_cp));
    SetTitle("Выберите имя константы из списка или введите тип и значение  константы вручную."_cp);
    tree_->setObjectName("tvObjects");
    tree_->setHeaderHidden(true);
    edit_->setObjectName("Edit1");
    types_->setObjectName("cbDataType");
    for (IecTypeNo typeNo = kBoolType; typeNo <= kAnyStructType; ++typeNo) {
        if (IsSupportedType(typeNo) && !IsGenericType(typeNo)) types_->addItem(ToQt(IecTypeName(typeNo)), typeNo);
    }
    // The spin box only carries the arrows: its own number is never shown.
    upDown_->setRange(-1, 1);
    upDown_->setValue(0);
    upDown_->setFixedWidth(18);
    upDown_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    upDown_->findChild<QLineEdit*>()->setVisible(false);
    connect(upDown_, &QSpinBox::valueChanged, this, [this](int value) {
        if (value == 0) return;
        const QSignalBlocker quiet{upDown_};
        upDown_->setValue(0);
        Step(value);
    });
    namedRadio_->setText(named_action_->text());
    unnamedRadio_->setText(unnamed_action_->text());
    named_action_->setCheckable(true);
    unnamed_action_->setCheckable(true);
    named_action_->OnExecute = [this] { SetNamed(true); };
    unnamed_action_->OnExecute = [this] { SetNamed(false); };
    connect(namedRadio_, &QRadioButton::clicked, this, [this] { named_action_->Execute(); });
    connect(unnamedRadio_, &QRadioButton::clicked, this, [this] { unnamed_action_->Execute(); });
    for (int base = 0; base < 4; ++base) {
        connect(bases_[base], &QRadioButton::clicked, this, [this, base] { ChooseBase(static_cast<TCalcBase>(base)); });
    }
    connect(types_, &QComboBox::activated, this, [this](int index) {
        if (!settingType_) ChooseType(static_cast<IecTypeNo>(types_->itemData(index).toInt()));
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        if (named_) LoadSelected();
        ShowValue();
        UpdateState();
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (IsConstEntry(NodeCode(item))) Confirm();
    });
    ok_->OnExecute = [this] { Confirm(); };
    disconnect(&OkButton(), nullptr, nullptr, nullptr);
    connect(&OkButton(), &QPushButton::clicked, this, [this] { Confirm(); });
    edit_->installEventFilter(this);
    auto* const finder = new TFindReplace;
    finder->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        if (FindText(text, options)) found = 0;
    };
    connect(this, &QObject::destroyed, [finder] { finder->Free(); });
    find_->SetShortCuts({{static_cast<TKey>('F'), {TShift::ssCtrl}}});
    findAgain_->SetShortCuts({{TKey::F3, {}}});
    findBack_->SetShortCuts({{TKey::F3, {TShift::ssShift}}});
    find_->OnExecute = [this, finder] {
        if (CanFind()) finder->ShowFindDialog();
    };
    findAgain_->OnExecute = [this, finder] {
        if (CanFind()) finder->FindNext(true);
    };
    findBack_->OnExecute = [this, finder] {
        if (CanFind()) finder->FindNext(false);
    };
    for (Action* const action : {find_, findAgain_, findBack_}) addAction(action);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(ToQt("&Выбрать константу"_cp), this, [this] { Confirm(); })->setEnabled(CanConfirm());
        menu.addAction(find_);
        menu.addAction(findAgain_);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });

    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(namedRadio_);
    layout->addWidget(tree_, 1);
    layout->addWidget(unnamedRadio_);
    auto* const grid = new QGridLayout;
    auto* const valueLabel = new QLabel{ToQt("&Значение:"_cp)};
    valueLabel->setBuddy(edit_);
    auto* const typeLabel = new QLabel{ToQt("&Тип данных:"_cp)};
    typeLabel->setBuddy(types_);
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(types_, 0, 1, 1, 2);
    grid->addWidget(valueLabel, 1, 0);
    grid->addWidget(edit_, 1, 1);
    grid->addWidget(upDown_, 1, 2);
    // A row of its own: radio buttons of one parent exclude each other, and the base is no choice of name.
    auto* const baseBox = new QWidget;
    auto* const baseRow = new QHBoxLayout{baseBox};
    baseRow->setContentsMargins(0, 0, 0, 0);
    baseRow->addWidget(new QLabel{ToQt("Представление:"_cp)});
    for (QRadioButton* const button : bases_) baseRow->addWidget(button);
    baseRow->addStretch(1);
    grid->addWidget(baseBox, 2, 0, 1, 3);
    layout->addLayout(grid);
    resize(420, 460);
}

void TfmConstValueDlg::Open(const TIecNamedConstElement& element, TProgram* program, TCustomUnitContainer* unit,
                            bool viewOnly) {
    if (viewOnly) setWindowTitle(ToQt(std::string{"Имя и значение константы"_cp} + " (только просмотр)"_cp));
    program_ = program;
    unit_ = unit == program ? nullptr : unit;
    named_ = !element.ConstName().empty();
    constName_ = element.ConstName().substr(0, kMaxMemberNameLength);
    constClass_ = element.ConstClass();
    typeNo_ = element.TypeNo();
    value_ = element.Value();
    base_ = element.IntCalcBase();
    const QSignalBlocker quiet{tree_};
    tree_->clear();
    const TCustomUnitTemplate* const own = program_ != nullptr ? program_->Template() : nullptr;
    const TCustomUnitTemplate* const local = unit_ != nullptr ? unit_->Template() : nullptr;
    QTreeWidgetItem* const groups[] = {
        AddConstGroup(*tree_, SelectNode::EmbeddedConsts, &GetConstList(), true),
        AddConstGroup(*tree_, SelectNode::GlobalConsts, own != nullptr ? &own->Consts() : nullptr, true),
        AddConstGroup(*tree_, SelectNode::LocalConsts, local != nullptr ? &local->Consts() : nullptr, true)};
    const int groupOfClass = constClass_ == ccEmbedded ? 0
                             : constClass_ == ccGlobal ? 1
                             : constClass_ == ccLocal  ? 2
                                                       : -1;
    QTreeWidgetItem* found = nullptr;
    if (named_ && groupOfClass >= 0 && groups[groupOfClass] != nullptr) {
        for (int i = 0; i < groups[groupOfClass]->childCount() && found == nullptr; ++i) {
            if (EqualsNoCase(FromQt(groups[groupOfClass]->child(i)->text(0)), constName_)) {
                found = groups[groupOfClass]->child(i);
            }
        }
    }
    tree_->expandAll();
    if (found != nullptr) {
        tree_->setCurrentItem(found);
        tree_->scrollToItem(found);
        LoadSelected();
        tree_->setFocus();
    } else {
        tree_->setCurrentItem(nullptr);
        edit_->setFocus();
    }
    ShowValue();
    UpdateState();
}

bool TfmConstValueDlg::SelectedIsConst() const {
    return IsConstEntry(NodeCode(tree_->currentItem()));
}

void TfmConstValueDlg::LoadSelected() {
    const QTreeWidgetItem* const entry = tree_->currentItem();
    if (!IsConstEntry(NodeCode(entry))) return;
    const TConstList* list = nullptr;
    switch (NodeCode(entry)) {
        case SelectNode::EmbeddedConst: list = &GetConstList(); break;
        case SelectNode::GlobalConst:
            list = program_ != nullptr && program_->Template() != nullptr ? &program_->Template()->Consts() : nullptr;
            break;
        default:
            list = unit_ != nullptr && unit_->Template() != nullptr ? &unit_->Template()->Consts() : nullptr;
            break;
    }
    const TCustomConst* const constant = list != nullptr ? list->FindByName(FromQt(entry->text(0))) : nullptr;
    if (constant == nullptr) return;
    constName_ = constant->ConstName();
    constClass_ = constant->ConstClass();
    typeNo_ = constant->TypeNo();
    value_ = constant->InitValue().GetValue();
    base_ = constant->IntCalcBase();
}

void TfmConstValueDlg::ShowValue() {
    const QSignalBlocker quietTypes{types_};
    if (named_ && !SelectedIsConst()) {
        types_->setCurrentIndex(-1);
        edit_->clear();
        for (QRadioButton* const button : bases_) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
        return;
    }
    int index = types_->findData(typeNo_);
    if (index < 0) index = types_->findData(kLrealType);
    settingType_ = true;
    types_->setCurrentIndex(index);
    settingType_ = false;
    const bool integer = IsIntegerTypeNo(typeNo_);
    edit_->setText(ToQt(integer ? TypedValueToStrBase(typeNo_, value_, base_) : TypedValueToStr(typeNo_, value_)));
    for (int base = 0; base < 4; ++base) {
        bases_[base]->setAutoExclusive(false);
        bases_[base]->setChecked(integer && base == static_cast<int>(base_));
        bases_[base]->setAutoExclusive(true);
    }
}

void TfmConstValueDlg::UpdateState() {
    named_action_->setChecked(named_);
    unnamed_action_->setChecked(!named_);
    namedRadio_->setChecked(named_);
    unnamedRadio_->setChecked(!named_);
    tree_->setEnabled(named_);
    types_->setEnabled(!named_);
    edit_->setEnabled(!named_);
    upDown_->setEnabled(!named_);
    for (QRadioButton* const button : bases_) button->setEnabled(!named_ && IsIntegerTypeNo(typeNo_));
    ok_->setEnabled(CanConfirm());
    OkButton().setEnabled(CanConfirm());
    for (Action* const action : {find_, findAgain_, findBack_}) action->setEnabled(CanFind());
}

bool TfmConstValueDlg::CanFind() const {
    return named_ && tree_->currentItem() != nullptr && tree_->topLevelItemCount() > 0;
}

bool TfmConstValueDlg::FindText(std::string_view text, TFindOptions options) {
    QModelIndex at;
    if (!CanFind() || !TreeViewFindText(tree_, text, options, at)) return false;
    QTreeWidgetItem* const node = tree_->itemFromIndex(at);
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
    tree_->setFocus();
    return true;
}

bool TfmConstValueDlg::CanConfirm() const {
    return !named_ || SelectedIsConst();
}

void TfmConstValueDlg::SetNamed(bool named) {
    named_ = named;
    if (named_) {
        LoadSelected();
    } else if (typeNo_ == kNoType) {
        typeNo_ = kLrealType;
    }
    ShowValue();
    UpdateState();
}

bool TfmConstValueDlg::ReadValue(TCalcBase base, TIecValue& value, std::string& error) const {
    const std::string text{Trim(FromQt(edit_->text()))};
    try {
        if (IsIntegerTypeNo(typeNo_)) CheckBasePrefix(text, base);
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
    value = value_;
    return TryStrToTypedValue(text, typeNo_, value, error);
}

void TfmConstValueDlg::ChooseType(IecTypeNo typeNo) {
    if (named_ || typeNo == typeNo_) return;
    TIecValue value = value_;
    std::string error;
    if (!TryStrToTypedValue(Trim(FromQt(edit_->text())), typeNo_, value, error)) {
        settingType_ = true;
        types_->setCurrentIndex(types_->findData(typeNo_));
        settingType_ = false;
        ShowErrorMsg(error);
        return;
    }
    ConvertTypedValue(typeNo_, typeNo, value);
    typeNo_ = typeNo;
    value_ = value;
    ShowValue();
    UpdateState();
}

void TfmConstValueDlg::ChooseBase(TCalcBase base) {
    if (changingBase_) {
        base_ = base;
        return;
    }
    changingBase_ = true;
    TIecValue value{};
    std::string error;
    if (ReadValue(base_, value, error)) {
        value_ = value;
        base_ = base;
        ShowValue();
    } else {
        ShowErrorMsg(error);
        ShowValue();
        edit_->selectAll();
        edit_->setFocus();
    }
    changingBase_ = false;
}

void TfmConstValueDlg::Step(int direction) {
    if (named_) return;
    TIecValue value{};
    std::string error;
    if (ReadValue(base_, value, error)) value_ = value;
    switch (typeNo_) {
        case kBoolType: value_ = MakeBoolValue(!value_.Get<bool>()); break;
        case kDintType:
            value_ = MakeDintValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(value_.Get<std::int32_t>()) +
                                                             static_cast<std::uint32_t>(direction)));
            break;
        case kIntType:
            value_ = MakeIntValue(static_cast<std::int16_t>(static_cast<std::uint16_t>(value_.Get<std::int16_t>()) +
                                                            static_cast<std::uint16_t>(direction)));
            break;
        case kLrealType:
        case kDateTimeType: value_ = MakeLrealValue(value_.Get<double>() + direction); break;
        case kRealType: value_ = MakeRealValue(value_.Get<float>() + static_cast<float>(direction)); break;
        case kTimeType: value_ = MakeLrealValue(value_.Get<double>() + direction * kSecondMs); break;
        default: break;
    }
    ShowValue();
}

bool TfmConstValueDlg::Confirm() {
    if (named_) {
        if (!SelectedIsConst()) return false;
        LoadSelected();
        SetModalResult(TModalResult::mrOk);
        return true;
    }
    TIecValue value{};
    std::string error;
    if (!ReadValue(IsIntegerTypeNo(typeNo_) ? base_ : cbDec, value, error)) {
        ShowErrorMsg(error);
        edit_->selectAll();
        edit_->setFocus();
        return false;
    }
    value_ = value;
    SetModalResult(TModalResult::mrOk);
    return true;
}

void TfmConstValueDlg::Apply(TIecNamedConstElement& element) const {
    if (named_) {
        AssignNamedConstElementName(element, constName_, constClass_);
    } else {
        element.SetConstName({});
        element.SetTypeNo(typeNo_);
        element.SetTypedValue(value_);
    }
    element.SetIntCalcBase(base_);
}

bool TfmConstValueDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return TCustomBrowseDialog::eventFilter(watched, event);
}

bool EditNamedConstValueDlg(TIecNamedConstElement& element, TProgram* program, TCustomUnitContainer* unit,
                            bool viewOnly) {
    TfmConstValueDlg dialog;
    dialog.Open(element, program, unit, viewOnly);
    if (ShowModalForm(dialog) != TModalResult::mrOk) return false;
    if (!viewOnly) dialog.Apply(element);
    return true;
}

}  // namespace velmora
