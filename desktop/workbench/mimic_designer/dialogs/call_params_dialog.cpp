#include "desktop/workbench/mimic_designer/dialogs/call_params_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/grid/grid_edit.h"
#include "desktop/common/grid/grid_view.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/exception.h"
#include "platform/base/string_list.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr std::string_view kNoScheme = "(Нет)"_cp;

ISchemeServerModule* ServerOf(TDesignScheme* scheme) {
    return scheme != nullptr && scheme->TreeItem() != nullptr ? scheme->TreeItem()->ServerModule() : nullptr;
}

std::string SubjectName(TfmSchemeCallParamsDlg::TMode mode) {
    switch (mode) {
        case TfmSchemeCallParamsDlg::TMode::Goto: return ActionTypeToText(TActionType::atGotoScheme);
        case TfmSchemeCallParamsDlg::TMode::Popup: return ActionTypeToText(TActionType::atShowSchemePopup);
        case TfmSchemeCallParamsDlg::TMode::Modal: return ActionTypeToText(TActionType::atShowSchemeModal);
    }
    return {};
}

}  // namespace

TfmSchemeCallParamsDlg::TfmSchemeCallParamsDlg(TMode mode, QWidget* parent)
    : TExtendedDlgForm{parent},
      mode_{mode},
      grid_{New<TGridView>(nullptr)},
      host_{new ControlHost{*grid_}},
      lUsingScheme_{new QLabel{ToQt("Вызываемая мнемосхема: "_cp)}},
      cbUsingScheme_{new QComboBox},
      cbDisableOwner_{new QCheckBox{ToQt("Делать элемент недоступным, если действие не работает"_cp)}},
      cbStopExec_{new QCheckBox{ToQt("Останавливать исполнение следующих действий при ошибке"_cp)}},
      rbCaptionSchemeName_{new QRadioButton{ToQt("Имя мнемосхемы"_cp)}},
      rbCaptionCustom_{new QRadioButton{ToQt("Особый заголовок:"_cp)}},
      edCaption_{new TExEdit},
      btOk_{new QPushButton{"OK"}},
      btCancel_{new QPushButton{ToQt("Отмена"_cp)}} {
    setWindowTitle(ToQt(SubjectName(mode)));
    resize(955, 573);
    BuildGrid();
    btCancel_->setAutoDefault(false);
    ConnectOkCancel(*this, *btOk_, *btCancel_, [this] { OkClick(); });
    auto* const captions = new QButtonGroup{this};
    captions->addButton(rbCaptionSchemeName_);
    captions->addButton(rbCaptionCustom_);
    connect(rbCaptionCustom_, &QRadioButton::clicked, this, [this] { edCaption_->setEnabled(true); });
    connect(rbCaptionSchemeName_, &QRadioButton::clicked, this, [this] { edCaption_->setEnabled(false); });
    host_->installEventFilter(this);

    auto* const scheme = new QGroupBox{ToQt(" Мнемосхема "_cp)};
    auto* const schemeRow = new QHBoxLayout{scheme};
    schemeRow->addWidget(lUsingScheme_);
    schemeRow->addWidget(cbUsingScheme_, 1);
    auto* const params = new QGroupBox{ToQt(" Параметры вызова "_cp)};
    (new QVBoxLayout{params})->addWidget(host_);
    auto* const additional = new QGroupBox{ToQt(" Дополнительно "_cp)};
    auto* const additionalBox = new QVBoxLayout{additional};
    additionalBox->addWidget(cbDisableOwner_);
    additionalBox->addWidget(cbStopExec_);
    auto* const caption = new QGroupBox{ToQt(" Заголовок окна "_cp)};
    auto* const captionRows = new QGridLayout{caption};
    captionRows->addWidget(rbCaptionSchemeName_, 0, 0, 1, 2);
    captionRows->addWidget(rbCaptionCustom_, 1, 0);
    captionRows->addWidget(edCaption_, 1, 1);
    captionRows->setColumnStretch(1, 1);
    auto* const lower = new QHBoxLayout;
    lower->addWidget(additional, 1);
    lower->addWidget(caption, 1);
    auto* const layout = new QVBoxLayout{this};
    layout->addWidget(scheme);
    layout->addWidget(params, 1);
    layout->addLayout(lower);
    layout->addLayout(RightButtonRow({btOk_, btCancel_}));
}

