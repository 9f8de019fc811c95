#include "desktop/trends/dialogs/trend_channels_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "desktop/common/forms/control_message_box.h"
#include "desktop/common/forms/dialog_layout.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/mimic/values/basic_value.h"
#include "desktop/trends/views/trend_settings.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kListedColors = 20;
constexpr int kWidths[] = {1, 3, 5, 7, 9};
constexpr int kSizes[] = {3, 5, 7, 9, 11};
constexpr int kMarkerTypes = 7;
constexpr QSize kClientSize{538, 479};
constexpr double kRangeTolerance = 1e-6;
constexpr std::size_t kMaxFormatLength = 255;
constexpr QSize kSampleSize{60, 16};
constexpr int kTypeSampleMarkerSize = 5;

QIcon Swatch(TColor color) {
    QPixmap picture{12, 12};
    picture.fill(ToQt(color));
    QPainter painter{&picture};
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 11, 11);
    return QIcon{picture};
}

// A list entry's picture: a line of a width, or a line with two markers.
QIcon SampleIcon(const std::function<void(TCanvas&, const TRect&)>& draw) {
    TBitmap picture{kSampleSize.width(), kSampleSize.height(), clWhite};
    TBitmapCanvas canvas{picture};
    draw(canvas, picture.Rect());
    return QIcon{QPixmap::fromImage(ToQt(picture))};
}

template <std::size_t N>
int IndexIn(const int (&values)[N], int value) {
    const auto found = std::ranges::find(values, value);
    return found == std::end(values) ? static_cast<int>(N) : static_cast<int>(found - std::begin(values));
}

}  // namespace

// --- format items ---

int TTypeFormatItems::Add(std::int16_t dataType) {
    const int index = IndexOf(dataType);
    if (index >= 0) return index;
    items_.push_back(std::make_unique<TTypeFormatItem>());
    items_.back()->DataType = dataType;
    return Count() - 1;
}

TTypeFormatItem* TTypeFormatItems::Find(std::int16_t dataType) {
    const int index = IndexOf(dataType);
    return index < 0 ? nullptr : items_[static_cast<std::size_t>(index)].get();
}

int TTypeFormatItems::IndexOf(std::int16_t dataType) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<std::size_t>(i)]->DataType == dataType) return i;
    }
    return -1;
}

// --- dialog ---

TfmCommonTrendDlg::TfmCommonTrendDlg(QWidget* parent) : TExtendedForm{parent} {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    setWindowTitle(ToQt("Каналы тренда"_cp));
    BuildForm();
    resize(kClientSize);
    UpdateControls();
}

TfmCommonTrendDlg::~TfmCommonTrendDlg() = default;

