#include "desktop/workbench/mimic_designer/dialogs/scheme_trend_channels.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/values/basic_value.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

TSchemeVar* SchemeVar(TDesignScheme* scheme, std::string_view name) {
    return scheme == nullptr || Trim(name).empty() ? nullptr : scheme->FindVar(Trim(name));
}

// The variables a channel can read: input ones first, then local ones, without constants.
template <class Visit>
void ForChannelVars(TDesignScheme& scheme, Visit visit) {
    for (TSchemeVarList* const list :
         std::initializer_list<TSchemeVarList*>{&scheme.GetInVars(), &scheme.GetLocalVars()}) {
        for (int i = 0; i < list->Count(); ++i) {
            TSchemeVar& var = list->GetVar(i);
            if (var.VarDataType() != TSchemeVarDataType::vdtConst) visit(var);
        }
    }
}

std::string VarItemText(const TSchemeVar& var) {
    return Format("%s, \"%s\"", var.VarName(), var.Descript());
}

// The name part of a variable item: the text before the first ",".
std::string NamePart(std::string_view text) {
    return std::string{Trim(text.substr(0, text.find(',')))};
}

}  // namespace

std::string CheckTrendVarChannel(TDesignScheme* scheme, const TrendChannelRecord& record, int number) {
    if (record.Kind != TTrendValueKind::tsVar) return {};
    if (Trim(record.VarName).empty()) return Format("Не задана переменная канала тренда %d"_cp, number);
    if (SchemeVar(scheme, record.VarName) == nullptr)
        return Format("Не найдена переменная %s канала тренда %d"_cp, record.VarName, number);
    return {};
}

std::string TrendVarChannelText(TDesignScheme* scheme, std::string_view varName) {
    if (const TSchemeVar* const var = SchemeVar(scheme, varName)) return VarItemText(*var);
    return Format("%s, \"%s\"", "Ошибка"_cp, "Канал не связан с переменной"_cp);
}

TSelectVarDialog::TSelectVarDialog(QWidget* parent) : TCustomBrowseDialog2{parent}, varList_{new QTreeWidget} {
    setWindowTitle(ToQt("Выбор переменной"_cp));
    SetTitle("Выберите переменную из списка или введите ее имя в поле ввода ниже."_cp);
    varList_->setRootIsDecorated(false);
    varList_->setHeaderLabels({ToQt("Переменная"_cp), ToQt("Описание"_cp)});
    varList_->setColumnWidth(0, 120);
    varList_->setColumnWidth(1, 220);
    auto* const layout = new QVBoxLayout{&Panel()};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(varList_);
    for (QLabel* const label : findChildren<QLabel*>()) {
        if (label->buddy() == &FolderEdit()) label->setText(ToQt("&Переменная:"_cp));
    }
    const auto copy = [this] {
        QTreeWidgetItem* const row = varList_->currentItem();
        FolderEdit().setText(row != nullptr ? row->text(0) : QString{});
    };
    connect(varList_, &QTreeWidget::itemClicked, this, copy);
    connect(varList_, &QTreeWidget::currentItemChanged, this, copy);
    connect(varList_, &QTreeWidget::itemDoubleClicked, this, [this, copy] {
        copy();
        OkButton().click();
    });
    // A name may be typed: the keys start in its field, not on a button where typing went nowhere.
    FolderEdit().setFocus();
}

void TSelectVarDialog::Load(TDesignScheme& scheme) {
    varList_->clear();
    ForChannelVars(scheme, [&](TSchemeVar& var) {
        auto* const row = new QTreeWidgetItem{varList_};
        row->setText(0, ToQt(var.VarName()));
        row->setText(1, ToQt(var.Descript()));
    });
}

std::string TSelectVarDialog::VarName() const {
    return FromQt(const_cast<TSelectVarDialog*>(this)->FolderEdit().text());
}

TfmTrendChannelsDlg::TfmTrendChannelsDlg(QWidget* parent)
    : TfmCommonTrendDlg{parent}, checkPoint_{new TCheckImage}, checkVar_{new TCheckImage} {
    setWindowTitle(ToQt("Каналы тренда"_cp));
    for (TCheckImage* mark : {checkPoint_, checkVar_}) {
        mark->AutoSize = true;
        mark->SetImages(
            {style()->standardIcon(QStyle::SP_DialogApplyButton), style()->standardIcon(QStyle::SP_MessageBoxWarning)},
            0, 1, -1);
    }
    SourceLayout().addWidget(checkPoint_, 0, 3);
    SourceLayout().addWidget(checkVar_, 1, 3);
    VarCombo().setEditable(true);
    VarCombo().setInsertPolicy(QComboBox::NoInsert);
    VarCombo().installEventFilter(this);
    connect(VarCombo().lineEdit(), &QLineEdit::textEdited, this, [this] { VarTyped(); });
    connect(&VarCombo(), &QComboBox::activated, this, [this] {
        VarTyped();
        VarLeft();
    });
}

ISchemeServerModule* TfmTrendChannelsDlg::Server() const {
    return scheme_ != nullptr && scheme_->TreeItem() != nullptr ? scheme_->TreeItem()->ServerModule() : nullptr;
}