TfmSchemeCallParamsDlg::~TfmSchemeCallParamsDlg() {
    host_->SetControl(nullptr);
    grid_->Free();
}

void TfmSchemeCallParamsDlg::BuildGrid() {
    TGridView& grid = *grid_;
    grid.SetName("gvParams");
    grid.Header().SetFullSynchronizing(true);
    grid.SetCheckBoxes(true);
    grid.SetAllowEdit(true);
    grid.SetEnabled(false);
    const std::pair<std::string_view, int> columns[] = {
        {"Использовать"_cp, 45},   {"Входная переменная"_cp, 95}, {"Описание"_cp, 160},
        {"Тип переменной"_cp, 70}, {"Тип ссылки"_cp, 80},         {"Точка"_cp, 110},
        {"Переменная"_cp, 110},    {"Значение"_cp, 100},          {"Тип данных"_cp, 90}};
    for (const auto& [caption, width] : columns) {
        TCustomGridColumn& added = grid.Columns().Add();
        added.SetCaption(std::string{caption});
        added.SetWidth(width);
    }
    grid.Column(cpUse).SetCheckKind(TGridCheckKind::gcCheckBox);
    grid.Column(cpUse).SetCheckAlignment(TAlignment::taCenter);
    const auto param = [this](int row) -> TShowSchemeParameter* {
        return row >= 0 && row < working_.Count() ? &working_[row] : nullptr;
    };
    grid.OnGetCellText = [this, param](TObject&, TGridCell cell, std::string& text) {
        const TShowSchemeParameter* const item = param(cell.Row);
        text = item != nullptr && cell.Col != cpUse ? CallParamCellText(Context(), *item, cell.Col) : std::string{};
    };
    grid.OnGetCellReadOnly = [this, param](TObject&, TGridCell cell, bool& readOnly) {
        const TShowSchemeParameter* const item = param(cell.Row);
        readOnly = item == nullptr || cell.Col == cpUse || !CallParamCellEditable(Context(), *item, cell.Col);
    };
    grid.OnGetCellColors = [this, param](TObject&, TGridCell cell, TCanvas& canvas) {
        const TShowSchemeParameter* const item = param(cell.Row);
        if (item == nullptr || cell.Col == cpUse) return;
        const bool grey = cell.Col == cpLinkKind ? item->LinkType() != TSchemeVarDataType::vdtLink
                                                 : !CallParamCellEditable(Context(), *item, cell.Col);
        if (grey) canvas.font.color = clGrayText;
    };
    grid.OnGetCheckState = [param](TObject&, TGridCell cell, TCheckBoxState& state) {
        const TShowSchemeParameter* const item = param(cell.Row);
        if (cell.Col == cpUse && item != nullptr)
            state = item->Ignored() ? TCheckBoxState::cbUnchecked : TCheckBoxState::cbChecked;
    };
    grid.OnCheckClick = [this, param](TObject&, TGridCell cell) {
        TShowSchemeParameter* const item = param(cell.Row);
        if (cell.Col != cpUse || item == nullptr) return;
        item->SetIgnored(!item->Ignored());
        grid_->InvalidateCell(cell);
    };
    grid.OnGetEditStyle = [this, param](TObject&, TGridCell cell, TGridEditStyle& style) {
        const TShowSchemeParameter* const item = param(cell.Row);
        style = TGridEditStyle::geSimple;
        if (cell.Col == cpLinkKind || cell.Col == cpVar) style = TGridEditStyle::gePickList;
        if (cell.Col == cpPoint) style = TGridEditStyle::geEllipsis;
        if (cell.Col == cpValue && item != nullptr && item->ValueType() == TBasicType::Bool)
            style = TGridEditStyle::gePickList;
    };
    grid.OnGetEditList = [this](TObject&, TGridCell cell, TStringList& items) {
        items.Clear();
        if (cell.Col == cpLinkKind) {
            items.Add("Точка"_cp);
            items.Add("Переменная"_cp);
        } else if (cell.Col == cpVar) {
            for (const std::string& name : CallParamVarNames(Context())) items.Add(name);
        } else if (cell.Col == cpValue) {
            items.Add("FALSE");
            items.Add("TRUE");
        }
    };
    grid.OnSetEditText = [this](TObject&, TGridCell cell, std::string& text) { CommitCell(cell.Col, cell.Row, text); };
    grid.OnEditCloseUpEx = [this](TObject&, TGridCell cell, const TStringList&, int index, std::string& text,
                                  bool& accept) {
        if (accept && index >= 0) CommitCell(cell.Col, cell.Row, text);
    };
    grid.OnEditButtonPress = [this](TObject&, TGridCell cell) {
        if (cell.Col == cpPoint) ChoosePoint(cell.Row);
    };
}