void TfmCommonTrendDlg::BuildForm() {
    auto* const layout = new QGridLayout{this};
    layout->addWidget(new QLabel{ToQt("Список каналов:"_cp)}, 0, 0);
    list_ = new QListWidget;
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(list_, 1, 0, 6, 1);

    const auto button = [&](std::string_view text, int row, auto action) {
        auto* const made = new QPushButton{ToQt(text)};
        connect(made, &QPushButton::clicked, this, action);
        layout->addWidget(made, row, 1);
        return made;
    };
    add_ = button("Добавить"_cp, 1, [this] { AddPoint(); });
    auto* const addMenu = new QMenu{add_};
    addMenu->addAction(ToQt("Добавить Точку"_cp), this, [this] { AddPoint(); });
    addMenu->addAction(ToQt("Добавить Переменную"_cp), this, [this] { AddVariable(); });
    add_->setMenu(addMenu);
    delete_ = button("Удалить"_cp, 2, [this] { DeleteChannel(); });
    point_ = button("Точка..."_cp, 3, [this] { ChangePoint(); });
    up_ = button("Вверх"_cp, 4, [this] { MoveChannel(Selected(), Selected() - 1); });
    down_ = button("Вниз"_cp, 5, [this] { MoveChannel(Selected(), Selected() + 1); });
    const auto listAction = [&](std::string_view text, auto action) {
        auto* const made = new QAction{ToQt(text), list_};
        connect(made, &QAction::triggered, this, action);
        list_->addAction(made);
    };
    listAction("Добавить Точку"_cp, [this] { AddPoint(); });
    listAction("Добавить Переменную"_cp, [this] { AddVariable(); });
    listAction("Удалить"_cp, [this] { DeleteChannel(); });
    const auto separator = [&] {
        auto* const made = new QAction{list_};
        made->setSeparator(true);
        list_->addAction(made);
    };
    listAction("Удалить все"_cp, [this] { DeleteAll(); });
    separator();
    listAction("Вверх"_cp, [this] { MoveChannel(Selected(), Selected() - 1); });
    listAction("Вниз"_cp, [this] { MoveChannel(Selected(), Selected() + 1); });
    separator();
    listAction("Точка..."_cp, [this] { ChangePoint(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
                // The list moved its item already: the records follow it.
                const int target = to > from ? to - 1 : to;
                TrendChannelRecord moved = std::move(channels_[static_cast<std::size_t>(from)]);
                channels_.erase(channels_.begin() + from);
                channels_.insert(channels_.begin() + target, std::move(moved));
                MarkModified();
            });

    pages_ = new QTabWidget;
    layout->addWidget(pages_, 7, 0, 1, 2);

    auto* const source = new QWidget;
    auto* const sourceLayout = new QGridLayout{source};
    pointSource_ = new QRadioButton{ToQt("Точка"_cp)};
    varSource_ = new QRadioButton{ToQt("Переменная"_cp)};
    pointEdit_ = new QLineEdit;
    pointButton_ = new QPushButton{"..."};
    varCombo_ = new QComboBox;
    deleteOnError_ = new QCheckBox{ToQt("Удалять канал, если источник не работает или не существует"_cp)};
    deleteOnError_->hide();
    sourceLayout->addWidget(pointSource_, 0, 0);
    sourceLayout->addWidget(pointEdit_, 0, 1);
    sourceLayout->addWidget(pointButton_, 0, 2);
    sourceLayout->addWidget(varSource_, 1, 0);
    sourceLayout->addWidget(varCombo_, 1, 1, 1, 2);
    sourceLayout->addWidget(deleteOnError_, 2, 0, 1, 3);
    pages_->addTab(source, ToQt("Источник"_cp));
    connect(pointSource_, &QRadioButton::clicked, this, [this] {
        if (TrendChannelRecord* const record = Current();
            record != nullptr && record->Kind != TTrendValueKind::tsPoint) {
            record->Kind = TTrendValueKind::tsPoint;
            MarkModified();
            UpdateControls();
        }
    });
    connect(varSource_, &QRadioButton::clicked, this, [this] {
        if (TrendChannelRecord* const record = Current(); record != nullptr && record->Kind != TTrendValueKind::tsVar) {
            record->Kind = TTrendValueKind::tsVar;
            MarkModified();
            UpdateControls();
        }
    });
    connect(pointEdit_, &QLineEdit::textEdited, this, [this] { PointEdited(); });
    connect(pointEdit_, &QLineEdit::editingFinished, this, [this] { PointLeft(); });
    connect(pointButton_, &QPushButton::clicked, this, [this] { ChangePoint(); });

    auto* const params = new QWidget;
    auto* const paramsLayout = new QVBoxLayout{params};
    auto* const line = new QGroupBox{ToQt("График "_cp)};
    auto* const lineLayout = new QGridLayout{line};
    color_ = new QComboBox;
    for (int i = 0; i < kListedColors; ++i) color_->addItem(Swatch(TrendBaseColors()[i]), "");
    color_->addItem(ToQt("Другой..."_cp));
    width_ = new QComboBox;
    width_->setIconSize(kSampleSize);
    for (const int width : kWidths) {
        width_->addItem(
            SampleIcon([&](TCanvas& canvas, const TRect& rect) { DrawLineSample(canvas, rect, width, ""); }),
            QString::asprintf("%02d:", width));
    }
    width_->addItem(ToQt("Другая..."_cp));
    interpolation_ = new QCheckBox{ToQt("Линейная интерполяция значений"_cp)};
    lineLayout->addWidget(new QLabel{ToQt("Цвет:"_cp)}, 0, 0);
    lineLayout->addWidget(color_, 0, 1);
    lineLayout->addWidget(new QLabel{ToQt("Толщина:"_cp)}, 1, 0);
    lineLayout->addWidget(width_, 1, 1);
    lineLayout->addWidget(interpolation_, 2, 0, 1, 2);
    auto* const marker = new QGroupBox{ToQt("Маркер"_cp)};
    auto* const markerLayout = new QGridLayout{marker};
    markerType_ = new QComboBox;
    markerType_->setIconSize(kSampleSize);
    for (int i = 0; i < kMarkerTypes; ++i) {
        markerType_->addItem(SampleIcon([&](TCanvas& canvas, const TRect& rect) {
                                 DrawMarkerSample(canvas, rect, MarkerTypeOfIndex(i), "", kTypeSampleMarkerSize);
                             }),
                             "");
    }
    markerFill_ = new QComboBox;
    for (const TColor fill : TrendChannelColors()) markerFill_->addItem(Swatch(fill), "");
    markerFill_->addItem(ToQt("Другой..."_cp));
    markerSize_ = new QComboBox;
    markerSize_->setIconSize(kSampleSize);
    for (const int size : kSizes) {
        markerSize_->addItem(SampleIcon([&](TCanvas& canvas, const TRect& rect) {
                                 DrawMarkerSample(canvas, rect, TChannelMarkerType::mtRect, "", size);
                             }),
                             QString::asprintf("%02d:", size));
    }
    markerSize_->addItem(ToQt("Другой..."_cp));
    markerLayout->addWidget(new QLabel{ToQt("Тип:"_cp)}, 0, 0);
    markerLayout->addWidget(markerType_, 0, 1);
    markerLayout->addWidget(new QLabel{ToQt("Заливка:"_cp)}, 1, 0);
    markerLayout->addWidget(markerFill_, 1, 1);
    markerLayout->addWidget(new QLabel{ToQt("Размер:"_cp)}, 2, 0);
    markerLayout->addWidget(markerSize_, 2, 1);
    auto* const values = new QGroupBox{ToQt("Значения"_cp)};
    auto* const valuesLayout = new QHBoxLayout{values};
    format_ = new QComboBox;
    format_->setEditable(true);
    valuesLayout->addWidget(new QLabel{ToQt("Формат:"_cp)});
    valuesLayout->addWidget(format_, 1);
    paramsLayout->addWidget(line);
    paramsLayout->addWidget(marker);
    paramsLayout->addWidget(values);
    pages_->addTab(params, ToQt("Параметры"_cp));
    connect(color_, &QComboBox::activated, this, [this](int index) { ColorChosen(index); });
    connect(width_, &QComboBox::activated, this, [this](int index) { WidthChosen(index); });
    connect(interpolation_, &QCheckBox::clicked, this, [this](bool on) {
        if (TrendChannelRecord* const record = Current()) {
            record->Interpolation = on ? TChannelInterpolation::ciLine : TChannelInterpolation::ciNone;
            MarkModified();
        }
    });
    connect(markerType_, &QComboBox::activated, this, [this](int index) {
        if (TrendChannelRecord* const record = Current();
            record != nullptr && record->MarkerType != MarkerTypeOfIndex(index)) {
            record->MarkerType = MarkerTypeOfIndex(index);
            MarkModified();
        }
    });
    connect(markerFill_, &QComboBox::activated, this, [this](int index) { MarkerFillChosen(index); });
    connect(markerSize_, &QComboBox::activated, this, [this](int index) { MarkerSizeChosen(index); });
    connect(format_, &QComboBox::activated, this, [this] { FormatChosen(); });
    connect(format_->lineEdit(), &QLineEdit::editingFinished, this, [this] { FormatChosen(); });

    auto* const scale = new QWidget;
    auto* const scaleLayout = new QVBoxLayout{scale};
    auto* const range = new QGroupBox{ToQt("Пользовательский диапазон"_cp)};
    auto* const rangeLayout = new QGridLayout{range};
    scaleMode_ = new QComboBox;
    for (int mode = 0; mode < 4; ++mode) scaleMode_->addItem(ToQt(ScaleModeText(mode)));
    scaleMode_->setEnabled(false);
    minEdit_ = new QLineEdit;
    maxEdit_ = new QLineEdit;
    rangeLayout->addWidget(new QLabel{ToQt("Диапазон:"_cp)}, 0, 0);
    rangeLayout->addWidget(scaleMode_, 0, 1);
    rangeLayout->addWidget(new QLabel{ToQt("Мин.:"_cp)}, 1, 0);
    rangeLayout->addWidget(minEdit_, 1, 1);
    rangeLayout->addWidget(new QLabel{ToQt("Макс.:"_cp)}, 2, 0);
    rangeLayout->addWidget(maxEdit_, 2, 1);
    scaleLayout->addWidget(range);
    dataType_ = new QLineEdit;
    dataType_->setEnabled(false);
    dataType_->hide();
    limits_ = new QListWidget;
    for (int kind = 1; kind <= 4; ++kind) {
        auto* const item = new QListWidgetItem{ToQt(LimitKindText(kind)), limits_};
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* const limitsLabel = new QLabel{ToQt("Отображать пределы"_cp)};
    limitsLabel->hide();
    limits_->hide();
    scaleLayout->addWidget(dataType_);
    scaleLayout->addWidget(limitsLabel);
    scaleLayout->addWidget(limits_);
    scaleLayout->addStretch();
    connect(limits_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        TrendChannelRecord* const record = Current();
        if (record == nullptr || updating_) return;
        const auto kind = static_cast<TTrendLimitKind>(limits_->row(item) + 1);
        record->Limits.Set(kind, item->checkState() == Qt::Checked);
        MarkModified();
    });
    pages_->addTab(scale, ToQt("Шкала"_cp));
    connect(scaleMode_, &QComboBox::activated, this, [this](int index) { ScaleModeChosen(index); });
    connect(minEdit_, &QLineEdit::editingFinished, this, [this] { LimitLeft(false); });
    connect(maxEdit_, &QLineEdit::editingFinished, this, [this] { LimitLeft(true); });

    apply_ = new QPushButton{ToQt("Применить"_cp)};
    auto* const ok = new QPushButton{"OK"};
    auto* const cancel = new QPushButton{ToQt("Отмена"_cp)};
    ConnectOkCancel(*this, *ok, *cancel, [this] { Confirm(); });
    layout->addLayout(RightButtonRow({apply_, ok, cancel}), 8, 0, 1, 2);
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
}

int TfmCommonTrendDlg::Selected() const {
    const int row = list_->currentRow();
    return row >= 0 && row < static_cast<int>(channels_.size()) ? row : -1;
}

void TfmCommonTrendDlg::Select(int index) {
    list_->setCurrentRow(index);
    UpdateControls();
}

TrendChannelRecord* TfmCommonTrendDlg::Current() {
    const int index = Selected();
    return index < 0 ? nullptr : &channels_[static_cast<std::size_t>(index)];
}

void TfmCommonTrendDlg::MarkModified() {
    modified_ = true;
    apply_->setEnabled(true);
    RefreshItem(Selected());
}

bool TfmCommonTrendDlg::GetChannelParams(TrendChannelRecord& record) {
    bool ok = false;
    if (OnGetChannelParams) OnGetChannelParams(record, ok);
    return ok;
}

void TfmCommonTrendDlg::SetChannels(std::intptr_t context, std::vector<TrendChannelRecord>& list) {
    context_ = context;
    for (TrendChannelRecord& record : list) {
        GetChannelParams(record);
        if (static_cast<int>(channels_.size()) < kMaxChannels) channels_.push_back(std::move(record));
    }
    list.clear();
    RefreshList();
    UpdateControls();
}

void TfmCommonTrendDlg::TakeChannels(std::vector<TrendChannelRecord>& list) {
    for (TrendChannelRecord& record : channels_) list.push_back(std::move(record));
    channels_.clear();
    RefreshList();
}

std::string TfmCommonTrendDlg::GetChannelText(const TrendChannelRecord& record) const {
    if (record.Kind != TTrendValueKind::tsPoint) return {};
    if (record.PointId <= 0) return Format("%s, \"%s\"", "Ошибка"_cp, "Канал не связан с точкой"_cp);
    return Format("%s, \"%s\"", record.PointName, record.Description);
}

void TfmCommonTrendDlg::RefreshList() {
    const int keep = Selected();
    list_->clear();
    for (const TrendChannelRecord& record : channels_) {
        list_->addItem(new QListWidgetItem{Swatch(record.Color), ToQt(GetChannelText(record))});
    }
    if (keep >= 0) list_->setCurrentRow(std::min(keep, list_->count() - 1));
}

void TfmCommonTrendDlg::RefreshItem(int index) {
    if (index < 0 || index >= list_->count()) return;
    const TrendChannelRecord& record = channels_[static_cast<std::size_t>(index)];
    list_->item(index)->setText(ToQt(GetChannelText(record)));
    list_->item(index)->setIcon(Swatch(record.Color));
}

int TfmCommonTrendDlg::IndexOfPoint(std::int32_t pointId, int except) const {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        const TrendChannelRecord& record = channels_[static_cast<std::size_t>(i)];
        if (i != except && record.Kind == TTrendValueKind::tsPoint && record.PointId == pointId) return i;
    }
    return -1;
}

