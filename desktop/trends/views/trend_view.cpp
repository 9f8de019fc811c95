#include "desktop/trends/views/trend_view.h"

#include "desktop/trends/views/chart_elements.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {

// --- time scale ---

VELMORA_DESCRIBE(TTrendTimeScale) {
    c.Property("DateFormat", &TTrendTimeScale::DateFormat, &TTrendTimeScale::SetDateFormat)
        .Default(std::string{TTrendTimeScale::kDefaultDateFormat});
    c.Property("AxisColor", &TTrendTimeScale::AxisColor, &TTrendTimeScale::SetAxisColor).Default(clGray);
    c.Property("FillColor", &TTrendTimeScale::FillColor, &TTrendTimeScale::SetFillColor).Default(clBtnFace);
    c.Property("MajorTickLength", &TTrendTimeScale::MajorTickLength, &TTrendTimeScale::SetMajorTickLength).Default(5);
    c.Property("MajorUnit", &TTrendTimeScale::MajorUnit, &TTrendTimeScale::SetMajorUnit)
        .Default(10.0)
        .StoredIf(&TTrendTimeScale::StoresUnits);
    c.Property("MinorUnit", &TTrendTimeScale::MinorUnit, &TTrendTimeScale::SetMinorUnit)
        .Default(5.0)
        .StoredIf(&TTrendTimeScale::StoresUnits);
    c.Property("LineWidth", &TTrendTimeScale::LineWidth, &TTrendTimeScale::SetLineWidth).Default(1);
    c.Property("MajorWidth", &TTrendTimeScale::MajorWidth, &TTrendTimeScale::SetMajorWidth).Default(1);
    c.Object("OrigFont", [](const TTrendTimeScale& self) -> const TElementFontParams& {
         return self.origFont_;
     }).StoredIf([](const TTrendTimeScale& self) { return !self.useParentFont_; });
    c.Property("ScaleSize", &TTrendTimeScale::ScaleSize, &TTrendTimeScale::SetScaleSize).Default(40);
    c.Property("TimeFormat", &TTrendTimeScale::TimeFormat, &TTrendTimeScale::SetTimeFormat)
        .Default(std::string{TTrendTimeScale::kDefaultTimeFormat});
    c.Property("Visible", &TTrendTimeScale::Visible, &TTrendTimeScale::SetVisible).Default(true);
    c.Property("UseParentFont", &TTrendTimeScale::UseParentFont, &TTrendTimeScale::SetUseParentFont).Default(true);
}

TTrendTimeScale::TTrendTimeScale(TCustomTrendView* view) : view_{view} {
    BuildLabelFormat();
    origFont_.OnChange = [this](TObject&) {
        if (!takingFont_) OrigFontChanged();
    };
}

double TTrendTimeScale::ScaledPixelsPerSecond() const {
    return view_ == nullptr ? pixelsPerSecond_ : pixelsPerSecond_ * view_->GetScale();
}

void TTrendTimeScale::SetMajorTickLength(int length) {
    if (length >= 0) Change(majorTickLength_, length);
}

void TTrendTimeScale::SetScaleSize(int size) {
    if (size >= 0) Change(scaleSize_, size);
}

void TTrendTimeScale::SetDateFormat(std::string_view format) {
    if (dateFormat_ == format) return;
    dateFormat_ = format;
    BuildLabelFormat();
    SetChanged(true);
}

void TTrendTimeScale::SetTimeFormat(std::string_view format) {
    if (timeFormat_ == format) return;
    timeFormat_ = format;
    BuildLabelFormat();
    SetChanged(true);
}

void TTrendTimeScale::SetTimeFormatQuietly(std::string_view format) {
    timeFormat_ = format;
    BuildLabelFormat();
}

void TTrendTimeScale::SetUseParentFont(bool use) {
    if (use == useParentFont_) return;
    useParentFont_ = use;
    TakeParentFont();
    SetChanged(true);
}

void TTrendTimeScale::TakeParentFont() {
    if (!useParentFont_ || view_ == nullptr) return;
    takingFont_ = true;
    origFont_.Assign(view_->OrigFont());
    takingFont_ = false;
}

void TTrendTimeScale::OrigFontChanged() {
    useParentFont_ = false;
    SetChanged(true);
}

void TTrendTimeScale::SetPixelsPerSecond(double pixels) {
    if (pixels <= 0 || pixels == pixelsPerSecond_) return;
    pixelsPerSecond_ = pixels;
    UpdateUnits();
    SetChanged(true);
}

