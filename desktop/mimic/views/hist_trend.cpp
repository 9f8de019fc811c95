#include "desktop/mimic/views/hist_trend.h"

#include <array>
#include <cstring>

#include "core/records/point.h"
#include "desktop/mimic/scheme/run_mode.h"
#include "desktop/mimic/scheme/scheme.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// The pictures of the archive commands in the line trend's strip.
enum ArchivePicture : int {
    kRefreshPicture = 18,
    kDatePicture = 26,
    kStartPicture = 27,
    kBackPicture = 28,
    kForwardPicture = 31,
    kEndPicture = 32,
};

// The line trend's groups under the names of this bar; the lock has none here.
struct GroupRow {
    TLineTrendButton line;
    TMsHistTrendButton hist;
};

constexpr std::array kGroupRows{
    GroupRow{TLineTrendButton::tbZoom, TMsHistTrendButton::tbZoom},
    GroupRow{TLineTrendButton::tbScale, TMsHistTrendButton::tbScale},
    GroupRow{TLineTrendButton::tbLineColor, TMsHistTrendButton::tbLineColor},
    GroupRow{TLineTrendButton::tbLineWidth, TMsHistTrendButton::tbLineWidth},
    GroupRow{TLineTrendButton::tbMarkerType, TMsHistTrendButton::tbMarkerType},
    GroupRow{TLineTrendButton::tbMarkerSize, TMsHistTrendButton::tbMarkerSize},
    GroupRow{TLineTrendButton::tbMarkerColor, TMsHistTrendButton::tbMarkerColor},
    GroupRow{TLineTrendButton::tbInterpolation, TMsHistTrendButton::tbInterpolation},
    GroupRow{TLineTrendButton::tbMinMax, TMsHistTrendButton::tbMinMax},
};

std::optional<TMsHistTrendButton> HistGroupOf(std::optional<TLineTrendButton> group) {
    if (!group) return std::nullopt;
    for (const GroupRow& row : kGroupRows) {
        if (row.line == *group) return row.hist;
    }
    return std::nullopt;
}

// Known means above 0: the cursor has been read and named a time.
bool Known(double time) {
    return time > 0;
}

}  // namespace

// --- tool bar ---

VELMORA_DESCRIBE(TMsHistTrendToolbar) {
    c.Property("Buttons", &TMsHistTrendToolbar::Buttons, &TMsHistTrendToolbar::SetButtons)
        .Default(kAllHistTrendButtons);
}

THistTrendServer* TMsHistTrendToolbar::ArchiveServer() const {
    TLineTrendView* const view = View();
    return view == nullptr ? nullptr : dynamic_cast<THistTrendServer*>(view->TrendServer());
}

void TMsHistTrendToolbar::AddArchiveItem(int picture, std::string_view hint, TMsHistTrendButton group,
                                         const std::function<bool(const THistTrendServer&)>& enabled,
                                         const std::function<void(THistTrendServer&)>& click) {
    const int index = Add({.state = {.hint = std::string{hint}, .imageIndex = picture, .enabled = false},
                           .onUpdate =
                               [this, enabled](TToolState& state) {
                                   const THistTrendServer* const server = ArchiveServer();
                                   state.enabled = server != nullptr && server->IsConfigured() && enabled(*server);
                               },
                           .onClick =
                               [this, click] {
                                   if (THistTrendServer* const server = ArchiveServer()) click(*server);
                               }});
    archiveItems_.push_back({index, group});
}

void TMsHistTrendToolbar::AddLeadingItems() {
    using enum TMsHistTrendButton;
    const auto always = [](const THistTrendServer&) { return true; };
    AddArchiveItem(kDatePicture, "Выбрать дату"_cp, tbDate, always,
                   [](THistTrendServer& server) { server.SelectRange(InstalledDateRangeChooser()); });
    AddSeparator();
    AddArchiveItem(
        kStartPicture, "В начало архива"_cp, tbNavigate,
        [](const THistTrendServer& server) { return Known(server.ArchiveInfo().startTime); },
        [](THistTrendServer& server) { server.GotoArchiveStart(); });
    AddArchiveItem(kBackPicture, "Назад"_cp, tbNavigate, always,
                   [](THistTrendServer& server) { server.PriorPeriod(); });
    AddArchiveItem(kForwardPicture, "Вперед"_cp, tbNavigate, always,
                   [](THistTrendServer& server) { server.NextPeriod(); });
    AddArchiveItem(
        kEndPicture, "В конец архива"_cp, tbNavigate,
        [](const THistTrendServer& server) { return Known(server.ArchiveInfo().endTime); },
        [](THistTrendServer& server) { server.GotoArchiveEnd(); });
    AddSeparator();
    AddArchiveItem(kRefreshPicture, "Обновить"_cp, tbRefresh, always,
                   [](THistTrendServer& server) { server.Refresh(); });
    AddSeparator();
}