TColor TfmCommonTrendDlg::NextFreeColor() const {
    const auto colors = TrendBaseColors();
    for (const TColor color : colors) {
        if (std::ranges::none_of(channels_, [&](const TrendChannelRecord& r) { return r.Color == color; }))
            return color;
    }
    return colors[channels_.size() % colors.size()];
}

void TfmCommonTrendDlg::AddPoint() {
    if (static_cast<int>(channels_.size()) >= kMaxChannels) return;
    try {
        std::int32_t pointId = 0;
        if (!SelectPoint(pointId)) return;
        const int existing = IndexOfPoint(pointId);
        if (existing >= 0) {
            Select(existing);
        } else {
            TrendChannelRecord record = kDefaultChannelRecord;
            record.Kind = TTrendValueKind::tsPoint;
            record.PointId = pointId;
            GetChannelParams(record);
            record.Color = NextFreeColor();
            record.UserMin = record.EuMin;
            record.UserMax = record.EuMax;
            channels_.push_back(std::move(record));
            RefreshList();
            Select(static_cast<int>(channels_.size()) - 1);
        }
        MarkModified();
    } catch (const std::exception& error) {
        ShowErrorMsg(Format("Не удается добавить канал тренда из-за следующей ошибки:\r\n%s"_cp, error.what()));
    }
    list_->setFocus();
    UpdateControls();
}