void TTrendTimeScale::SetMajorUnit(double seconds) {
    if (seconds <= 0) return;
    majorUnit_ = seconds;
    minorUnit_ = std::min(minorUnit_, seconds);
    automaticUnits_ = false;
    SetChanged(true);
}

void TTrendTimeScale::SetMinorUnit(double seconds) {
    if (seconds <= 0) return;
    minorUnit_ = seconds;
    majorUnit_ = std::max(majorUnit_, seconds);
    automaticUnits_ = false;
    SetChanged(true);
}

void TTrendTimeScale::SetAutomaticUnits(bool automatic) {
    if (automatic == automaticUnits_) return;
    automaticUnits_ = automatic;
    UpdateUnits();
    SetChanged(true);
}

void TTrendTimeScale::SetUnits(double major, double minor) {
    if (majorUnit_ == major && minorUnit_ == minor) return;
    majorUnit_ = major;
    minorUnit_ = minor;
    SetChanged(true);
}

void TTrendTimeScale::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendTimeScale*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    BeginUpdate();
    majorUnit_ = other->majorUnit_;
    minorUnit_ = other->minorUnit_;
    pixelsPerSecond_ = other->pixelsPerSecond_;
    majorTickLength_ = other->majorTickLength_;
    scaleSize_ = other->scaleSize_;
    fillColor_ = other->fillColor_;
    takingFont_ = true;
    origFont_.Assign(other->origFont_);
    takingFont_ = false;
    useParentFont_ = other->useParentFont_;
    dateFormat_ = other->dateFormat_;
    timeFormat_ = other->timeFormat_;
    visible_ = other->visible_;
    anotherSide_ = other->anotherSide_;
    automaticUnits_ = other->automaticUnits_;
    labelSpacing_ = other->labelSpacing_;
    // A vertical trend replaces its time scale after loading: the stored axis look must survive that.
    axisColor_ = other->axisColor_;
    lineWidth_ = other->lineWidth_;
    majorWidth_ = other->majorWidth_;
    BuildLabelFormat();
    SetChanged(true);
    EndUpdate();
}

// --- grid ---

VELMORA_DESCRIBE(TTrendGrid) {
    c.Property("MajorLineColor", &TTrendGrid::MajorLineColor, &TTrendGrid::SetMajorLineColor).Default(clGray);
    c.Property("MajorLineWidth", &TTrendGrid::MajorLineWidth, &TTrendGrid::SetMajorLineWidth).Default(1);
    c.Property("MajorLineStyle", &TTrendGrid::MajorLineStyle, &TTrendGrid::SetMajorLineStyle)
        .Default(TPenStyle::psSolid);
    c.Property("MinorLineColor", &TTrendGrid::MinorLineColor, &TTrendGrid::SetMinorLineColor).Default(clSilver);
    c.Property("MinorLineWidth", &TTrendGrid::MinorLineWidth, &TTrendGrid::SetMinorLineWidth).Default(1);
    c.Property("MinorLineStyle", &TTrendGrid::MinorLineStyle, &TTrendGrid::SetMinorLineStyle)
        .Default(TPenStyle::psSolid);
}

void TTrendGrid::SetMajorLineWidth(int width) {
    if (width >= 1) Change(majorLineWidth_, width);
}

void TTrendGrid::SetMinorLineWidth(int width) {
    if (width >= 1) Change(minorLineWidth_, width);
}

void TTrendGrid::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendGrid*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    SetMajorLineColor(other->majorLineColor_);
    SetMajorLineWidth(other->majorLineWidth_);
    SetMajorLineStyle(other->majorLineStyle_);
    SetMinorLineColor(other->minorLineColor_);
    SetMinorLineWidth(other->minorLineWidth_);
    SetMinorLineStyle(other->minorLineStyle_);
    EndUpdate();
}

// --- view ---

VELMORA_DESCRIBE(TCustomTrendView) {}

TCustomTrendView::TCustomTrendView() {
    const TrendTimeWindow window = DefaultTimeWindow();
    startTime_ = window.start;
    endTime_ = window.end;
    currentTime_ = window.current;
    SetControlOption(TControlOption::csAcceptsControls);
    SetControlOption(TControlOption::csOpaque);
    SetParentColor(false);
    SetColor(clBtnFace);
}