bool TfmSchemeCallParamsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Esc in a cell editor cancels that edit; otherwise it answers Cancel, as everywhere in the dialog.
    if (watched == host_ && event->type() == QEvent::KeyPress && !grid_->Editing()) {
        auto* const key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            SetModalResult(TModalResult::mrCancel);
            return true;
        }
    }
    return TExtendedDlgForm::eventFilter(watched, event);
}

TCallParamsContext TfmSchemeCallParamsDlg::Context() const {
    return {parent_, called_, ServerOf(parent_)};
}

void TfmSchemeCallParamsDlg::InitCommon(TComponent* owner, TVelSchemeExecItem& item) {
    if (!FindDesignSchemeOf(owner, parent_) || parent_ == nullptr) {
        throw Exception{"Не удается получить родительскую мнемосхему для списка параметров вызова мнемосхемы"_cp};
    }
    const QSignalBlocker quiet{cbUsingScheme_};
    cbUsingScheme_->clear();
    cbUsingScheme_->addItem(ToQt(kNoScheme), 0);
    std::vector<TSchemeListEntry> schemes;
    if (ISchemeServerModule* const server = ServerOf(parent_)) server->GetSchemeList(schemes);
    for (const TSchemeListEntry& entry : schemes) cbUsingScheme_->addItem(ToQt(entry.name), entry.id);
    Owned<TDesignScheme> owned;
    TCustomScheme* const scheme = FindCalledScheme(item.SrcSchemeId(), owned);
    SetCalledScheme(scheme, std::move(owned));
    cbDisableOwner_->setChecked(item.DisableOwnerOnConfigError());
    cbStopExec_->setChecked(item.StopOnError());
}

void TfmSchemeCallParamsDlg::InitGotoScheme(TComponent* owner, TVelGotoSchemeExecItem& item) {
    InitCommon(owner, item);
    for (QWidget* const control : std::initializer_list<QWidget*>{rbCaptionSchemeName_, rbCaptionCustom_, edCaption_})
        control->setEnabled(false);
    rbCaptionSchemeName_->group()->setExclusive(false);
    rbCaptionSchemeName_->setChecked(false);
    rbCaptionCustom_->setChecked(false);
    edCaption_->SetText({});
    working_.Clear();
    SelectCalledScheme();
    lUsingScheme_->setText(ToQt("Перейти на мнемосхему:"_cp));
}