QGridLayout& TfmCommonTrendDlg::SourceLayout() const {
    return *static_cast<QGridLayout*>(pointEdit_->parentWidget()->layout());
}

void TfmCommonTrendDlg::AppendChannel(TrendChannelRecord record) {
    channels_.push_back(std::move(record));
    RefreshList();
    Select(static_cast<int>(channels_.size()) - 1);
    MarkModified();
}

void TfmCommonTrendDlg::ChangePoint() {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    try {
        std::int32_t pointId = record->PointId;
        if (!SelectPoint(pointId)) return;
        const int other = IndexOfPoint(pointId, Selected());
        if (other >= 0) {
            ShowWarningFmt("Точка %s уже добавлена в тренд."_cp, channels_[static_cast<std::size_t>(other)].PointName);
            return;
        }
        record->PointId = pointId;
        if (!GetChannelParams(*record))
            throw Exception{"Не удалось получить параметры канала для добавления в тренд."_cp};
        MarkModified();
        UpdateControls();
    } catch (const std::exception& error) {
        ShowErrorMsg(Format("Не удается добавить канал тренда из-за следующей ошибки:\r\n%s"_cp, error.what()));
    }
}

void TfmCommonTrendDlg::DeleteChannel() {
    const int index = Selected();
    if (index < 0 || !ConfirmMsg("Вы действительно хотите удалить текущий канал тренда?"_cp)) return;
    channels_.erase(channels_.begin() + index);
    RefreshList();
    Select(channels_.empty() ? -1 : std::min(index, static_cast<int>(channels_.size()) - 1));
    MarkModified();
}

