#include "desktop/viewers/trendarchive/trend_form.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <unordered_map>

#include "core/format/formats.h"
#include "core/points/display_defaults.h"
#include "core/time/date_time.h"
#include "core/time/time_zone.h"
#include "desktop/common/browse/browse_dialogs.h"
#include "desktop/common/dialogs/input_dialog.h"
#include "desktop/common/messages/message_boxes.h"
#include "desktop/common/runtime_names/core_binding.h"
#include "desktop/events/dialogs/date_range_dialog.h"
#include "desktop/trends/dialogs/trend_channels_dialog.h"
#include "desktop/trends/servers/trend_library.h"
#include "desktop/trends/views/chart_elements.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_settings.h"
#include "desktop/viewers/common/windows/viewer_program.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/class_builder.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/controls/services/exception_guard.h"
#include "platform/os/cp1251.h"
#include "platform/ui/control_host.h"
#include "platform/ui/graphics/painter_canvas.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

constexpr int kTimeColumnWidth = 160;
constexpr int kChannelColumnWidth = 120;
constexpr int kDateTimeType = 7;
constexpr int kDefaultDataType = 3;
constexpr int kNewMarkerSize = 7;
constexpr int kRangePanelWidth = 250;
constexpr int kZoomPanelWidth = 142;
constexpr auto kTableRebuildPause = std::chrono::milliseconds{1000};
constexpr std::string_view kTrendSection = "TrendViewSettings";
constexpr double kEdgeShare = 0.1;
constexpr int kUserRangeEditWidth = 70;

// Hexadecimal BBGGRR; the first 20 give new channels their colour.
constexpr std::uint32_t kChannelPalette[] = {0x0000FF, 0x0080FF, 0x008000, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x800080,
                                             0x000080, 0x8000FF, 0x008080, 0x808000, 0xFF8060, 0x800000, 0x000060,
                                             0x006060, 0x004080, 0x606000, 0x600000, 0x600060, 0x808080, 0x00FF00,
                                             0x00FFFF, 0xC0C0C0, 0x000000, 0xFFFFFF};
constexpr int kNewChannelColours = 20;
constexpr int kLineWidths[] = {1, 2, 3, 4, 5};
constexpr int kMarkerSizes[] = {3, 5, 7, 9, 11};
constexpr TChannelMarkerType kMarkerTypes[] = {TChannelMarkerType::mtRect,    TChannelMarkerType::mtCircle,
                                               TChannelMarkerType::mtDiamond, TChannelMarkerType::mtTriangle,
                                               TChannelMarkerType::mtCross1,  TChannelMarkerType::mtCross2};
// The first cross is drawn by the diagonals of its square, the second upright.
constexpr const char* kMarkerTypeNames[] = {"Квадрат"_cp,     "Круг"_cp,        "Ромб"_cp,
                                            "Треугольник"_cp, "Косой крест"_cp, "Крест"_cp};

const ArchiveWindowTexts& TrendTexts() {
    static const ArchiveWindowTexts texts{
        .printCancelled = "Печать таблицы отменена пользователем."_cp,
        .printFailed = "Не удается распечатать таблицу из-за следующей ошибки:\r\r%s."_cp,
        .exportCancelled = "Экспорт данных тренда в файл отменен пользователем."_cp,
        .exportFailed = "Ошибка экспорта данных тренда в файл:\r\r\"%s\"."_cp,
    };
    return texts;
}

double FieldNumber(const TStringList& fields, std::string_view name, double fallback) {
    return TryStrToFloat(fields.Value(name)).value_or(fallback);
}

// A text field of the record comes as the comma-delimited text of its lines.
std::string FieldText(const TStringList& fields, std::string_view name) {
    TStringList lines;
    lines.SetCommaText(fields.Value(name));
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
    return text;
}

constexpr int kSampleSide = 16;
constexpr int kColourBarHeight = 4;
constexpr int kTypeSampleSize = 8;

QColor QtColour(TColor colour) {
    const auto bgr = static_cast<std::uint32_t>(colour);
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// A list item's picture, drawn on a transparent square.
QIcon SampleIcon(const std::function<void(TCanvas&)>& draw) {
    QPixmap picture{kSampleSide, kSampleSide};
    picture.fill(Qt::transparent);
    QPainter painter{&picture};
    {
        // The canvas gives back the painter's state before the painting ends.
        PainterCanvas canvas{painter, TRect{0, 0, kSampleSide, kSampleSide}};
        draw(canvas);
    }
    painter.end();
    return QIcon{picture};
}

QIcon LineWidthIcon(int width) {
    return SampleIcon([width](TCanvas& canvas) {
        canvas.pen = {.color = clBlack, .width = width, .cap = TPenCap::Flat};
        canvas.Line({1, kSampleSide / 2}, {kSampleSide - 1, kSampleSide / 2});
    });
}

// A line through a marker of the type and size.
QIcon MarkerIcon(TChannelMarkerType type, int size) {
    return SampleIcon([type, size](TCanvas& canvas) {
        canvas.FillRect({0, kSampleSide / 2, kSampleSide, kSampleSide / 2 + 1}, clBlack);
        DrawTrendMarker(canvas, type, {kSampleSide / 2, kSampleSide / 2}, std::max(1, size / 2), clBlack, clWhite);
    });
}

// The sub-menu's picture: a bar of the channel's colour along its bottom.
QIcon ColourBarIcon(TColor colour) {
    QPixmap picture{kSampleSide, kSampleSide};
    picture.fill(Qt::transparent);
    QPainter painter{&picture};
    painter.fillRect(0, kSampleSide - kColourBarHeight, kSampleSide, kColourBarHeight, QtColour(colour));
    painter.setPen(Qt::gray);  // a white or pale colour keeps its edge
    painter.drawRect(0, kSampleSide - kColourBarHeight, kSampleSide - 1, kColourBarHeight - 1);
    painter.end();
    return QIcon{picture};
}

// The item of the list whose value is the channel's; none when the value is not in the list.
void CheckListItem(const std::vector<QAction*>& items, std::span<const int> values, int value) {
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->setChecked(values[i] == value);
}

TColor NewChannelColour(const TTrendViewChannels& channels) {
    for (int i = 0; i < kNewChannelColours; ++i) {
        const TColor colour{static_cast<std::int32_t>(kChannelPalette[i])};
        if (channels.IndexOfColor(colour) < 0) return colour;
    }
    return TColor{static_cast<std::int32_t>(kChannelPalette[0])};
}

// The channel settings of points that the trend has already: no point is looked up or chosen here. The points that
// the channels had when the dialog opened are known, with their names and parameters, so that their channels pass
// the checks of OK and of leaving the point's field; a name typed in their place finds no point.
class TTrendParamsDlg : public TfmCommonTrendDlg {
public:
    // Without the variable source, the point chooser and the removal of a failing channel on the page "Источник".
    TTrendParamsDlg(QWidget* parent, const std::vector<TrendChannelRecord>& channels) : TfmCommonTrendDlg{parent} {
        for (const auto& [row, column] : {std::pair{0, 2}, {1, 0}, {1, 1}, {2, 0}}) {
            if (QLayoutItem* const item = SourceLayout().itemAtPosition(row, column); item && item->widget())
                item->widget()->hide();
        }
        for (const TrendChannelRecord& channel : channels) {
            if (channel.Kind == TTrendValueKind::tsPoint && channel.PointId > 0)
                knownPoints_.emplace(channel.PointId, channel.PointName);
        }
    }

protected:
    // A known point's channel has its parameters already.
    bool GetChannelParams(TrendChannelRecord& record) override { return knownPoints_.contains(record.PointId); }
    std::string GetPointDescription(std::int32_t) override { return {}; }
    std::string GetPointName(std::int32_t pointId) override {
        const auto known = knownPoints_.find(pointId);
        return known == knownPoints_.end() ? std::string{} : known->second;
    }
    bool FindPointId(std::string_view, std::int32_t&) override { return false; }
    bool SelectPoint(std::int32_t&) override { return false; }

private:
    std::unordered_map<std::int32_t, std::string> knownPoints_;
};

}  // namespace