void TfmSchemeCallParamsDlg::InitShowScheme(TComponent* owner, TVelShowSchemeExecItem& item) {
    InitCommon(owner, item);
    rbCaptionSchemeName_->setChecked(!item.CustomCaption());
    rbCaptionCustom_->setChecked(item.CustomCaption());
    edCaption_->setEnabled(item.CustomCaption());
    edCaption_->SetText(item.SchemeCaption());
    base_.Assign(item.ShowParams());
    MergeCallParams(base_, called_, working_);
    RefreshCallParamLinks(working_, called_);
    SelectCalledScheme();
    BindGrid();
    lUsingScheme_->setText(ToQt("Показать мнемосхему:"_cp));
}

TCustomScheme* TfmSchemeCallParamsDlg::FindCalledScheme(std::int32_t schemeId, Owned<TDesignScheme>& owned) {
    owned = {};
    if (schemeId <= 0 || parent_ == nullptr || parent_->TreeItem() == nullptr) return nullptr;
    TSchemeEditors* registry = nullptr;
    if (!FindSchemeEditors(parent_->TreeItem()->ProjectGuid(), registry)) return nullptr;
    TDesignScheme* open = nullptr;
    if (registry->FindOpenScheme(schemeId, open)) return open;
    owned = parent_->TreeItem()->LoadStoredScheme(schemeId);
    return owned.Get();
}

void TfmSchemeCallParamsDlg::SetCalledScheme(TCustomScheme* scheme, Owned<TDesignScheme> owned) {
    // A scheme read for the dialog goes when another is chosen.
    called_ = scheme;
    ownedCalled_ = std::move(owned);
}

void TfmSchemeCallParamsDlg::SelectCalledScheme() {
    int index = 0;
    if (called_ != nullptr) {
        for (int i = 1; i < cbUsingScheme_->count(); ++i) {
            if (EqualsNoCase(FromQt(cbUsingScheme_->itemText(i)), called_->UnitName())) {
                index = i;
                break;
            }
        }
    }
    {
        const QSignalBlocker quiet{cbUsingScheme_};
        cbUsingScheme_->setCurrentIndex(index);
    }
    // Tied only now, so that opening fires no change.
    if (changeTied_) return;
    changeTied_ = true;
    connect(cbUsingScheme_, &QComboBox::currentIndexChanged, this, [this] { cbUsingSchemeChange(); });
}

std::int32_t TfmSchemeCallParamsDlg::SelectedSchemeId() const {
    return cbUsingScheme_->currentIndex() < 0 ? 0 : cbUsingScheme_->currentData().toInt();
}

void TfmSchemeCallParamsDlg::cbUsingSchemeChange() {
    const std::int32_t previous = called_ != nullptr ? called_->UnitId() : 0;
    TCustomScheme* scheme = nullptr;
    Owned<TDesignScheme> owned;
    try {
        scheme = FindCalledScheme(SelectedSchemeId(), owned);
    } catch (const Exception& error) {
        ShowErrorMsg(error.Message());
        scheme = nullptr;
        owned = {};
    }
    if (mode_ == TMode::Goto) {
        SetCalledScheme(scheme, std::move(owned));
        return;
    }
    const std::int32_t now = scheme != nullptr ? scheme->UnitId() : 0;
    if (now == previous && (scheme != nullptr) == (called_ != nullptr)) {
        // The same scheme again: keep the one shown, and what was typed for it.
        return;
    }
    if (grid_->Editing()) grid_->SetEditing(false);
    SetCalledScheme(scheme, std::move(owned));
    MergeCallParams(base_, called_, working_);
    RefreshCallParamLinks(working_, called_);
    BindGrid();
}

void TfmSchemeCallParamsDlg::BindGrid() {
    grid_->SetEnabled(true);
    grid_->Fixed().SetCount(0);
    grid_->Rows().SetCount(working_.Count());
    grid_->Invalidate();
}

void TfmSchemeCallParamsDlg::CommitCell(int col, int row, const std::string& text) {
    if (row < 0 || row >= working_.Count()) return;
    try {
        CommitCallParamCell(Context(), working_[row], col, text);
    } catch (const EConvertError& error) {
        // The parameter keeps its value and the cell stays in edit.
        ShowErrorMsg(error.Message(), true);
        throw EAbort{};
    }
    grid_->Invalidate();
}