void TfmCommonTrendDlg::DeleteAll() {
    if (channels_.empty() || !ConfirmMsg("Вы действительно хотите удалить все каналы тренда?"_cp)) return;
    channels_.clear();
    RefreshList();
    MarkModified();
    UpdateControls();
}

void TfmCommonTrendDlg::MoveChannel(int from, int to) {
    const int count = static_cast<int>(channels_.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    std::swap(channels_[static_cast<std::size_t>(from)], channels_[static_cast<std::size_t>(to)]);
    RefreshList();
    Select(to);
    MarkModified();
}

bool TfmCommonTrendDlg::Validate() {
    for (int i = 0; i < static_cast<int>(channels_.size()); ++i) {
        const TrendChannelRecord& record = channels_[static_cast<std::size_t>(i)];
        if (record.Kind != TTrendValueKind::tsPoint) continue;
        std::string error;
        if (Trim(record.PointName).empty()) {
            error = Format("Не задана точка канала тренда %d"_cp, i + 1);
        } else if (GetPointName(record.PointId).empty()) {
            error = Format("Не найдена точка %s канала тренда %d"_cp, record.PointName, i + 1);
        }
        if (error.empty()) continue;
        ShowErrorMsg(error);
        Select(i);
        BringIntoView(*pointEdit_);
        if (isVisible() && isEnabled()) pointEdit_->setFocus();
        return true;
    }
    return false;
}

void TfmCommonTrendDlg::Confirm() {
    if (!Validate()) SetModalResult(TModalResult::mrOk);
}

void TfmCommonTrendDlg::Apply() {
    if (!OnApply || Validate() || !modified_) return;
    OnApply(*this, channels_, modified_);
    apply_->setEnabled(modified_);
}

void TfmCommonTrendDlg::PointEdited() {
    TrendChannelRecord* const record = Current();
    if (record == nullptr || record->Kind != TTrendValueKind::tsPoint) return;
    record->PointName = FromQt(pointEdit_->text());
    std::int32_t pointId = 0;
    if (FindPointId(record->PointName, pointId)) {
        record->PointId = pointId;
        record->Description = GetPointDescription(pointId);
    } else {
        record->PointId = 0;
    }
    MarkModified();
    ClearSourceMarks();
}

void TfmCommonTrendDlg::PointLeft() {
    TrendChannelRecord* const record = Current();
    if (record == nullptr || record->Kind != TTrendValueKind::tsPoint || record->PointId <= 0) return;
    if (!GetChannelParams(*record)) {
        ShowErrorMsg("Не удалось получить параметры канала для добавления в тренд."_cp);
        return;
    }
    UpdateControls();
}

bool TfmCommonTrendDlg::AskInteger(std::string_view caption, std::string_view prompt, int& value) {
    std::string text = std::to_string(value);
    if (!Dialogs().InputQuery(caption, prompt, text)) return false;
    const auto number = TryStrToInt(text);
    if (!number) return false;
    value = *number;
    return true;
}

void TfmCommonTrendDlg::ColorChosen(int index) {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    TColor color = record->Color;
    if (index < kListedColors) {
        color = TrendBaseColors()[static_cast<std::size_t>(index)];
    } else if (!ChooseColor(color)) {
        return UpdateControls();
    }
    if (color != record->Color) {
        record->Color = color;
        MarkModified();
    }
    UpdateControls();
}

void TfmCommonTrendDlg::WidthChosen(int index) {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    int width = record->LineWidth;
    if (index < static_cast<int>(std::size(kWidths))) {
        width = kWidths[index];
    } else if (!AskInteger("Толщина"_cp, "Толщина линии:"_cp, width)) {
        return UpdateControls();
    }
    if (width >= 1 && width != record->LineWidth) {
        record->LineWidth = width;
        MarkModified();
    }
    UpdateControls();
}

void TfmCommonTrendDlg::MarkerFillChosen(int index) {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    TColor color = record->MarkerFillColor;
    const auto colors = TrendChannelColors();
    if (index < static_cast<int>(colors.size())) {
        color = colors[static_cast<std::size_t>(index)];
    } else if (!ChooseColor(color)) {
        return UpdateControls();
    }
    if (color != record->MarkerFillColor) {
        record->MarkerFillColor = color;
        MarkModified();
    }
    UpdateControls();
}

void TfmCommonTrendDlg::MarkerSizeChosen(int index) {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    int size = record->MarkerSize;
    if (index < static_cast<int>(std::size(kSizes))) {
        size = kSizes[index];
    } else if (!AskInteger("Размер"_cp, "Размер маркера:"_cp, size)) {
        return UpdateControls();
    }
    if (size >= 1 && size != record->MarkerSize) {
        record->MarkerSize = size;
        MarkModified();
    }
    UpdateControls();
}

void TfmCommonTrendDlg::FormatChosen() {
    TrendChannelRecord* const record = Current();
    if (record == nullptr || updating_) return;
    std::string text = FromQt(format_->currentText());
    if (text.size() > kMaxFormatLength) text.resize(kMaxFormatLength);
    if (text == record->ValueFormat) return;
    record->ValueFormat = text;
    MarkModified();
    UpdateControls();
}

void TfmCommonTrendDlg::ScaleModeChosen(int index) {
    TrendChannelRecord* const record = Current();
    if (record == nullptr) return;
    record->ScaleMode = static_cast<TTrendScaleMode>(std::clamp(index, 0, 3));
    MarkModified();
    UpdateControls();
}

bool TfmCommonTrendDlg::LimitLeft(bool maximum) {
    TrendChannelRecord* const record = Current();
    QLineEdit* const edit = maximum ? maxEdit_ : minEdit_;
    if (record == nullptr || !edit->isEnabled() || updating_) return true;
    const std::string text = FromQt(edit->text());
    std::string error;
    std::optional<double> value;
    if (Trim(text).empty()) {
        error = "Введено пустое значение."_cp;
    } else {
        const TBasicParse parsed = TryStrToBasicValue(ToBasicType(record->DataType), text);
        if (parsed.value) value = BasicValueToFloat(ToBasicType(record->DataType), *parsed.value);
        if (!value) error = parsed.message.empty() ? std::string{"?"} : parsed.message;
    }
    if (!error.empty()) {
        ShowErrorMsg(error);
        edit->selectAll();
        edit->setFocus();
        return false;
    }
    double& limit = maximum ? record->UserMax : record->UserMin;
    if (std::fabs(limit - *value) > kRangeTolerance) {
        limit = *value;
        MarkModified();
    }
    return true;
}

void TfmCommonTrendDlg::UpdateControls() {
    updating_ = true;
    const TrendChannelRecord* const record = Current();
    const bool has = record != nullptr;
    const int count = static_cast<int>(channels_.size());
    const int index = Selected();
    add_->setEnabled(count < kMaxChannels);
    delete_->setEnabled(has);
    point_->setEnabled(has);
    up_->setEnabled(has && index > 0);
    down_->setEnabled(has && index < count - 1);
    apply_->setVisible(static_cast<bool>(OnApply));
    apply_->setEnabled(modified_);
    for (QWidget* const control :
         std::initializer_list<QWidget*>{color_, width_, interpolation_, markerType_, markerFill_, markerSize_, format_,
                                         pointSource_, varSource_}) {
        control->setEnabled(has);
    }
    if (!has) {
        for (QComboBox* const combo : {color_, width_, markerType_, markerFill_, markerSize_, format_, scaleMode_}) {
            combo->setCurrentIndex(-1);
        }
        pointEdit_->clear();
        pointEdit_->setEnabled(false);
        pointButton_->setEnabled(false);
        varCombo_->setCurrentIndex(-1);
        varCombo_->setEditText({});
        varCombo_->setEnabled(false);
        minEdit_->clear();
        maxEdit_->clear();
        minEdit_->setEnabled(false);
        maxEdit_->setEnabled(false);
        updating_ = false;
        ClearSourceMarks();
        return;
    }
    const auto colors = TrendBaseColors().first(kListedColors);
    const auto colorAt = std::ranges::find(colors, record->Color);
    color_->setCurrentIndex(colorAt == colors.end() ? kListedColors : static_cast<int>(colorAt - colors.begin()));
    color_->setItemIcon(kListedColors, Swatch(record->Color));
    const int widthIndex = IndexIn(kWidths, record->LineWidth);
    width_->setItemText(static_cast<int>(std::size(kWidths)), widthIndex == static_cast<int>(std::size(kWidths))
                                                                  ? ToQt(Format("%d пикс."_cp, record->LineWidth))
                                                                  : ToQt("Другая..."_cp));
    width_->setCurrentIndex(widthIndex);
    interpolation_->setChecked(record->Interpolation == TChannelInterpolation::ciLine);
    const auto fills = TrendChannelColors();
    const auto fillAt = std::ranges::find(fills, record->MarkerFillColor);
    markerFill_->setCurrentIndex(static_cast<int>(fillAt - fills.begin()));
    markerType_->setCurrentIndex(static_cast<int>(record->MarkerType));
    markerSize_->setCurrentIndex(IndexIn(kSizes, record->MarkerSize));
    format_->clear();
    if (TTypeFormatItem* const formats = formatItems_.Find(record->DataType)) {
        for (int i = 0; i < formats->Formats.Count(); ++i) format_->addItem(ToQt(formats->Formats[i]));
    }
    format_->setEditText(ToQt(record->ValueFormat));

    scaleMode_->setCurrentIndex(static_cast<int>(record->ScaleMode));
    const auto show = [&](double value) {
        return ToQt(FormatTrendValue(record->DataType, record->ValueFormat, value));
    };
    switch (record->ScaleMode) {
        case TTrendScaleMode::tsmTE:
            minEdit_->setText(show(record->EuMin));
            maxEdit_->setText(show(record->EuMax));
            break;
        case TTrendScaleMode::tsmUser:
            minEdit_->setText(show(record->UserMin));
            maxEdit_->setText(show(record->UserMax));
            break;
        case TTrendScaleMode::tsmPercent:
            minEdit_->setText("0");
            maxEdit_->setText("100");
            break;
        default: minEdit_->clear(); maxEdit_->clear();
    }
    const bool user = record->ScaleMode == TTrendScaleMode::tsmUser;
    minEdit_->setEnabled(user);
    maxEdit_->setEnabled(user);

    for (int kind = 1; kind <= 4; ++kind) {
        const bool shown = record->Limits.Has(static_cast<TTrendLimitKind>(kind));
        limits_->item(kind - 1)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    const bool point = record->Kind == TTrendValueKind::tsPoint;
    const std::string typeName = point ? BasicTypeToStr(record->DataType) : std::string{};
    dataType_->setText(ToQt(typeName == "?" ? std::string{} : typeName));
    pointSource_->setChecked(point);
    varSource_->setChecked(!point);
    varCombo_->setEditText(ToQt(GetVarCaption(record->VarName)));
    if (!pointEdit_->hasFocus()) pointEdit_->setText(ToQt(record->PointName));
    deleteOnError_->setChecked(record->DeleteOnError);
    varCombo_->setEnabled(!point);
    pointEdit_->setEnabled(point);
    pointButton_->setEnabled(point);
    updating_ = false;
    ClearSourceMarks();
}

void TfmCommonTrendDlg::keyPressEvent(QKeyEvent* event) {
    if (list_->hasFocus()) {
        const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
        switch (event->key()) {
            case Qt::Key_Insert: return AddPoint();
            case Qt::Key_Delete: return ctrl ? DeleteAll() : DeleteChannel();
            case Qt::Key_Up:
                if (ctrl) return MoveChannel(Selected(), Selected() - 1);
                break;
            case Qt::Key_Down:
                if (ctrl) return MoveChannel(Selected(), Selected() + 1);
                break;
            default: break;
        }
    }
    TExtendedForm::keyPressEvent(event);
}

}  // namespace velmora