// The archive line trend.

VELMORA_DESCRIBE(THistLineTrendView) {}

void THistLineTrendView::Init() {
    Inherited::Init();
    SetPositionMode(true);
    SetZoomAnchor(1);
}

void THistLineTrendView::ServerDataChanged(TCustomTrendServer& server, bool starting) {
    Inherited::ServerDataChanged(server, starting);
    if (TrendField() != nullptr) TrendField()->Invalidate();
}

void THistLineTrendView::ShowTime(double time, bool atEnd) {
    TLineTrendField* const field = TrendField();
    if (field == nullptr || time <= 0) return;
    // A tenth of the span beside the time, so that the first or last value is clear of the edge.
    const double span = (field->VisibleEnd() - field->VisibleStart()) / kSecondsPerDay;
    field->ScrollToTime(atEnd ? time - span * (1 - kEdgeShare) : time - span * kEdgeShare);
}

void THistLineTrendView::GetStatusText(std::int32_t status, std::string& text) const {
    const std::span<const StatusBitRecord> table =
        OnGetStatusTable ? OnGetStatusTable() : std::span<const StatusBitRecord>{};
    text = StatusBitsToStr(PointStatusWord{static_cast<std::uint32_t>(status)}, table);
}

// The window.

TTrendForm::TTrendForm() : server_{NewOwned<THistTrendServer>()} {
    server_->OnBeforeRequest = [this](TObject&, int kind) { BeforeRequest(kind); };
    server_->OnAfterRequest = [this](TObject&, int kind) { AfterRequest(kind); };
    server_->OnRefresh = [this](TObject&) {
        tableDirty_ = true;
        UpdateTableColumns();
        UpdateCaption();
        UpdateNavigationHints();
        if (view_->Legend() != nullptr) view_->Legend()->Invalidate();
    };
    rebuildPause_.setSingleShot(true);
    connect(&rebuildPause_, &QTimer::timeout, this, [this] { Guarded([this] { RebuildTable(); }); });
    BuildViews();
    BuildActions();
    HideViews();
    UpdateTableColumns();
    FitToolbars();
}

// A new window is as wide as the channel tool bar, within the screen: the user-range edits at its end have no place
// in the bar's overflow menu, so a narrower window would hide them.
void TTrendForm::FitToolbars() {
    const QMargins margins = layout()->contentsMargins();
    const int needed = channelToolbar_->sizeHint().width() + margins.left() + margins.right();
    const int room = screen() != nullptr ? screen()->availableGeometry().width() : needed;
    resize(std::clamp(needed, width(), std::max(width(), room)), height());
}

TTrendForm::~TTrendForm() {
    server_->OnBeforeRequest = nullptr;
    server_->OnAfterRequest = nullptr;
    server_->OnRefresh = nullptr;
    table_.Clear();
}

void TTrendForm::BuildViews() {
    view_ = New<THistLineTrendView>(nullptr);
    view_->SetTrendServer(server_.Get());
    view_->OnGetStatusTable = [this] { return server_->StatusTable(); };
    // The release comes before the server lets the cursor go: the text follows once it has.
    view_->OnCursor = [this](TObject&, int, int, int) {
        UpdateStatusText();
        QTimer::singleShot(0, this, [this] { Guarded([this] { UpdateStatusText(); }); });
    };
    table_ = TTrendGridSource{*view_};
    view_->TimeScale().SetTimeFormat("hh:nn:ss");
    if (view_->TrendField() != nullptr) view_->TrendField()->SetSmoothEdges(Viewer().smoothEdges);
    trendHost_ = new ControlHost{*view_, this};
    Body().addWidget(trendHost_, 1);

    grid_ = New<TGridView>(nullptr);
    grid_->SetRowSelect(true);
    grid_->SetShowCellTips(true);
    grid_->Header().SetFullSynchronizing(true);  // the channels' columns come and go, their captions with them
    grid_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) { text = CellText(cell); };
    grid_->OnGetCellColors = [this](TObject&, TGridCell cell, TCanvas& canvas) { CellColors(cell, canvas); };
    grid_->OnCellClick = [this](TObject&, TGridCell cell, TShiftState shift, int, int) {
        if (shift.Has(TShift::ssDouble) && shift.Has(TShift::ssLeft)) ToggleHighlight(cell.Col);
    };
    grid_->OnKeyDown = [this](TObject&, TKeyEvent& event) {
        if (event.key != TKey::Space) return;
        event.handled = true;
        ToggleHighlight(grid_->Col());
    };
    gridHost_ = new ControlHost{*grid_, this};
    Body().addWidget(gridHost_, 1);

    rangePanel_ = &AddStatusPanel(kRangePanelWidth);
    auto* const zoomPanel = new QWidget;
    zoomPanel->setFixedWidth(kZoomPanelWidth);
    auto* const zoomLayout = new QHBoxLayout{zoomPanel};
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    auto* const zoomOutButton = zoomButtons_[0] = new QToolButton;
    zoomOutButton->setText("-");
    zoomOutButton->setAutoRaise(true);
    zoom_ = new QSlider{Qt::Horizontal};
    zoom_->setRange(view_->ZoomMin(), view_->ZoomMax());
    zoom_->setValue(view_->Zoom());
    auto* const zoomInButton = zoomButtons_[1] = new QToolButton;
    zoomInButton->setText("+");
    zoomInButton->setAutoRaise(true);
    zoomLayout->addWidget(zoomOutButton);
    zoomLayout->addWidget(zoom_, 1);
    zoomLayout->addWidget(zoomInButton);
    Status().addPermanentWidget(zoomPanel);
    connect(zoomOutButton, &QToolButton::clicked, this, [this] { zoomOut_->Execute(); });
    connect(zoomInButton, &QToolButton::clicked, this, [this] { zoomIn_->Execute(); });
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        Guarded([&] {
            const bool hadFocus = zoom_->hasFocus();
            view_->SetZoom(value);
            if (hadFocus) (GridShown() ? gridHost_ : trendHost_)->setFocus();
        });
    });
}