void TCustomTrendView::Init() {
    Inherited::Init();
    timeScale_ = CreateTimeScale();
    timeScale_->OnChange = [this](TObject& sender) { ElementChanged(sender); };
    grid_ = std::make_unique<TTrendGrid>(this);
    grid_->OnChange = [this](TObject& sender) { ElementChanged(sender); };
    CreateChannelCollections();
    CreateElements();
}

void TCustomTrendView::CreateChannelCollections() {
    channels_ = CreateChannels();
    groupsMode_ = TChannelGroupsMode::cgNone;
    autoGroups_ = std::make_unique<TAutoTrendViewChannelGroups>(this);
    userGroups_ = std::make_unique<TUserTrendViewChannelGroups>(this);
}

void TCustomTrendView::DestroyChannels() {
    ClearGroups();
    channels_->UnbindAll();
    ClearChannels();
}

void TCustomTrendView::Done() {
    SetTrendServer(nullptr);
    DestroyElements();
    DestroyChannels();
    ReleaseSnapshot();
    Inherited::Done();
}

std::unique_ptr<TTrendTimeScale> TCustomTrendView::CreateTimeScale() {
    return std::make_unique<TTrendTimeScale>(this);
}

std::unique_ptr<TTrendViewChannels> TCustomTrendView::CreateChannels() {
    return std::make_unique<TTrendViewChannels>(this);
}

void TCustomTrendView::CreateElements() {
    CreateLegend();
    CreateScales();
    CreateTrendField();
}

void TCustomTrendView::SetParts(TTrendValueScale* valueScale, TTrendField* field) {
    if (valueScale != nullptr) valueScale_ = valueScale;
    if (field != nullptr) trendField_ = field;
}

void TCustomTrendView::SetValueScale(const TTrendValueScale& value) {
    if (valueScale_ != nullptr) valueScale_->Assign(value);
}

void TCustomTrendView::SetTrendField(const TTrendField& value) {
    if (trendField_ != nullptr) trendField_->Assign(value);
}

void TCustomTrendView::ReplaceTimeScale(std::unique_ptr<TTrendTimeScale> scale) {
    scale->Assign(*timeScale_);
    scale->OnChange = [this](TObject& sender) { ElementChanged(sender); };
    timeScale_ = std::move(scale);
}

void TCustomTrendView::ClearChannels() {
    if (IsDestroying()) return channels_->Clear();
    Notify(kChannelsClearing);
    channels_->Clear();
    Notify(kChannelsCleared);
}

void TCustomTrendView::ClearGroups() {
    if (IsDestroying()) {
        autoGroups_->Clear();
        userGroups_->Clear();
        return;
    }
    Notify(kGroupsClearing);
    autoGroups_->Clear();
    userGroups_->Clear();
    Notify(kGroupsChanged);
}

TTrendViewChannelGroups& TCustomTrendView::GetGroups() {
    if (groupsMode_ == TChannelGroupsMode::cgUser) return *userGroups_;
    return *autoGroups_;
}

void TCustomTrendView::SetGroupsMode(TChannelGroupsMode mode) {
    if (IsLoading()) {
        groupsMode_ = mode;
        return;
    }
    if (mode == groupsMode_) return;
    groupsMode_ = mode;
    if (mode == TChannelGroupsMode::cgUser) {
        autoGroups_->SetGroupMode(TChannelGroupsMode::cgNone);
        if (userGroups_->Count() == 0) userGroups_->Rebuild(*channels_);
    } else {
        autoGroups_->SetGroupMode(mode);
    }
}

void TCustomTrendView::SetTrendServer(TCustomTrendServer* server) {
    if (server == server_.Get()) return;
    Detach();
    if (server == nullptr) return;
    Attach(*server);
}

void TCustomTrendView::Detach() {
    TCustomTrendServer* const old = server_.Get();
    if (old == nullptr) return;
    channels_->UnbindAll();
    if (snapshot_ == old) {
        snapshot_ = nullptr;
        channels_->SetSnapshotServer(nullptr);
    }
    old->DetachView(*this);
    old->RemoveFreeNotification(*this);
    server_ = nullptr;
}

void TCustomTrendView::Attach(TCustomTrendServer& server) {
    server_ = &server;
    server.AttachView(*this);
    server.FreeNotification(*this);
    CopyRangeFrom(&server);
    channels_->BindAll(&server);
    autoGroups_->RecalcAll();
    userGroups_->RecalcAll();
    UpdateChannelMapping();
    Invalidate();
}