void TMsHistTrendToolbar::ApplyButtons() {
    for (const ArchiveItem& item : archiveItems_) {
        TToolState state = State(item.index);
        state.visible = buttons_.Has(item.group);
        SetState(item.index, state);
    }
    for (const Entry& entry : Entries()) {
        const std::optional<TMsHistTrendButton> group = HistGroupOf(entry.group);
        TToolState state = State(entry.index);
        state.visible = group.has_value() && buttons_.Has(*group);
        SetState(entry.index, state);
    }
}

void TMsHistTrendToolbar::SetButtons(TMsHistTrendButtons buttons) {
    if (buttons == buttons_) return;
    buttons_ = buttons;
    ApplyButtons();
}

// --- server ---

VELMORA_DESCRIBE(TMsHistTrendServer) {}

// --- element ---

VELMORA_DESCRIBE(TMsHistTrend) {
    using T = TMsHistTrend;
    c.Property("ArchiveId", &T::ArchiveId, &T::SetArchiveId).Default(0);
    c.Object("DateRange", [](T& self) -> TDateRange& { return self.DateRange(); });
}

void TMsHistTrend::Init() {
    Inherited::Init();
    SetPositionMode(true);
    SetZoomAnchor(1);
    server_ = New<TMsHistTrendServer>(this);
    SetTrendServer(server_);
}

void TMsHistTrend::SetTrendServer(TComponent* server) {
    if (!IsDesignTime()) return;
    describer_ = dynamic_cast<TCustomTrendServer*>(server);
    server_->OnGetChannelParams = [this](TObject& sender, TTrendServerChannel& channel) {
        TCustomTrendServer* const describer = describer_.Get();
        if (describer != nullptr && describer->OnGetChannelParams) describer->OnGetChannelParams(sender, channel);
    };
    for (int i = 0; i < server_->ChannelCount(); ++i) server_->GetChannel(i).RequestParams();
}

TLineTrendToolbar* TMsHistTrend::CreateToolbar() {
    return New<TMsHistTrendToolbar>(this);
}

void TMsHistTrend::SetArchiveId(std::int32_t id) {
    if (id == archiveId_) return;
    archiveId_ = id;
    SetChanged(true);
}

TElementParamKinds TMsHistTrend::GetParamKinds() {
    return TMsCustomTrend::GetParamKinds() | param_kind::kFont | param_kind::kTrendChannels;
}

void TMsHistTrend::AddHint(TStringList& lines) {
    if (IsDesignTime()) AddElementHint(lines, *this, ContextMenu(), "Тренд архивный"_cp);
}

void TMsHistTrend::LoadState(const TCustomIniFile& file, std::string_view section) {
    TMsCustomTrend::LoadState(file, section);
    DateRange().LoadFromIni(file, section);
}

void TMsHistTrend::SaveState(TCustomIniFile& file, std::string_view section) {
    TMsCustomTrend::SaveState(file, section);
    DateRange().SaveToIni(file, section);
}

void TMsHistTrend::Prepare() {
    if (!IsRunTime()) return;
    TCustomScheme* const scheme = FindOwnerScheme(this);
    if (scheme == nullptr) return;
    PrepareChannels(*scheme);
    FitField();
    server_->BeginUpdate(kParamsRefreshing);
    try {
        DescribeChannels(*scheme);
    } catch (...) {
        server_->EndUpdate(kParamsRefreshed);
        throw;
    }
    server_->EndUpdate(kParamsRefreshed);
    server_->Configure(FindArchivePlace(*scheme, archiveId_));
    server_->Refresh();
}

void TMsHistTrend::DescribeChannels(TCustomScheme& scheme) {
    for (int i = Channels().Count() - 1; i >= 0; --i) {
        TTrendServerChannel* const channel = Channels()[i].ServerChannel();
        const std::int32_t number = channel == nullptr ? 0 : scheme.FindPointById(channel->PointId());
        RtGetRow request{TRuntimeRequestCode::RT_GET_POINT_ROW};
        request.row = number;
        if (number <= 0 || !scheme.RuntimeRequest(request)) {
            DeleteChannel(i);
            continue;
        }
        PointRecord point;
        std::memcpy(&point, request.bytes.data(), std::min(sizeof point, request.bytes.size()));
        channel->BeginUpdate();
        channel->SetPointName(point.pointName.View());
        channel->SetDescription(point.description.View());
        channel->SetEuUnits(point.euUnits.View());
        channel->SetEuFormat(point.euFormat.View());
        channel->SetDataType(static_cast<std::int16_t>(point.daType));
        channel->SetEuMin(point.euMin);
        channel->SetEuMax(point.euMax);
        channel->EndUpdate();
    }
}

}  // namespace velmora