void TTrendForm::BuildActions() {
    // The table's standard find commands, by their keys alone, while it shows.
    for (Action* find : {&AddAction("&Найти"_cp, "Ctrl+F", [this] { grid_->ShowFindDialog(); }),
                         &AddAction("Найти далее"_cp, "F3", [this] { grid_->FindNext(); }),
                         &AddAction("Найти ранее"_cp, "Shift+F3", [this] { grid_->FindPrevious(); })}) {
        find->OnUpdate = [this](Action& self) { self.setEnabled(IsOpen() && GridShown()); };
    }
    viewTrend_ = &AddAction("&График"_cp, {}, [this] { ShowTrend(); });
    viewTrend_->setCheckable(true);
    viewTrend_->OnUpdate = [this](Action& self) {
        self.setEnabled(IsOpen());
        self.setChecked(trendHost_->isVisible());
    };
    viewGrid_ = &AddAction("&Таблица"_cp, {}, [this] { ShowGrid(); });
    viewGrid_->setCheckable(true);
    viewGrid_->OnUpdate = [this](Action& self) {
        self.setEnabled(IsOpen());
        self.setChecked(GridShown());
    };
    const auto whileTrend = [this](Action& self) { self.setEnabled(IsOpen() && trendHost_->isVisible()); };
    viewLegend_ = &AddAction("&Легенда"_cp, {}, [this] {
        if (view_->Legend() != nullptr) view_->Legend()->SetVisible(!view_->Legend()->Visible());
    });
    viewLegend_->setCheckable(true);
    viewLegend_->OnUpdate = [this, whileTrend](Action& self) {
        whileTrend(self);
        self.setChecked(view_->Legend() != nullptr && view_->Legend()->Visible());
        FollowWithSplitter(view_->Legend(), view_->LegendSplitter());
    };
    viewValueScale_ = &AddAction("&Шкала значений"_cp, {}, [this] {
        if (view_->ValueScale() != nullptr) view_->ValueScale()->SetVisible(!view_->ValueScale()->Visible());
    });
    viewValueScale_->setCheckable(true);
    viewValueScale_->OnUpdate = [this, whileTrend](Action& self) {
        whileTrend(self);
        self.setChecked(view_->ValueScale() != nullptr && view_->ValueScale()->Visible());
        FollowWithSplitter(view_->LineValueScale(), view_->ValueSplitter());
    };
    zoomIn_ = &AddAction("У&величить масштаб"_cp, "Ctrl+=", [this] {
        view_->SetZoom(view_->Zoom() + TLineTrendView::kZoomStep);
        zoom_->setValue(view_->Zoom());
    });
    zoomOut_ = &AddAction("У&меньшить масштаб"_cp, "Ctrl+-", [this] {
        view_->SetZoom(view_->Zoom() - TLineTrendView::kZoomStep);
        zoom_->setValue(view_->Zoom());
    });
    zoomAll_ = &AddAction("Показать вс&е"_cp, "Ctrl+0", [this] {
        view_->SetZoom(0);
        zoom_->setValue(view_->Zoom());
    });
    for (Action* action : {zoomIn_, zoomOut_, zoomAll_}) action->OnUpdate = whileTrend;
    // The track bar and its buttons follow the view's zoom, and work while the trend shows.
    zoomAll_->OnUpdate = [this, whileTrend](Action& self) {
        whileTrend(self);
        zoom_->setEnabled(self.isEnabled());
        for (QToolButton* button : zoomButtons_) button->setEnabled(self.isEnabled());
        if (zoom_->value() == view_->Zoom()) return;
        const QSignalBlocker quiet{zoom_};
        zoom_->setValue(view_->Zoom());
    };

    addChannel_ = &AddAction("&Добавить канал"_cp, "Ins", [this] { AddChannel(); });
    deleteChannel_ = &AddAction("&Удалить канал"_cp, "Del", [this] { DeleteChannel(); });
    // With the channel commands, the status bar's range and the user-range edits follow the selected channel.
    deleteChannel_->OnUpdate = [this](Action& self) {
        self.setEnabled(IsOpen() && SelectedChannel() >= 0);
        UpdateRangeText();
        UpdateUserRangeEdits();
    };
    deleteAll_ = &AddAction("Удалить вс&е каналы"_cp, {}, [this] { DeleteAllChannels(); });
    deleteAll_->OnUpdate = [this](Action& self) { self.setEnabled(IsOpen() && view_->Channels().Count() > 0); };
    params_ = &AddAction("&Параметры каналов..."_cp, {}, [this] { EditChannels(); });

    QMenu& view = *viewMenu_;
    view.addAction(viewTrend_);
    view.addAction(viewGrid_);
    view.addSeparator();
    view.addAction(viewLegend_);
    view.addAction(viewValueScale_);
    QMenu* const scale = view.addMenu(ToQt("Шкала"_cp));
    constexpr std::pair<TTrendScaleMode, const char*> kScales[] = {
        {TTrendScaleMode::tsmTE, "&Технические единицы"_cp},
        {TTrendScaleMode::tsmUser, "&Пользовательский диапазон"_cp},
        {TTrendScaleMode::tsmAuto, "&Автоматический выбор"_cp},
        {TTrendScaleMode::tsmPercent, "&Нормированный 100%"_cp}};
    for (const auto& [mode, caption] : kScales) {
        Action& action = AddAction(caption, {}, [this, mode] { view_->SetScaleMode(mode); });
        action.setCheckable(true);
        action.OnUpdate = [this, mode, whileTrend](Action& self) {
            whileTrend(self);
            self.setChecked(view_->ScaleMode() == mode);
        };
        action.setVisible(mode != TTrendScaleMode::tsmPercent);
        scale->addAction(&action);
        scaleActions_.push_back(&action);
    }
    view.addSeparator();
    for (Action* action : {zoomIn_, zoomOut_, zoomAll_}) view.addAction(action);
    view.addSeparator();
    view.addAction(refresh_);
    view.addAction(refreshAll_);
    view.addSeparator();
    QMenu* const bars = view.addMenu(ToQt("Панели"_cp));
    bars->addAction(viewStandardToolbar_);
    Action& channelBar = AddAction(
        "Параметры &канала"_cp, {}, [this] { channelToolbar_->setVisible(!channelToolbar_->isVisible()); }, false);
    channelBar.setCheckable(true);
    channelBar.OnUpdate = [this](Action& self) { self.setChecked(channelToolbar_->isVisible()); };
    bars->addAction(&channelBar);
    view.addAction(viewStatusBar_);
    toolbarMenu_ = {viewStandardToolbar_, &channelBar};

    archiveMenu_->setTitle(ToQt("&Тренд"_cp));
    archiveMenu_->insertAction(archiveMenu_->actions().value(0), addChannel_);
    archiveMenu_->insertAction(archiveMenu_->actions().value(1), deleteChannel_);
    archiveMenu_->insertAction(archiveMenu_->actions().value(2), deleteAll_);
    archiveMenu_->insertSeparator(archiveMenu_->actions().value(3));
    Menus().addMenu(archiveMenu_);
    Menus().addMenu(windowMenu_);
    Menus().addMenu(helpMenu_);

    StandardToolbar().addSeparator();
    StandardToolbar().addAction(addChannel_);
    StandardToolbar().addAction(deleteChannel_);
    StandardToolbar().addSeparator();
    StandardToolbar().addAction(viewTrend_);
    StandardToolbar().addAction(viewGrid_);
    BuildChannelActions();
    BuildPopupMenus();
}