TCustomTrendServer* TCustomTrendView::EffectiveServer() const {
    return IsLocked() ? snapshot_ : server_.Get();
}

void TCustomTrendView::CopyRangeFrom(const TCustomTrendServer* server) {
    if (server == nullptr) return;
    startTime_ = server->StartTime();
    endTime_ = server->EndTime();
    currentTime_ = server->CurrentTime();
    timeAxis_ = server->TimeAxis();
}

void TCustomTrendView::SetLockState(TTrendLock state) {
    if (state == lockState_) return;
    lockState_ = state;
    if (state != TTrendLock::Live) {
        TakeSnapshot();
    } else {
        ReleaseSnapshot();
    }
    CopyRangeFrom(EffectiveServer());
    channels_->SetSnapshotServer(snapshot_);
    Notify(kLockChanged);
}

void TCustomTrendView::TakeSnapshot() {
    ReleaseSnapshot();
    TCustomTrendServer* const server = server_.Get();
    if (server == nullptr) return;
    if (server->StaticValues()) {
        snapshot_ = server;
        return;
    }
    Owned<TCustomTrendServer> copy = NewOwned<TCustomTrendServer>();
    if (channels_->Count() > 0) {
        std::vector<std::int32_t> points;
        for (const TTrendViewChannel& channel : channels_->Items()) points.push_back(channel.GetPointId());
        server->CopyTo(copy.Get(), points);
    }
    ownSnapshot_ = std::move(copy);
    snapshot_ = ownSnapshot_.Get();
}

void TCustomTrendView::ReleaseSnapshot() {
    snapshot_ = nullptr;
    channels_->SetSnapshotServer(nullptr);
    ownSnapshot_.Reset();
}

void TCustomTrendView::SetScaleMode(TTrendScaleMode mode) {
    if (mode == scaleMode_) return;
    scaleMode_ = mode;
    channels_->BeginUpdate();
    channels_->EndUpdate();
}

void TCustomTrendView::SetTrendKind(TTrendKind kind) {
    if (kind == trendKind_) return;
    trendKind_ = kind;
    TrendKindChanged();
    SetChanged(true);
}

void TCustomTrendView::SetTrendStyle(TTrendStyle style) {
    if (style == trendStyle_) return;
    trendStyle_ = style;
    RepaintField();
}

void TCustomTrendView::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) DoChange();
}

void TCustomTrendView::ChannelsUpdated(bool all) {
    if (updateCount_ > 0) return;
    UpdateChannelMapping();
    SetChanged(true);
    Notify(all ? kChannelsChanged : kChannelChanged);
    Invalidate();
}

void TCustomTrendView::GroupsUpdated() {
    if (updateCount_ > 0) return;
    SetChanged(true);
    Notify(kGroupsChanged);
    Invalidate();
}

void TCustomTrendView::RebuildAutoGroups() {
    if (groupsMode_ == TChannelGroupsMode::cgUnits || groupsMode_ == TChannelGroupsMode::cgMinMax ||
        groupsMode_ == TChannelGroupsMode::cgMinMaxUnits) {
        autoGroups_->Rebuild(*channels_);
    }
}

void TCustomTrendView::DeleteChannel(int index) {
    if (index < 0 || index >= channels_->Count()) return;
    {
        BeginUpdate();
        const ScopeExit end{[&] { EndUpdate(); }};
        Notify(kChannelDeleting, index);
        TTrendViewChannel& channel = (*channels_)[index];
        autoGroups_->RemoveChannel(&channel);
        userGroups_->RemoveChannel(&channel);
        channels_->Delete(index);
    }
    Notify(kChannelDeleted, index);
}

int TCustomTrendView::IndexOfPointChannel(std::int32_t pointId) const {
    for (int i = 0; i < channels_->Count(); ++i) {
        const TTrendViewChannel& channel = (*channels_)[i];
        if (channel.GetValueKind() == TTrendValueKind::tsPoint && channel.GetPointId() == pointId) return i;
    }
    return -1;
}

int TCustomTrendView::SelectedChannelIndex() const {
    for (int i = 0; i < channels_->Count(); ++i) {
        if ((*channels_)[i].Selected()) return i;
    }
    return -1;
}

void TCustomTrendView::ToggleSelection(int index) {
    if (index == -1) return UnselectChannel(-1);
    SelectChannel(index);
}