TSchemeVar* TfmTrendChannelsDlg::FindVar(std::string_view name) const {
    return SchemeVar(scheme_, name);
}

void TfmTrendChannelsDlg::Load(TComponent& element, std::vector<TrendChannelRecord>& records, int select) {
    if (!FindDesignSchemeOf(&element, scheme_)) scheme_ = nullptr;
    if (scheme_ != nullptr) {
        LoadValueFormats();
        const QSignalBlocker quiet{VarCombo()};
        VarCombo().clear();
        ForChannelVars(*scheme_, [&](TSchemeVar& var) { VarCombo().addItem(ToQt(VarItemText(var))); });
    }
    for (TrendChannelRecord& record : records) GetChannelParams(record);
    SetChannels(0, records);
    records.clear();
    const int count = static_cast<int>(Channels().size());
    if (count > 0) Select(select >= 0 && select < count ? select : 0);
    UpdateControls();
}

// The formats of every value type that the scheme knows, from the project, in place of what the lists held.
void TfmTrendChannelsDlg::LoadValueFormats() {
    ISchemeServerModule* const server = Server();
    if (server == nullptr) return;
    for (int type = 0; type <= kLastValueType; ++type) {
        std::vector<std::string> formats;
        if (!IsBasicTypeSupported(type) || !server->GetValueFormats(type, formats)) continue;
        TTypeFormatItem& item = FormatItems()[FormatItems().Add(static_cast<std::int16_t>(type))];
        item.Formats.Clear();
        for (const std::string& format : formats) item.Formats.Add(format);
    }
}

bool TfmTrendChannelsDlg::GetChannelParams(TrendChannelRecord& record) {
    bool found = false;
    TSchemePointInfo point;
    ISchemeServerModule* const server = record.PointId > 0 ? Server() : nullptr;
    if (server != nullptr && server->GetPointInfo(record.PointId, point)) {
        record.PointName = std::move(point.name);
        record.Description = std::move(point.description);
        record.Units = std::move(point.units);
        // A format of the channel's own stays: the point's is the one of a channel that has none.
        if (record.ValueFormat.empty()) record.ValueFormat = std::move(point.format);
        record.DataType = point.dataType;
        record.EuMin = point.euMin;
        record.EuMax = point.euMax;
        record.LLLimit = point.llLimit;
        record.LLimit = point.lLimit;
        record.HLimit = point.hLimit;
        record.HHLimit = point.hhLimit;
        record.Kind = TTrendValueKind::tsPoint;
        found = true;
    }
    if (!record.VarName.empty()) {
        if (const TSchemeVar* const var = FindVar(record.VarName)) {
            record.Description = var->Descript();
            record.EuMin = 0;
            record.EuMax = 100.0;
            return true;
        }
    }
    return found;
}

std::string TfmTrendChannelsDlg::GetChannelText(const TrendChannelRecord& record) const {
    if (record.Kind == TTrendValueKind::tsVar) return TrendVarChannelText(scheme_, record.VarName);
    return TfmCommonTrendDlg::GetChannelText(record);
}

void TfmTrendChannelsDlg::UpdateControls() {
    TfmCommonTrendDlg::UpdateControls();
    PointCommandButton().hide();
}

void TfmTrendChannelsDlg::ClearSourceMarks() {
    const TrendChannelRecord* const record = CurrentRecord();
    checkPoint_->setVisible(record != nullptr && record->Kind == TTrendValueKind::tsPoint);
    checkVar_->setVisible(record != nullptr && record->Kind == TTrendValueKind::tsVar);
    if (record == nullptr) return;
    const auto mark = [](TCheckImage& image, bool ok) {
        image.SetState(ok ? TCheckImageState::cisOk : TCheckImageState::cisWarning);
    };
    if (record->Kind == TTrendValueKind::tsVar) {
        mark(*checkVar_, FindVar(record->VarName) != nullptr);
    } else {
        mark(*checkPoint_, !Trim(record->PointName).empty() && record->PointId != 0);
    }
}

std::string TfmTrendChannelsDlg::GetPointDescription(std::int32_t pointId) {
    std::string description;
    if (ISchemeServerModule* const server = Server(); server != nullptr && pointId > 0)
        server->GetPointDescription(pointId, description);
    return description;
}

std::string TfmTrendChannelsDlg::GetPointName(std::int32_t pointId) {
    std::string name;
    if (ISchemeServerModule* const server = Server(); server != nullptr && pointId > 0)
        server->GetPointName(pointId, name);
    return name;
}

bool TfmTrendChannelsDlg::FindPointId(std::string_view name, std::int32_t& pointId) {
    pointId = 0;
    ISchemeServerModule* const server = Server();
    return server != nullptr && !Trim(name).empty() && server->FindPointId(Trim(name), pointId) && pointId != 0;
}

std::string TfmTrendChannelsDlg::GetVarCaption(std::string_view varName) const {
    for (int i = 0; i < VarCombo().count(); ++i) {
        const std::string item = FromQt(VarCombo().itemText(i));
        if (NamePart(item) == varName) return item;
    }
    return std::string{varName};
}