// The menus of the trend's field, value scale and legend, of the table and of the tool bars.
void TTrendForm::BuildPopupMenus() {
    const auto menuOf = [this](std::vector<QAction*> items) {
        return [this, items](QPoint at) {
            QMenu menu{this};
            for (QAction* item : items) {
                if (item == nullptr) {
                    menu.addSeparator();
                    continue;
                }
                if (auto* action = dynamic_cast<Action*>(item)) action->Update();
                menu.addAction(item);
            }
            menu.exec(at);
        };
    };
    const auto popUp = [](TControl* control, std::function<void(QPoint)> show) {
        if (control == nullptr) return;
        control->OnContextPopup = [control, show](TObject&, std::optional<TPoint> position) {
            show(position ? ToQt(control->ClientToScreen(*position)) : QCursor::pos());
            return true;
        };
    };
    // The channel settings, which no menu shows, open on a double click in the legend.
    if (view_->Legend() != nullptr) view_->Legend()->OnDblClick = [this](TObject&) { params_->Execute(); };
    popUp(view_->TrendField(), menuOf({addChannel_, deleteChannel_, deleteAll_, nullptr, viewLegend_, viewValueScale_,
                                       nullptr, zoomIn_, zoomOut_, zoomAll_, nullptr, refresh_}));
    std::vector<QAction*> scale = scaleActions_;
    scale.insert(scale.end(), {nullptr, viewValueScale_});
    popUp(view_->LineValueScale(), menuOf(scale));
    std::vector<QAction*> legend = channelMenu_;
    legend.insert(legend.end(), {nullptr, addChannel_, deleteChannel_, deleteAll_, nullptr, viewLegend_});
    popUp(view_->Legend(), menuOf(legend));
    popUp(grid_, menuOf({addChannel_, deleteChannel_, deleteAll_, nullptr, refresh_}));
    const auto bars = menuOf(toolbarMenu_);
    for (QToolBar* bar : {&StandardToolbar(), channelToolbar_}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QToolBar::customContextMenuRequested, this,
                [bar, bars](QPoint at) { Guarded([&] { bars(bar->mapToGlobal(at)); }); });
    }
}