void TfmSchemeCallParamsDlg::ChoosePoint(int row) {
    if (row < 0 || row >= working_.Count() || parent_ == nullptr || parent_->TreeItem() == nullptr) return;
    ISchemeTreeItem& item = *parent_->TreeItem();
    std::int32_t pointId = working_[row].PointId();
    if (!BrowsePoint(item.ServerName(), item.ProjectGuid(), item.ProjectName(), pointId)) return;
    std::string name;
    if (ISchemeServerModule* const server = item.ServerModule()) server->GetPointName(pointId, name);
    if (name.empty()) name = std::to_string(pointId);
    if (TCustomGridEdit* const edit = grid_->Edit(); edit != nullptr && grid_->Editing()) edit->SetText(name);
    CommitCell(cpPoint, row, name);
}

void TfmSchemeCallParamsDlg::OkClick() {
    // Enter can reach OK while a cell is still in edit: its text is committed first, as leaving the cell does.
    if (grid_->Editing()) {
        try {
            grid_->SetEditing(false);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& error) {
            ShowErrorMsg(error.Message(), true);
            return;
        }
    }
    const bool show = mode_ != TMode::Goto;
    TCallParamsCheck check;
    if (!CheckCallParams(Context(), show, SelectedSchemeId() > 0, working_, check)) {
        ShowErrorMsg(check.error, false);
        if (check.errorRow < 0) {
            cbUsingScheme_->setFocus(Qt::OtherFocusReason);
        } else {
            grid_->SetCursorCell(TGridCell{cpDataType, check.errorRow});
            host_->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (!check.warnings.empty() &&
        !ConfirmWarningMsg(CallParamsQuestion(show, called_, FromQt(cbUsingScheme_->currentText()), "Действие "_cp,
                                              SubjectName(mode_), check.warnings))) {
        return;
    }
    SetModalResult(TModalResult::mrOk);
}

void TfmSchemeCallParamsDlg::ApplyGotoScheme(TVelSchemeExecItem& item) {
    item.SetDisableOwnerOnConfigError(cbDisableOwner_->isChecked());
    item.SetStopOnError(cbStopExec_->isChecked());
    item.SetSrcSchemeId(SelectedSchemeId());
}

void TfmSchemeCallParamsDlg::ApplyShowScheme(TVelShowSchemeExecItem& item) {
    ApplyGotoScheme(item);
    item.ShowParams().Clear();
    item.SetShowParams(working_);
    item.SetCustomCaption(rbCaptionCustom_->isChecked());
    item.SetSchemeCaption(edCaption_->Text());
}

bool ExecuteGotoSchemeDlg(TComponent* owner, TVelGotoSchemeExecItem& item) {
    TfmSchemeCallParamsDlg dialog{TfmSchemeCallParamsDlg::TMode::Goto};
    dialog.InitGotoScheme(owner, item);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.ApplyGotoScheme(item);
    return true;
}

namespace {

bool RunShowScheme(TfmSchemeCallParamsDlg::TMode mode, TComponent* owner, TVelShowSchemeExecItem& item) {
    TfmSchemeCallParamsDlg dialog{mode};
    dialog.InitShowScheme(owner, item);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.ApplyShowScheme(item);
    return true;
}

}  // namespace

bool ExecuteShowSchemePopupDlg(TComponent* owner, TVelShowSchemePopupExecItem& item) {
    return RunShowScheme(TfmSchemeCallParamsDlg::TMode::Popup, owner, item);
}

bool ExecuteShowSchemeModalDlg(TComponent* owner, TVelShowSchemeModalExecItem& item) {
    return RunShowScheme(TfmSchemeCallParamsDlg::TMode::Modal, owner, item);
}

}  // namespace velmora