void TCustomTrendView::SelectChannel(int index) {
    if (index < 0 || index >= channels_->Count()) return;
    {
        channels_->BeginUpdate();
        const ScopeExit end{[&] { channels_->EndUpdate(); }};
        for (int i = 0; i < channels_->Count(); ++i) (*channels_)[i].SetSelected(i == index);
    }
    Notify(kSelectionChanged, index, 1);
}

void TCustomTrendView::UnselectChannel(int index) {
    if (index < -1 || index >= channels_->Count()) return;
    for (int i = 0; i < channels_->Count(); ++i) {
        if (index == -1 || i == index) (*channels_)[i].SetSelected(false);
    }
    Notify(kSelectionChanged, index, 0);
}

void TCustomTrendView::CursorEvent(int x, int y, int flags) {
    CursorChanged(x, y, flags);
    if (OnCursor) OnCursor(*this, x, y, flags);
}

void TCustomTrendView::Notify(int kind, int /*arg0*/, int /*arg1*/) {
    switch (kind) {
        case kChannelDeleted:
        case kChannelsCleared:
        case kChannelsChanged:
        case kChannelChanged:
        case kGroupsChanged:
            ChannelsChanged();
            GroupsChanged();
            UpdateChannelMapping();
            UpdateValueScaleAxis();
            RepaintField();
            break;
        default: break;
    }
}

void TCustomTrendView::RepaintField() {
    if (trendField_ != nullptr) trendField_->Invalidate();
}

void TCustomTrendView::DropChannelsOf(const TCustomTrendServer& server) {
    const TTrendServerChannel* const going = server.DeletingChannel();
    if (going != nullptr) {
        channels_->ForgetChannel(going);
        return;
    }
    for (TTrendViewChannel& channel : channels_->Items()) {
        TTrendServerChannel* const held = channel.ServerChannel();
        if (held != nullptr && held->Server() == &server) channel.ForgetChannel(held);
        TTrendServerChannel* const frozen = channel.SnapshotChannel();
        if (frozen != nullptr && frozen->Server() == &server) channel.ForgetChannel(frozen);
    }
}

void TCustomTrendView::ServerNotify(TCustomTrendServer& server, int code) {
    switch (code) {
        case kServerDestroying:
            if (snapshot_ == &server) snapshot_ = nullptr;  // a shared snapshot goes with its server
            DropChannelsOf(server);
            if (&server == server_.Get()) SetTrendServer(nullptr);
            break;
        case kDataBegin:
        case kDataEnd: ServerDataChanged(server, code == kDataBegin); break;
        case kWindowChanged: ServerRangeChanged(server); break;
        case kUnusedChannelDeleting:
        case kChannelExtracting:
        case kAllChannelsDeleting: DropChannelsOf(server); break;
        case kParamsRefreshed: ServerParamsChanged(server); break;
        default: break;
    }
}

void TCustomTrendView::ServerRangeChanged(TCustomTrendServer& server) {
    if (!IsLocked() && &server == server_.Get()) CopyRangeFrom(&server);
}

void TCustomTrendView::Loaded() {
    Inherited::Loaded();
    autoGroups_->ResolveChannels(*channels_);
    userGroups_->ResolveChannels(*channels_);
}

void TCustomTrendView::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (&component == server_.Get()) {
        channels_->ForgetChannel(nullptr);
        server_ = nullptr;
    }
    if (&component == valueScale_) valueScale_ = nullptr;
    if (&component == trendField_) trendField_ = nullptr;
}

void TCustomTrendView::FontChanged() {
    for (TControl* const child : Controls()) {
        if (auto* const notices = dynamic_cast<IElementParentNotices*>(child)) notices->ParentOrigFontChanged();
    }
    timeScale_->TakeParentFont();
    Inherited::FontChanged();
}

void TCustomTrendView::Paint(TCanvas& canvas) {
    canvas.font = ScaledFont();
    canvas.FillRect(canvas.ClipRect(), Color());
    if (bevelKind_ != TBevelKind::bkNone) canvas.FrameRect(ClientRect(), clBtnShadow);
}

void TCustomTrendView::SetBevelKind(TBevelKind kind) {
    if (kind == bevelKind_) return;
    bevelKind_ = kind;
    Realign();
    Invalidate();
}

TRect TCustomTrendView::InsideBevel(const TRect& rect) const {
    constexpr int kBevelWidth = 1;
    return bevelKind_ == TBevelKind::bkNone ? rect : rect.Inflated(-kBevelWidth, -kBevelWidth);
}

}  // namespace velmora