void TTrendForm::BuildChannelActions() {
    channelToolbar_ = new QToolBar{ToQt("Параметры канала"_cp), this};
    AddTopToolbar(*channelToolbar_);
    const auto withChannel = [this](Action& self) { self.setEnabled(IsOpen() && Selected() != nullptr); };
    const auto change = [this](auto apply) {
        return [this, apply] {
            if (TTrendViewChannel* channel = Selected()) apply(*channel);
        };
    };
    const auto subMenu = [&](std::string_view caption) {
        Action& action = AddAction(caption, {}, [] {});
        action.OnUpdate = withChannel;
        auto* const menu = new QMenu{this};
        action.setMenu(menu);
        channelToolbar_->addAction(&action);
        channelMenu_.push_back(&action);
        // The caption stays beside the picture of a colour list.
        if (auto* button = qobject_cast<QToolButton*>(channelToolbar_->widgetForAction(&action))) {
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return std::pair{&action, menu};
    };
    // A list of the channel's values: one checked item, or none when the channel's value is not in it.
    const auto choiceList = [this](QMenu& menu) {
        auto* const group = new QActionGroup{&menu};
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        return group;
    };
    const auto colourMenu = [&](std::string_view caption, std::string_view other, bool marker) {
        const auto [owner, menu] = subMenu(caption);
        QActionGroup* const group = choiceList(*menu);
        std::vector<QAction*> items;
        for (const std::uint32_t bgr : kChannelPalette) {
            const TColor colour{static_cast<std::int32_t>(bgr)};
            QPixmap swatch{kSampleSide, kSampleSide};
            swatch.fill(QtColour(colour));
            QAction* const item = menu->addAction(QIcon{swatch}, QString{});
            item->setCheckable(true);
            group->addAction(item);
            items.push_back(item);
            connect(item, &QAction::triggered, this, [this, colour, marker] {
                if (TTrendViewChannel* channel = Selected())
                    marker ? channel->SetMarkerFillColor(colour) : channel->SetColor(colour);
            });
        }
        // The picture changes only with the colour; without a channel it is blank, and the bar keeps its width.
        owner->setIcon(SampleIcon([](TCanvas&) {}));
        owner->OnUpdate = [this, withChannel, items, marker,
                           shown = std::make_shared<std::optional<TColor>>()](Action& self) {
            withChannel(self);
            const TTrendViewChannel* channel = Selected();
            const std::optional<TColor> colour =
                channel == nullptr ? std::nullopt
                                   : std::optional{marker ? channel->MarkerFillColor() : channel->Color()};
            for (std::size_t i = 0; i < items.size(); ++i)
                items[i]->setChecked(colour && static_cast<std::uint32_t>(*colour) == kChannelPalette[i]);
            if (*shown == colour) return;
            *shown = colour;
            self.setIcon(colour ? ColourBarIcon(*colour) : SampleIcon([](TCanvas&) {}));
        };
        menu->addSeparator();
        Action& custom = AddAction(other, {}, change([this, marker](TTrendViewChannel& channel) {
                                       TColor colour = marker ? channel.MarkerFillColor() : channel.Color();
                                       if (!ChooseColor(colour)) return;
                                       marker ? channel.SetMarkerFillColor(colour) : channel.SetColor(colour);
                                   }));
        custom.OnUpdate = withChannel;
        menu->addAction(&custom);
    };
    colourMenu("Цвет &линии"_cp, "Другие цвета..."_cp, false);
    const auto [widthOwner, widths] = subMenu("&Толщина линии"_cp);
    QActionGroup* const widthGroup = choiceList(*widths);
    std::vector<QAction*> widthItems;
    for (const int width : kLineWidths) {
        QAction* const item = widths->addAction(LineWidthIcon(width), QString::number(width));
        item->setCheckable(true);
        widthGroup->addAction(item);
        widthItems.push_back(item);
        connect(item, &QAction::triggered, this,
                change([width](TTrendViewChannel& channel) { channel.SetLineWidth(width); }));
    }
    widthOwner->OnUpdate = [this, withChannel, widthItems](Action& self) {
        withChannel(self);
        const TTrendViewChannel* channel = Selected();
        CheckListItem(widthItems, kLineWidths, channel != nullptr ? channel->LineWidth() : 0);
    };
    Action& otherWidth = AddAction("Другая толщина..."_cp, {}, change([](TTrendViewChannel& channel) {
                                       int width = channel.LineWidth();
                                       if (ShowInputIntDlg("Толщина"_cp, "Толщина линии:"_cp, width))
                                           channel.SetLineWidth(width);
                                   }));
    otherWidth.OnUpdate = withChannel;
    widths->addAction(&otherWidth);
    const auto [typeOwner, types] = subMenu("Тип &маркера"_cp);
    Action& noMarker =
        AddAction("Нет маркера"_cp, {},
                  change([](TTrendViewChannel& channel) { channel.SetMarkerType(TChannelMarkerType::mtNone); }));
    noMarker.setCheckable(true);
    noMarker.OnUpdate = [this, withChannel](Action& self) {
        withChannel(self);
        const TTrendViewChannel* channel = Selected();
        self.setChecked(channel != nullptr && channel->MarkerType() == TChannelMarkerType::mtNone);
    };
    types->addAction(&noMarker);
    QActionGroup* const typeGroup = choiceList(*types);
    std::vector<QAction*> typeItems;
    for (std::size_t i = 0; i < std::size(kMarkerTypes); ++i) {
        const TChannelMarkerType type = kMarkerTypes[i];
        QAction* const item = types->addAction(MarkerIcon(type, kTypeSampleSize), ToQt(kMarkerTypeNames[i]));
        item->setCheckable(true);
        typeGroup->addAction(item);
        typeItems.push_back(item);
        connect(item, &QAction::triggered, this,
                change([type](TTrendViewChannel& channel) { channel.SetMarkerType(type); }));
    }
    typeOwner->OnUpdate = [this, withChannel, typeItems](Action& self) {
        withChannel(self);
        const TTrendViewChannel* channel = Selected();
        for (std::size_t i = 0; i < typeItems.size(); ++i)
            typeItems[i]->setChecked(channel != nullptr && channel->MarkerType() == kMarkerTypes[i]);
    };
    // The sizes show the selected channel's marker type.
    const auto [sizeOwner, sizes] = subMenu("&Размер маркера"_cp);
    QActionGroup* const sizeGroup = choiceList(*sizes);
    std::vector<QAction*> sizeItems;
    for (const int size : kMarkerSizes) {
        QAction* const item = sizes->addAction(QString::number(size));
        item->setCheckable(true);
        sizeGroup->addAction(item);
        sizeItems.push_back(item);
        connect(item, &QAction::triggered, this,
                change([size](TTrendViewChannel& channel) { channel.SetMarkerSize(size); }));
    }
    sizeOwner->OnUpdate = [this, withChannel, sizeItems,
                           drawn = std::make_shared<std::optional<TChannelMarkerType>>()](Action& self) {
        withChannel(self);
        const TTrendViewChannel* channel = Selected();
        CheckListItem(sizeItems, kMarkerSizes, channel != nullptr ? channel->MarkerSize() : 0);
        const TChannelMarkerType type = channel != nullptr ? channel->MarkerType() : TChannelMarkerType::mtNone;
        if (*drawn == type) return;
        *drawn = type;
        for (std::size_t i = 0; i < sizeItems.size(); ++i) sizeItems[i]->setIcon(MarkerIcon(type, kMarkerSizes[i]));
    };
    Action& otherSize = AddAction("Другой размер..."_cp, {}, change([](TTrendViewChannel& channel) {
                                      int size = channel.MarkerSize();
                                      if (ShowInputIntDlg("Размер"_cp, "Размер маркера:"_cp, size))
                                          channel.SetMarkerSize(size);
                                  }));
    otherSize.OnUpdate = withChannel;
    sizes->addAction(&otherSize);
    colourMenu("Цвет &заливки маркера"_cp, "Другие цвета..."_cp, true);
    channelToolbar_->addSeparator();
    constexpr std::pair<TChannelInterpolation, const char*> kInterpolations[] = {
        {TChannelInterpolation::ciLine, "Линейная &интерполяция"_cp},
        {TChannelInterpolation::ciNone, "Точный &график"_cp}};
    for (const auto& [interpolation, caption] : kInterpolations) {
        Action& action =
            AddAction(caption, {},
                      change([interpolation](TTrendViewChannel& channel) { channel.SetInterpolation(interpolation); }));
        action.setCheckable(true);
        action.OnUpdate = [this, withChannel, interpolation](Action& self) {
            withChannel(self);
            const TTrendViewChannel* channel = Selected();
            self.setChecked(channel != nullptr && channel->Interpolation() == interpolation);
        };
        channelToolbar_->addAction(&action);
        if (channelMenu_.size() == 5) channelMenu_.push_back(nullptr);
        channelMenu_.push_back(&action);
    }
    channelToolbar_->addSeparator();
    for (QLineEdit*& edit : userRange_) {
        edit = new QLineEdit;
        edit->setFixedWidth(kUserRangeEditWidth);
        channelToolbar_->addWidget(edit);
        connect(edit, &QLineEdit::editingFinished, this,
                [this, edit] { Guarded([&] { AcceptUserRange(edit == userRange_[1], FromQt(edit->text())); }); });
    }
    userRange_[0]->setToolTip(ToQt("Минимум пользовательского диапазона"_cp));
    userRange_[1]->setToolTip(ToQt("Максимум пользовательского диапазона"_cp));
}

// A number becomes the selected channel's user minimum (maximum), and the channel and the view take the user range;
// any other text is refused and the edit shows the value again.
void TTrendForm::AcceptUserRange(bool maximum, const std::string& text) {
    TTrendViewChannel* const channel = Selected();
    if (channel == nullptr) return;
    const std::optional<double> value = TryStrToFloat(text);
    if (value) {
        maximum ? channel->SetUserMax(*value) : channel->SetUserMin(*value);
        channel->SetScaleMode(TTrendScaleMode::tsmUser);
        view_->SetScaleMode(TTrendScaleMode::tsmUser);
    }
    UpdateUserRangeEdits(true);
}

void TTrendForm::UpdateUserRangeEdits(bool evenWhileTyped) {
    const TTrendViewChannel* const channel = IsOpen() ? Selected() : nullptr;
    for (int i = 0; i < 2; ++i) {
        if (userRange_[i] == nullptr) return;
        QLineEdit& edit = *userRange_[i];
        edit.setEnabled(channel != nullptr);
        if (edit.hasFocus() && !evenWhileTyped) continue;
        const QString text =
            channel != nullptr ? ToQt(FloatToStr(i == 0 ? channel->UserMin() : channel->UserMax())) : QString{};
        if (edit.text() != text) edit.setText(text);
    }
}

void TTrendForm::SetSource(const ArchiveSource& source) {
    server_->SetSource([&](ArchiveSource& own) { own = source; });
    UpdateCaption();
}

bool TTrendForm::GridShown() const {
    return gridHost_->isVisible() || (!isVisible() && viewMode_ == 1 && IsOpen());
}

void TTrendForm::ShowViews() {
    if (viewMode_ == 1)
        ShowGrid();
    else
        ShowTrend();
}

void TTrendForm::HideViews() {
    trendHost_->hide();
    gridHost_->hide();
}

void TTrendForm::ShowTrend() {
    gridHost_->hide();
    trendHost_->show();
    viewMode_ = 0;
    trendHost_->setFocus();
    RequestActionUpdate();
}

void TTrendForm::ShowGrid() {
    trendHost_->hide();
    if (tableDirty_) RebuildTable();
    gridHost_->show();
    viewMode_ = 1;
    gridHost_->setFocus();
    grid_->SetFocus();
    RequestActionUpdate();
}

bool TTrendForm::PreviewKey(QKeyEvent& key) {
    if (key.key() == Qt::Key_Tab && key.modifiers() == Qt::ControlModifier) {
        if (trendHost_->isVisible())
            viewGrid_->Execute();
        else if (gridHost_->isVisible())
            viewTrend_->Execute();
        return true;
    }
    return TArchiveWindow::PreviewKey(key);
}

void TTrendForm::ResetArchive() {
    view_->Channels().Clear();
    server_->Reset();
    table_.Clear();
    tableDirty_ = false;
    UpdateTableColumns();
}

void TTrendForm::AfterOpen() {
    // A newly opened trend asks for its first point.
    QTimer::singleShot(0, this, [this] {
        Guarded([this] {
            if (server_->ChannelCount() == 0) addChannel_->Execute();
        });
    });
}

void TTrendForm::SelectRange() {
    server_->SelectRange([](TDateRange& range) { return ExecuteDateRange(range); });
}

// The range moves to the period of the archive's first (last) time, and the trend shows that time even when the range
// held it already.
void TTrendForm::GotoArchiveStart() {
    server_->GotoArchiveStart();
    view_->ShowTime(server_->ArchiveInfo().startTime, false);
}

void TTrendForm::GotoArchiveEnd() {
    server_->GotoArchiveEnd();
    view_->ShowTime(server_->ArchiveInfo().endTime, true);
}

bool TTrendForm::ArchiveStartKnown() const {
    return server_->ArchiveInfo().startTime > 0;
}

bool TTrendForm::ArchiveEndKnown() const {
    return server_->ArchiveInfo().endTime > 0;
}

TArchiveWindow* TTrendForm::Duplicate() {
    auto* const copy = new TTrendForm;
    try {
        copy->CopyFrom(*this);
        std::vector<std::int32_t> points;
        for (int i = 0; i < server_->ChannelCount(); ++i) points.push_back(server_->GetChannel(i).PointId());
        server_->CopyTo(copy->server_.Get(), points);
        copy->view_->Channels().Assign(view_->Channels());
        copy->view_->SetScaleMode(view_->ScaleMode());
        if (view_->Legend() != nullptr && copy->view_->Legend() != nullptr) {
            copy->view_->Legend()->SetVisible(view_->Legend()->Visible());
            copy->view_->Legend()->SetHeight(view_->Legend()->Height());
        }
        if (view_->LineValueScale() != nullptr && copy->view_->LineValueScale() != nullptr) {
            copy->view_->LineValueScale()->SetVisible(view_->LineValueScale()->Visible());
            copy->view_->LineValueScale()->SetWidth(view_->LineValueScale()->Width());
        }
        copy->view_->SetZoom(view_->Zoom());
        copy->view_->Realign();
        copy->viewMode_ = viewMode_;
        copy->channelToolbar_->setVisible(channelToolbar_->isVisible());
        copy->show();
        return copy;
    } catch (...) {
        delete copy;
        throw;
    }
}

// A hidden legend or value scale takes its splitter along, and a shown one brings it back beside it.
void TTrendForm::FollowWithSplitter(TControl* part, TControl* splitter) {
    if (part == nullptr || splitter == nullptr || splitter->Visible() == part->Visible()) return;
    splitter->SetVisible(part->Visible());
    view_->Realign();
}

// Channels.

int TTrendForm::SelectedChannel() const {
    const int count = view_->Channels().Count();
    if (trendHost_->isVisible() && view_->Legend() != nullptr && view_->Legend()->Visible()) {
        const int row = view_->Legend()->Row();
        return row >= 0 && row < count ? row : -1;
    }
    if (gridHost_->isVisible() && grid_->Col() >= 1 && grid_->Col() - 1 < count) return grid_->Col() - 1;
    return -1;
}

TTrendViewChannel* TTrendForm::Selected() const {
    const int index = SelectedChannel();
    return index < 0 ? nullptr : &view_->Channels()[index];
}

void TTrendForm::AddChannel() {
    const std::string caption = FromQt(windowTitle());
    if (server_->ChannelCount() >= kMaxChannels) {
        ShowErrorMsgCaption(Format("Тренд может содержать не более %d каналов."_cp, kMaxChannels), caption, false);
        return;
    }
    try {
        const ArchiveSource source = server_->Source();
        TStringList fields;
        std::string pointName;
        std::int32_t pointId = 0;
        if (!BrowseArchivePoint(source.serverName, source.projectGuid, source.projectName, true, &fields, pointName,
                                pointId, this))
            return;
        AddPointChannel(pointId, pointName, fields);
    } catch (const std::exception& error) {
        ShowErrorMsgCaption(
            Format("Не удается добавить канал тренда из-за следующей ошибки:\r\r%s."_cp, WithoutFullStop(error.what())),
            caption, false);
    }
}

bool TTrendForm::AddPointChannel(std::int32_t pointId, const std::string& pointName, const TStringList& fields) {
    if (view_->IndexOfPointChannel(pointId) >= 0) return false;
    const double euMin = FieldNumber(fields, "EU_MIN", 0);
    const double euMax = FieldNumber(fields, "EU_MAX", 0);
    const TColor colour = NewChannelColour(view_->Channels());
    auto& added = static_cast<TTrendViewChannel&>(view_->Channels().Add());
    try {
        added.SetPoint(pointId);
        if (added.ServerChannel() == nullptr) added.Bind(server_.Get());
        TTrendServerChannel* const channel = added.ServerChannel();
        if (channel == nullptr) throw Exception{Format("%d", pointId)};
        channel->BeginUpdate();
        channel->SetPointName(pointName);
        channel->SetDescription(FieldText(fields, "DESCRIPTION"));
        channel->SetDataType(
            static_cast<std::int16_t>(TryStrToInt(fields.Value("DA_TYPE")).value_or(kDefaultDataType)));
        channel->SetEuUnits(FieldText(fields, "EU_UNITS"));
        channel->SetEuFormat(FieldText(fields, "EU_FORMAT"));
        channel->SetEuMin(euMin);
        channel->SetEuMax(euMax);
        channel->EndUpdate();
        added.SetColor(colour);
        added.SetMarkerType(TChannelMarkerType::mtNone);
        added.SetMarkerSize(kNewMarkerSize);
        added.SetUserMin(euMin);
        added.SetUserMax(euMax);
        added.SetScaleMode(TTrendScaleMode::tsmUser);
    } catch (...) {
        view_->Channels().Delete(added.Index());
        throw;
    }
    server_->RequestChannel(pointId);
    UpdateTableColumns();
    return true;
}

void TTrendForm::DeleteChannel() {
    const int index = SelectedChannel();
    if (index < 0) return;
    const std::string name = view_->Channels()[index].GetName();
    if (!ConfirmWarningMsg(Format("Вы действительно хотите удалить канал \"%s\"?"_cp, name))) return;
    view_->DeleteChannel(index);
    tableDirty_ = true;
    RebuildTable();
}

void TTrendForm::DeleteAllChannels() {
    if (!ConfirmWarningMsg("Вы действительно хотите удалить все каналы тренда?"_cp)) return;
    view_->Channels().Clear();
    server_->DeleteAllChannels();
    tableDirty_ = true;
    RebuildTable();
}

void TTrendForm::EditChannels() {
    std::vector<TrendChannelRecord> records = view_->Channels().GetSettings();
    const std::vector<TrendChannelRecord> saved = records;
    TTrendParamsDlg dialog{this, records};
    dialog.OnApply = [this](TfmCommonTrendDlg&, std::vector<TrendChannelRecord>& channels, bool& modified) {
        view_->Channels().SetSettings(channels);
        modified = false;
    };
    dialog.SetChannels(0, records);
    if (dialog.ShowModal() == TModalResult::mrOk) {
        dialog.TakeChannels(records);
        view_->Channels().SetSettings(records);
    } else {
        view_->Channels().SetSettings(saved);
    }
    UpdateTableColumns();
}

// The server's news.

void TTrendForm::BeforeRequest(int kind) {
    loading_ = kind != 0;
    if (!loading_ && tableDirty_) RebuildTable();
    UpdateStatusText();
    // The archive's first and last times may have come: its commands follow without waiting for input.
    RequestActionUpdate();
    repaint();
}

void TTrendForm::AfterRequest(int kind) {
    switch (static_cast<ArchiveRequestKind>(kind)) {
        case ArchiveRequestKind::ProjectName:
        case ArchiveRequestKind::ArchiveLocation: UpdateCaption(); break;
        case ArchiveRequestKind::TimeZone:
        case ArchiveRequestKind::StatusBits: (GridShown() ? static_cast<TControl*>(grid_) : view_)->Invalidate(); break;
        case ArchiveRequestKind::Points: UpdateTableColumns(); break;
        case ArchiveRequestKind::PointValues:
            ScheduleTableRebuild();
            if (view_->Legend() != nullptr) view_->Legend()->Invalidate();
            break;
        default: break;
    }
}

void TTrendForm::UpdateStatusText() {
    std::string text;
    // While the user holds the trend's cursor, the instant that it points at.
    if (server_->CursorEnabled()) {
        text =
            Format("Дата просмотра: %s"_cp,
                   FormatTrendValue(kDateTimeType, {}, DtUtcTimeToTzTime(server_->CursorTime(), server_->TimeZone())));
        StatusText().setText(ToQt(text));
        StatusText().setToolTip({});
        return;
    }
    for (int i = 0; i < server_->ChannelCount() && loading_; ++i) {
        if (server_->GetChannel(i).LoadState() != TrendLoadState::Loading) continue;
        text = Format("Загрузка данных: канал %d из %d"_cp, i + 1, server_->ChannelCount());
        break;
    }
    const bool nothing = !loading_ && NothingArchived();
    if (nothing) text = NothingArchivedText();
    StatusText().setText(ToQt(text));
    StatusText().setToolTip(
        nothing ? ToQt("Новые значения попадают в архив, когда узел закрывает файл архива и сервер проектов его "
                       "загружает."_cp)
                : QString{});
}

// A channel may hold samples beside the range, such as the last one before it: they are not the range's values.
bool TTrendForm::InRange(const TrendValueSample& sample) const {
    return sample.Time >= server_->StartTime() && sample.Time <= server_->EndTime();
}

// Every channel has been read and none has a value in the range.
bool TTrendForm::NothingArchived() const {
    if (!IsOpen() || server_->ChannelCount() == 0) return false;
    for (int i = 0; i < server_->ChannelCount(); ++i) {
        const TTrendServerChannel& channel = server_->GetChannel(i);
        if (channel.LoadState() != TrendLoadState::Ready) return false;
        for (std::int32_t j = 0; j < channel.Count(); ++j) {
            if (InRange(channel.GetSample(j))) return false;
        }
    }
    return true;
}

// Why an empty range may be no fault: a node hands its values to the archive a file at a time. Short enough for the
// status bar; the tip says the rest.
std::string TTrendForm::NothingArchivedText() const {
    const double end = server_->ArchiveInfo().endTime;
    if (end <= 0) return "Нет значений; архив еще не загружен"_cp;
    return Format("Нет значений; архив загружен по %s"_cp,
                  FmtDateTimeToStr("ddddd t", DtUtcTimeToTzTime(end, server_->TimeZone())));
}

void TTrendForm::UpdateRangeText() {
    const TTrendViewChannel* channel = Selected();
    if (channel == nullptr) {
        rangePanel_->clear();
        return;
    }
    const TTrendServerChannel* data = channel->ServerChannel();
    // In the channel's own format, as the legend and the table show its values.
    const auto shown = [&](double value) {
        const int type = data->DataType();
        if (type == kDateTimeType) value = DtUtcTimeToTzTime(value, server_->TimeZone());
        return FormatTrendValue(type, channel->ValueFormat(), value);
    };
    double low = INFINITY;
    double high = -INFINITY;
    for (std::int32_t i = 0; data != nullptr && i < data->Count(); ++i) {
        const TrendValueSample& sample = data->GetSample(i);
        const double value = sample.Value;
        if (!std::isfinite(value) || !InRange(sample)) continue;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    rangePanel_->setText(
        ToQt(low <= high ? Format("Мин: %s, Макс: %s"_cp, shown(low), shown(high)) : "Мин: ?, Макс: ?"_cp));
}

// The table.

void TTrendForm::ScheduleTableRebuild() {
    tableDirty_ = true;
    if (GridShown() && !rebuildPause_.isActive()) rebuildPause_.start(kTableRebuildPause);
}

void TTrendForm::RebuildTable() {
    rebuildPause_.stop();
    tableDirty_ = false;
    table_.Rebuild();
    UpdateTableColumns();
    UpdateRangeText();
}

void TTrendForm::UpdateTableColumns() {
    // Channels added, removed or reordered: the rows follow at once, or a column would show another channel's values.
    if (!table_.FollowsView()) {
        rebuildPause_.stop();
        tableDirty_ = false;
        table_.Rebuild();
    }
    TGridColumns& columns = grid_->Columns();
    const int channels = view_->Channels().Count();
    columns.BeginUpdate();
    if (columns.Count() == 0) {
        TCustomGridColumn& time = columns.Add();
        time.SetCaption("Время изменения"_cp);
        time.SetWidth(kTimeColumnWidth);
    }
    while (columns.Count() > channels + 1) columns.Delete(1);
    while (columns.Count() < channels + 1) columns.Add().SetWidth(kChannelColumnWidth);
    for (int k = 0; k < channels; ++k) {
        const TTrendServerChannel* data = view_->Channels()[k].ServerChannel();
        columns[k + 1].SetCaption(data != nullptr ? data->PointName() : view_->Channels()[k].GetName());
    }
    columns.EndUpdate();
    grid_->Rows().SetCount(table_.RowCount());
    grid_->Invalidate();
}

std::string TTrendForm::CellText(TGridCell cell) const {
    if (cell.Row < 0 || cell.Row >= table_.RowCount()) return {};
    const TzRecord& zone = server_->TimeZone();
    if (cell.Col == 0) return FormatTrendValue(kDateTimeType, {}, DtUtcTimeToTzTime(table_.RowTime(cell.Row), zone));
    const int channel = cell.Col - 1;
    const TrendValueSample* sample = table_.Sample(cell.Row, channel);
    if (sample == nullptr || channel >= view_->Channels().Count()) return {};
    const TTrendViewChannel& viewChannel = view_->Channels()[channel];
    const TTrendServerChannel* data = viewChannel.ServerChannel();
    const int type = data != nullptr ? data->DataType() : kDefaultDataType;
    const double value = type == kDateTimeType ? DtUtcTimeToTzTime(sample->Value, zone) : sample->Value;
    return FormatTrendValue(type, viewChannel.ValueFormat(), value);
}

void TTrendForm::CellColors(TGridCell cell, TCanvas& canvas) {
    const int highlighted = view_->SelectedChannelIndex();
    if (highlighted >= 0 && cell.Col == highlighted + 1)
        canvas.font.style.Set(TFontStyle::fsBold, !canvas.font.style.Has(TFontStyle::fsBold));
    if (grid_->IsCellFocused(cell) || grid_->IsCellMarked(cell)) return;
    if (cell.Row >= table_.RowCount()) return;
    if (cell.Col == 0) {
        // Local times run back where summer time ends.
        const TzRecord& zone = server_->TimeZone();
        if (cell.Row > 0 &&
            DtUtcTimeToTzTime(table_.RowTime(cell.Row), zone) < DtUtcTimeToTzTime(table_.RowTime(cell.Row - 1), zone))
            canvas.font.color = clBtnShadow;
        return;
    }
    const TrendValueSample* sample = table_.Sample(cell.Row, cell.Col - 1);
    if (sample == nullptr) return;
    const int colour =
        ShmGetStatusColor(PointStatusWord{static_cast<std::uint32_t>(sample->State)}, server_->StatusTable());
    if (colour != -1) canvas.font.color = TColor{colour};
}

void TTrendForm::ToggleHighlight(int column) {
    if (column < 1 || column > view_->Channels().Count()) return;
    grid_->Invalidate();
    view_->ToggleSelection(column - 1);
    grid_->Invalidate();
}

// Settings and output.

void TTrendForm::LoadViewSettings(TCustomIniFile& settings) {
    LoadTrendViewSettings(settings, *view_, kTrendSection);
    LoadTrendChannels(settings, *view_, kTrendSection);
    viewMode_ = settings.ReadInteger({}, "ViewMode", 0);
    if (!Viewer().resetToolbars) channelToolbar_->setVisible(settings.ReadBool("Toolbars", "Channel", true));
    zoom_->setValue(view_->Zoom());
    UpdateTableColumns();
}

void TTrendForm::SaveViewSettings(TCustomIniFile& settings) {
    settings.WriteBool("Toolbars", "Channel", channelToolbar_->isVisible());
    SaveTrendViewSettings(settings, *view_, kTrendSection);
    SaveTrendChannels(settings, *view_, kTrendSection);
    settings.WriteInteger({}, "ViewMode", GridShown() ? 1 : 0);
}

TCustomGridView* TTrendForm::TableGrid() {
    if (tableDirty_) RebuildTable();
    return grid_;
}

TControl* TTrendForm::PictureControl() {
    if (trendHost_->isVisible()) return view_;
    if (gridHost_->isVisible()) return grid_;
    return nullptr;
}

const ArchiveWindowTexts& TTrendForm::Texts() const {
    return TrendTexts();
}

bool TTrendForm::SmoothPrint() const {
    return Viewer().smoothPrint;
}

}  // namespace velmora