bool TfmTrendChannelsDlg::SelectPoint(std::int32_t& pointId) {
    if (Server() == nullptr) return false;
    ISchemeTreeItem& item = *scheme_->TreeItem();
    return BrowsePoint(item.ServerName(), item.ProjectGuid(), item.ProjectName(), pointId);
}

bool TfmTrendChannelsDlg::Validate() {
    if (TfmCommonTrendDlg::Validate()) return true;
    for (int i = 0; i < static_cast<int>(Channels().size()); ++i) {
        const std::string error = CheckTrendVarChannel(scheme_, Channels()[static_cast<std::size_t>(i)], i + 1);
        if (error.empty()) continue;
        ShowErrorMsg(error);
        Select(i);
        BringIntoView(VarCombo());
        VarCombo().setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void TfmTrendChannelsDlg::AddVariable() {
    if (static_cast<int>(Channels().size()) >= kMaxChannels || scheme_ == nullptr) return;
    TSelectVarDialog chooser{this};
    chooser.Load(*scheme_);
    if (chooser.ShowModal() != TModalResult::mrOk) return;
    AddVariableChannel(chooser.VarName());
}

void TfmTrendChannelsDlg::AddVariableChannel(std::string_view name) {
    if (static_cast<int>(Channels().size()) >= kMaxChannels) return;
    try {
        const TSchemeVar* const var = FindVar(name);
        if (var == nullptr) throw Exception{Format("Переменная \"%s\" не найдена!"_cp, Trim(name))};
        for (const TrendChannelRecord& channel : Channels()) {
            if (channel.Kind == TTrendValueKind::tsVar && EqualsNoCase(channel.VarName, var->VarName())) return;
        }
        TrendChannelRecord record = kDefaultChannelRecord;
        record.Kind = TTrendValueKind::tsVar;
        record.VarName = var->VarName();
        if (!GetChannelParams(record))
            throw Exception{"Не удалось получить параметры канала для добавления в тренд."_cp};
        record.Color = NextFreeColor();
        record.UserMin = record.EuMin;
        record.UserMax = record.EuMax;
        AppendChannel(std::move(record));
        ChannelList().setFocus(Qt::OtherFocusReason);
        UpdateControls();
    } catch (const std::exception& error) {
        // The message ends as the error does: its own "!" took a full stop after it.
        ShowErrorMsg(Format("Не удается добавить канал тренда из-за следующей ошибки:\r\n%s"_cp, error.what()), false);
    }
}

void TfmTrendChannelsDlg::VarTyped() {
    TrendChannelRecord* const record = CurrentRecord();
    if (record == nullptr || record->Kind != TTrendValueKind::tsVar) return;
    record->VarName = NamePart(FromQt(VarCombo().currentText()));
    const TSchemeVar* const var = FindVar(record->VarName);
    record->Description = var != nullptr ? var->Descript() : std::string{};
    RefreshChannelText(Selected());
    SetChannelsModified();
    ClearSourceMarks();
}

void TfmTrendChannelsDlg::VarLeft() {
    TrendChannelRecord* const record = CurrentRecord();
    if (record == nullptr || record->Kind != TTrendValueKind::tsVar) return;
    record->VarName = NamePart(FromQt(VarCombo().currentText()));
    const QSignalBlocker quiet{VarCombo()};
    VarCombo().setEditText(ToQt(GetVarCaption(record->VarName)));
    RefreshChannelText(Selected());
    ClearSourceMarks();
}

bool TfmTrendChannelsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &VarCombo()) {
        if (event->type() == QEvent::FocusIn) {
            // The name alone, so that it can be typed.
            const TrendChannelRecord* const record = CurrentRecord();
            if (record != nullptr && record->Kind == TTrendValueKind::tsVar)
                VarCombo().setEditText(ToQt(NamePart(FromQt(VarCombo().currentText()))));
        } else if (event->type() == QEvent::FocusOut) {
            VarLeft();
        }
    }
    return TfmCommonTrendDlg::eventFilter(watched, event);
}

bool ShowTrendChannelsDialog(TComponent& element, std::vector<TrendChannelRecord>& records, int select,
                             TfmCommonTrendDlg::ApplyHandler onApply) {
    TfmTrendChannelsDlg dialog;
    dialog.OnApply = std::move(onApply);
    dialog.Load(element, records, select);
    if (dialog.ShowModal() != TModalResult::mrOk) return false;
    dialog.TakeChannels(records);
    return true;
}

bool EditTrendViewChannels(TCustomTrendView& trend, int select) {
    std::vector<TrendChannelRecord> records = trend.Channels().GetSettings();
    if (!ShowTrendChannelsDialog(trend, records, select)) return false;
    TTrendViewChannels& channels = trend.Channels();
    channels.BeginUpdate();
    try {
        if (channels.ChannelCount() != static_cast<int>(records.size()))
            channels.SetChannelCount(static_cast<int>(records.size()));
        channels.SetSettings(records);
    } catch (...) {
        channels.EndUpdate();
        throw;
    }
    channels.EndUpdate();
    return true;
}

}  // namespace velmora
