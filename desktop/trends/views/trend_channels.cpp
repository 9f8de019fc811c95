#include "desktop/trends/views/trend_channels.h"

#include <algorithm>
#include <cmath>

#include "desktop/trends/views/trend_view.h"
#include "platform/base/collation.h"
#include "platform/base/format.h"
#include "platform/base/scope_exit.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/text/nodes.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kRangeTolerance = 1e-6;
constexpr double kWholeNoise = 5e-8;
// Where the rounding of the automatic range may err: 0.7 / 0.1 is just below 7.
constexpr double kRoundingTolerance = 1e-9;

bool Differs(double a, double b) {
    return std::fabs(a - b) > kRangeTolerance;
}

// Away from zero, except for a fraction that is only noise.
int RoundOutwardFine(double value) {
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    if (std::fabs(fraction) <= kWholeNoise) return static_cast<int>(whole);
    return static_cast<int>(whole + (value < 0 ? -1 : 1));
}

double FloorFine(double value) {
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < kRoundingTolerance ? nearest : std::floor(value);
}

double CeilFine(double value) {
    const double nearest = std::round(value);
    return std::fabs(value - nearest) < kRoundingTolerance ? nearest : std::ceil(value);
}

const std::string& OthersGroupName() {
    static const std::string name{"Остальные каналы"_cp};
    return name;
}

bool SameUnitsLocale(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

bool SameUnitsLatin(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

// --- value source ---

VELMORA_DESCRIBE(TTrendValueSource) {
    c.Property("Kind", &TTrendValueSource::Kind, &TTrendValueSource::SetKind).Default(TTrendValueKind::tsPoint);
    c.Property("PointId", &TTrendValueSource::PointId, &TTrendValueSource::SetPointId).Default(0);
    c.Property("VarName", &TTrendValueSource::VarName, &TTrendValueSource::SetVarName);
}

TTrendValueSource::TTrendValueSource(TTrendViewChannel* channel) : channel_{channel} {
    Reset();
    SetChanged(true);
}

void TTrendValueSource::SetPointId(std::int32_t pointId) {
    if (pointId < 0) return;
    Change(pointId_, pointId);
}

void TTrendValueSource::SetPoint(std::int32_t pointId) {
    BeginUpdate();
    SetKind(TTrendValueKind::tsPoint);
    SetPointId(pointId);
    EndUpdate();
}

void TTrendValueSource::Reset() {
    kind_ = TTrendValueKind::tsPoint;
    pointId_ = 0;
    deleteOnError_ = true;
}

void TTrendValueSource::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendValueSource*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    BeginUpdate();
    SetKind(other->kind_);
    SetPointId(other->pointId_);
    SetVarName(other->varName_);
    EndUpdate();
}

// --- range index ---

void TValueRangeIndex::SetWindow(std::int32_t lo, std::int32_t hi) {
    if (lo != Lo || hi != Hi) Reset();
    Lo = lo;
    Hi = hi;
}

void TValueRangeIndex::Visit(std::int32_t index, std::int32_t position) {
    Max = std::max(Max, index);
    const bool pastStart = Reversed ? position < Lo : position > Lo;
    if (pastStart) {
        const bool inside = Reversed ? position >= Hi : position <= Hi;
        if (inside || Last == -1) Last = index;
        return;
    }
    if (Last == -1) First = index;
}

// --- view channel ---

VELMORA_DESCRIBE(TTrendViewChannel) {
    c.Object("ValueSource",
             [](const TTrendViewChannel& self) -> const TTrendValueSource& { return *self.valueSource_; });
    c.Property("Color", &TTrendViewChannel::Color, &TTrendViewChannel::SetColor).Default(TColor{255});
    c.Property("Interpolation", &TTrendViewChannel::Interpolation, &TTrendViewChannel::SetInterpolation)
        .Default(TChannelInterpolation::ciNone);
    c.Property("LineWidth", &TTrendViewChannel::LineWidth, &TTrendViewChannel::SetLineWidth).Default(1);
    c.Property("MarkerFillColor", &TTrendViewChannel::MarkerFillColor, &TTrendViewChannel::SetMarkerFillColor)
        .Default(TColor{16777215});
    c.Property("MarkerType", &TTrendViewChannel::MarkerType, &TTrendViewChannel::SetMarkerType)
        .Default(TChannelMarkerType::mtRect);
    c.Property("MarkerSize", &TTrendViewChannel::MarkerSize, &TTrendViewChannel::SetMarkerSize)
        .Default(kDefaultMarkerSize);
    c.Property("UserMax", &TTrendViewChannel::UserMax, &TTrendViewChannel::SetUserMax).Default(100.0);
    c.Property("UserMin", &TTrendViewChannel::UserMin, &TTrendViewChannel::SetUserMin).Default(0.0);
    c.Property("ValueFormat", &TTrendViewChannel::ValueFormat, &TTrendViewChannel::SetValueFormat);
}

TTrendViewChannel::TTrendViewChannel() : valueSource_{std::make_unique<TTrendValueSource>(this)} {
    const TrendChannelRecord& defaults = kDefaultChannelRecord;
    color_ = defaults.Color;
    lineWidth_ = defaults.LineWidth;
    interpolation_ = defaults.Interpolation;
    markerFillColor_ = defaults.MarkerFillColor;
    markerType_ = defaults.MarkerType;
    markerSize_ = defaults.MarkerSize;
    userMin_ = defaults.UserMin;
    userMax_ = defaults.UserMax;
    valueSource_->OnChange = [this](TObject&) { ValueSourceChanged(); };
}

TTrendViewChannel::~TTrendViewChannel() {
    Unbind();
}

void TTrendViewChannel::Init() {
    // The channel's own kind of source, now that virtual calls reach the descendant.
    std::unique_ptr<TTrendValueSource> source = CreateValueSource();
    if (source == nullptr) return;
    source->Assign(*valueSource_);
    valueSource_ = std::move(source);
    valueSource_->OnChange = [this](TObject&) { ValueSourceChanged(); };
}

TCustomTrendView* TTrendViewChannel::View() const {
    const auto* const channels = dynamic_cast<const TTrendViewChannels*>(Collection());
    return channels == nullptr ? nullptr : channels->View();
}

bool TTrendViewChannel::Bind(TCustomTrendServer* server) {
    Unbind();
    if (GetValueKind() != TTrendValueKind::tsPoint || GetPointId() <= 0 || server == nullptr) return false;
    serverChannel_ = &server->AcquireChannel(GetPointId(), server->DefMaxDataCount());
    boundServer_ = server;
    return true;
}

void TTrendViewChannel::Unbind() {
    TTrendServerChannel* const channel = std::exchange(serverChannel_, nullptr);
    TCustomTrendServer* const server = std::exchange(boundServer_, nullptr);
    if (channel != nullptr && server != nullptr) server->ReleaseChannel(*channel);
}

void TTrendViewChannel::ForgetChannel(const TTrendServerChannel* channel) {
    if (channel == nullptr || serverChannel_ == channel) {
        serverChannel_ = nullptr;
        boundServer_ = nullptr;
    }
    if (channel == nullptr || snapshotChannel_ == channel) snapshotChannel_ = nullptr;
}

void TTrendViewChannel::SetSnapshotServer(TCustomTrendServer* server) {
    snapshotChannel_ = server == nullptr ? nullptr : server->FindChannel(GetPointId());
}

std::string TTrendViewChannel::GetPointName() const {
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? std::string{} : data->PointName();
}

std::string TTrendViewChannel::GetDescription() const {
    if (GetValueKind() == TTrendValueKind::tsVar) {
        std::string text;
        GetVarDescription(text);
        return text;
    }
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? std::string{} : data->Description();
}

std::string TTrendViewChannel::GetEuUnits() const {
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? std::string{} : data->EuUnits();
}

double TTrendViewChannel::GetEuMin() const {
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? 0 : data->EuMin();
}

double TTrendViewChannel::GetEuMax() const {
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? 0 : data->EuMax();
}

std::int16_t TTrendViewChannel::GetDataType() const {
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? static_cast<std::int16_t>(TrendDataType::Lreal) : data->DataType();
}

std::string TTrendViewChannel::GetName() const {
    return GetValueKind() == TTrendValueKind::tsPoint ? GetPointName() : GetVarName();
}

void TTrendViewChannel::SetMarkerSize(std::int32_t size) {
    if (size >= 1) ChangeValue(markerSize_, size);
}

void TTrendViewChannel::SetLineWidth(std::int32_t width) {
    if (width >= 1) ChangeValue(lineWidth_, width);
}

std::string TTrendViewChannel::ValueFormat() const {
    if (!valueFormat_.empty()) return valueFormat_;
    const TTrendServerChannel* const data = DataChannel();
    return data == nullptr ? std::string{} : data->EuFormat();
}

void TTrendViewChannel::SetUserMin(double value) {
    if (!Differs(userMin_, value)) return;
    userMin_ = value;
    MarkRangeChanged(true);
    Changed(false);
}

void TTrendViewChannel::SetUserMax(double value) {
    if (!Differs(userMax_, value)) return;
    userMax_ = value;
    MarkRangeChanged(true);
    Changed(false);
}

void TTrendViewChannel::MarkRangeChanged(bool changed) {
    if (changed && suppressRangeMark_) return;
    rangeChanged_ = changed;
}

void TTrendViewChannel::ValueSourceChanged() {
    TCustomTrendView* const view = View();
    Bind(view == nullptr ? nullptr : view->TrendServer());
    MarkRangeChanged(true);
    Changed(false);
}

void TTrendViewChannel::GetSettings(TrendChannelRecord& record) const {
    record.Kind = GetValueKind();
    record.PointId = GetPointId();
    record.VarName = GetVarName();
    record.DeleteOnError = valueSource_->DeleteOnError();
    const TTrendServerChannel* const data = DataChannel();
    record.DataType = data == nullptr ? static_cast<std::int16_t>(TrendDataType::Lreal) : data->DataType();
    record.Units = data == nullptr ? std::string{} : data->EuUnits();
    record.EuMin = data == nullptr ? 0 : data->EuMin();
    record.EuMax = data == nullptr ? 0 : data->EuMax();
    record.PointName = data == nullptr ? std::string{} : data->PointName();
    record.Description = data == nullptr ? std::string{} : data->Description();
    record.LLLimit = data == nullptr ? 0 : data->LLLimit();
    record.LLimit = data == nullptr ? 0 : data->LLimit();
    record.HLimit = data == nullptr ? 0 : data->HLimit();
    record.HHLimit = data == nullptr ? 0 : data->HHLimit();
    record.ValueFormat = ValueFormat();
    record.Color = color_;
    record.LineWidth = lineWidth_;
    record.Interpolation = interpolation_;
    record.MarkerFillColor = markerFillColor_;
    record.MarkerType = markerType_;
    record.MarkerSize = markerSize_;
    record.ScaleMode = scaleMode_;
    record.UserMin = userMin_;
    record.UserMax = userMax_;
    record.Limits = limits_;
}

void TTrendViewChannel::SetSettings(const TrendChannelRecord& record) {
    color_ = record.Color;
    lineWidth_ = record.LineWidth;
    interpolation_ = record.Interpolation;
    markerFillColor_ = record.MarkerFillColor;
    markerType_ = record.MarkerType;
    markerSize_ = record.MarkerSize;
    valueFormat_ = record.ValueFormat;
    scaleMode_ = record.ScaleMode;
    userMin_ = record.UserMin;
    userMax_ = record.UserMax;
    limits_ = record.Limits;
    TTrendValueSource& source = *valueSource_;
    const bool same =
        source.Kind() == record.Kind && source.PointId() == record.PointId && source.VarName() == record.VarName;
    source.BeginUpdate();
    source.SetKind(record.Kind);
    source.SetPointId(record.PointId);
    source.SetVarName(record.VarName);
    source.EndUpdate();
    if (same) {
        // The source did not change, so nothing rebound: bind anyway, for a channel that is new to its view.
        ValueSourceChanged();
    }
}

void TTrendViewChannel::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendViewChannel*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    color_ = other->color_;
    markerType_ = other->markerType_;
    markerFillColor_ = other->markerFillColor_;
    markerSize_ = other->markerSize_;
    valueFormat_ = other->valueFormat_;
    lineWidth_ = other->lineWidth_;
    interpolation_ = other->interpolation_;
    scaleMode_ = other->scaleMode_;
    userMin_ = other->userMin_;
    userMax_ = other->userMax_;
    limits_ = other->limits_;
    MarkRangeChanged(true);
    Changed(false);
}

TTrendScaleMode TTrendViewChannel::EffectiveScaleMode() const {
    const TCustomTrendView* const view = View();
    if (view == nullptr || view->ScaleMode() == TTrendScaleMode::tsmUser) return scaleMode_;
    return view->ScaleMode();
}

double TTrendViewChannel::ScaleMin() const {
    switch (EffectiveScaleMode()) {
        case TTrendScaleMode::tsmUser: return userMin_;
        case TTrendScaleMode::tsmAuto: return autoMin_;
        default: return GetEuMin();
    }
}

double TTrendViewChannel::ScaleMax() const {
    switch (EffectiveScaleMode()) {
        case TTrendScaleMode::tsmUser: return userMax_;
        case TTrendScaleMode::tsmAuto: return autoMax_;
        default: return GetEuMax();
    }
}

double TTrendViewChannel::DisplayMin() const {
    return EffectiveScaleMode() == TTrendScaleMode::tsmPercent ? 0 : ScaleMin();
}

double TTrendViewChannel::DisplayMax() const {
    return EffectiveScaleMode() == TTrendScaleMode::tsmPercent ? 100 : ScaleMax();
}

void TTrendViewChannel::SetPixelRange(int minPixel, int maxPixel) {
    const double low = ScaleMin();
    const double span = ScaleMax() - low;
    if (minPixel != maxPixel && span != 0 && std::isfinite(span)) {
        pixelFactor_ = span / (maxPixel - minPixel);
        pixelOffset_ = minPixel - low / pixelFactor_;
    } else {
        // An empty range or band: every value lies on the minimum's pixel.
        pixelFactor_ = std::numeric_limits<double>::infinity();
        pixelOffset_ = minPixel;
    }
}

int TTrendViewChannel::PixelMap::Pixel(double value) const {
    if (std::isnan(value)) value = low;
    value = std::max(std::min(value, high), low);
    if (std::isinf(factor)) return RoundOutwardFine(offset);
    return RoundOutwardFine(offset + value / factor);
}

void TTrendViewChannel::ResetDataRange(double value) {
    hasDataRange_ = std::isfinite(value);
    dataMin_ = dataMax_ = hasDataRange_ ? value : 0;
}

void TTrendViewChannel::UpdateDataRange(double value) {
    if (!std::isfinite(value)) return;  // an infinite or missing value would make the range endless
    if (!hasDataRange_) return ResetDataRange(value);
    dataMin_ = std::min(dataMin_, value);
    dataMax_ = std::max(dataMax_, value);
}

bool TTrendViewChannel::RoundAutoRange() {
    if (!hasDataRange_) return false;
    double span = dataMax_ - dataMin_;
    double newMin = 0;
    double newMax = 0;
    if (span != 0) {
        int exponent = 0;
        if (span >= 1) {
            // The extremes are finite but their distance may not be: the exponent stops at the largest power.
            while (span > 10 && exponent < std::numeric_limits<double>::max_exponent10) {
                span /= 10;
                ++exponent;
            }
        } else {
            while (span < 0.1) {
                span *= 10;
                --exponent;
            }
        }
        const double unit = std::pow(10.0, exponent);
        newMin = FloorFine(dataMin_ / unit) * unit;
        newMax = CeilFine(dataMax_ / unit) * unit;
    } else {
        newMin = std::floor(dataMin_);
        newMax = newMin + 1;
    }
    if (newMin == autoMin_ && newMax == autoMax_) return false;
    autoMin_ = newMin;
    autoMax_ = newMax;
    Changed(false);
    return true;
}

// --- channel collection ---

VELMORA_DESCRIBE(TTrendViewChannels) {
    c.Property("ChannelCount", &TTrendViewChannels::ChannelCount, &TTrendViewChannels::SetChannelCount).Stored(false);
}

TTrendViewChannels::TTrendViewChannels(TCustomTrendView* view, const ClassInfo& itemClass)
    : TCollectionOf<TTrendViewChannel>{view, itemClass}, view_{view} {}

void TTrendViewChannels::SetChannelCount(int count) {
    if (count < 0) return;
    count = std::min(count, kMaxTrendChannels);
    if (count == Count()) return;
    if (view_ != nullptr) {
        view_->Notify(kChannelCountChanging);
        view_->AutoGroups().BeginUpdate();
        view_->UserGroups().BeginUpdate();
    }
    const ScopeExit after{[&] {
        if (view_ == nullptr) return;
        view_->Notify(kChannelsChanged);
        view_->AutoGroups().EndUpdate();
        view_->UserGroups().EndUpdate();
    }};
    BeginUpdate();
    const ScopeExit endUpdate{[&] { EndUpdate(); }};
    while (Count() < count) {
        const TColor color = NextFreeColor(TColor{0x0000FF});
        TTrendViewChannel& channel = Add();
        channel.SetColor(color);
        if (view_ != nullptr) {
            view_->AutoGroups().AddChannel(&channel);
            view_->UserGroups().AddChannel(&channel);
        }
    }
    while (Count() > count) {
        TTrendViewChannel& last = (*this)[Count() - 1];
        if (view_ != nullptr) {
            view_->AutoGroups().RemoveChannel(&last);
            view_->UserGroups().RemoveChannel(&last);
        }
        Delete(Count() - 1);
    }
}

void TTrendViewChannels::BindAll(TCustomTrendServer* server) {
    for (TTrendViewChannel& channel : Items()) {
        channel.Bind(server);
        channel.RangeIndex().Reset();
    }
}

void TTrendViewChannels::UnbindAll() {
    for (TTrendViewChannel& channel : Items()) {
        channel.Unbind();
        channel.RangeIndex().Reset();
    }
}

void TTrendViewChannels::SetSnapshotServer(TCustomTrendServer* server) {
    for (TTrendViewChannel& channel : Items()) {
        channel.SetSnapshotServer(server);
        channel.RangeIndex().Reset();
    }
}

void TTrendViewChannels::ForgetChannel(const TTrendServerChannel* channel) {
    for (TTrendViewChannel& item : Items()) item.ForgetChannel(channel);
}

std::vector<TrendChannelRecord> TTrendViewChannels::GetSettings() const {
    std::vector<TrendChannelRecord> records(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) (*this)[i].GetSettings(records[static_cast<std::size_t>(i)]);
    return records;
}

void TTrendViewChannels::SetSettings(const std::vector<TrendChannelRecord>& records) {
    BeginUpdate();
    const ScopeExit endUpdate{[&] { EndUpdate(); }};
    SetChannelCount(static_cast<int>(records.size()));
    for (int i = 0; i < Count(); ++i) (*this)[i].SetSettings(records[static_cast<std::size_t>(i)]);
}

void TTrendViewChannels::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendViewChannels*>(&source);
    if (other == nullptr) return TCollection::Assign(source);
    SetSettings(other->GetSettings());
}

TColor TTrendViewChannels::NextFreeColor(TColor fallback) const {
    const auto colors = TrendBaseColors().first(kTrendNewColorCount);
    for (const TColor color : colors) {
        if (IndexOfColor(color) < 0) return color;
    }
    return fallback;
}

int TTrendViewChannels::IndexOfColor(TColor color) const {
    for (int i = 0; i < Count(); ++i) {
        if ((*this)[i].Color() == color) return i;
    }
    return -1;
}

bool TTrendViewChannels::AnyRangeChanged() const {
    return std::ranges::any_of(Items(), [](const TTrendViewChannel& channel) { return channel.RangeChanged(); });
}

void TTrendViewChannels::SetSuppressRangeMarks(bool suppress) {
    for (TTrendViewChannel& channel : Items()) channel.SetSuppressRangeMark(suppress);
}

void TTrendViewChannels::ResetRangeIndexes() {
    for (TTrendViewChannel& channel : Items()) channel.RangeIndex().Reset();
}

void TTrendViewChannels::Update(TCollectionItem* item) {
    if (view_ == nullptr) return;
    view_->ChannelsUpdated(item == nullptr);
    if (!AnyRangeChanged()) return;
    view_->RebuildAutoGroups();
    // The user's groups keep their channels; only their ranges follow.
    view_->UserGroups().RecalcAll();
}

// --- group ---

VELMORA_DESCRIBE(TTrendViewChannelGroup) {
    c.Property("GroupColor", &TTrendViewChannelGroup::GroupColor, &TTrendViewChannelGroup::SetGroupColor)
        .Default(TTrendViewChannelGroup::kDefaultColor);
    c.Property("GroupMax", &TTrendViewChannelGroup::GroupMax, &TTrendViewChannelGroup::SetGroupMax);
    c.Property("GroupMin", &TTrendViewChannelGroup::GroupMin, &TTrendViewChannelGroup::SetGroupMin);
    c.Property("GroupName", &TTrendViewChannelGroup::GroupName, &TTrendViewChannelGroup::SetGroupName);
    c.Property("Service", &TTrendViewChannelGroup::Service, &TTrendViewChannelGroup::SetService).Default(false);
    c.Property("UserGroupMax", &TTrendViewChannelGroup::UserGroupMax, &TTrendViewChannelGroup::SetUserGroupMax);
    c.Property("UserGroupMin", &TTrendViewChannelGroup::UserGroupMin, &TTrendViewChannelGroup::SetUserGroupMin);
}

int TTrendViewChannelGroup::AddChannel(TTrendViewChannel* channel, bool silent) {
    const int known = IndexOfChannel(channel);
    if (known >= 0) return known;
    channels_.push_back(channel);
    RecalcRange();
    if (!silent) Changed(false);
    return ChannelCount() - 1;
}

void TTrendViewChannelGroup::DeleteChannelAt(int index, bool silent) {
    if (index < 0 || index >= ChannelCount()) return;
    channels_.erase(channels_.begin() + index);
    RecalcRange();
    if (!silent) Changed(false);
}

void TTrendViewChannelGroup::RemoveChannel(const TTrendViewChannel* channel, bool silent) {
    DeleteChannelAt(IndexOfChannel(channel), silent);
}

int TTrendViewChannelGroup::IndexOfChannel(const TTrendViewChannel* channel) const {
    const auto found = std::ranges::find(channels_, channel);
    return found == channels_.end() ? -1 : static_cast<int>(found - channels_.begin());
}

bool TTrendViewChannelGroup::RecalcRange() {
    double low = 0;
    double high = 100;
    bool any = false;
    for (const TTrendViewChannel* channel : channels_) {
        if (channel == nullptr) continue;
        low = any ? std::min(low, channel->GetEuMin()) : channel->GetEuMin();
        high = any ? std::max(high, channel->GetEuMax()) : channel->GetEuMax();
        any = true;
    }
    const bool moved = Differs(low, groupMin_) || Differs(high, groupMax_);
    groupMin_ = low;
    groupMax_ = high;
    return moved;
}

void TTrendViewChannelGroup::PackChannels() {
    std::erase(channels_, nullptr);
    Changed(false);
}

void TTrendViewChannelGroup::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendViewChannelGroup*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    groupName_ = other->groupName_;
    groupMin_ = other->groupMin_;
    groupMax_ = other->groupMax_;
    groupColor_ = other->groupColor_;
    service_ = other->service_;
    channels_ = other->channels_;
    RecalcRange();
    Changed(false);
}

void TTrendViewChannelGroup::SetGroupName(std::string_view name) {
    if (groupName_ == name) return;
    groupName_ = name;
    Changed(false);
}

void TTrendViewChannelGroup::SetGroupMin(double value) {
    if (!Differs(groupMin_, value)) return;
    groupMin_ = value;
    Changed(false);
}

void TTrendViewChannelGroup::SetGroupMax(double value) {
    if (!Differs(groupMax_, value)) return;
    groupMax_ = value;
    Changed(false);
}

void TTrendViewChannelGroup::SetGroupColor(TColor color) {
    if (groupColor_ == color) return;
    groupColor_ = color;
    Changed(false);
}

void TTrendViewChannelGroup::SetUserGroupMin(double value) {
    if (!Differs(userGroupMin_, value)) return;
    userGroupMin_ = value;
    RecalcRange();
    Changed(false);
}

void TTrendViewChannelGroup::SetUserGroupMax(double value) {
    if (!Differs(userGroupMax_, value)) return;
    userGroupMax_ = value;
    RecalcRange();
    Changed(false);
}

void TTrendViewChannelGroup::ResolveChannels(TTrendViewChannels& channels) {
    if (storedIndexes.empty()) return;
    channels_.clear();
    for (const int index : storedIndexes) {
        TTrendViewChannel* const channel = index >= 0 && index < channels.Count() ? &channels[index] : nullptr;
        // A channel belongs to a group once: a stored list that names it again would leave the second entry
        // pointing at the channel after its removal from the group.
        if (channel == nullptr || IndexOfChannel(channel) < 0) channels_.push_back(channel);
    }
    storedIndexes.clear();
    RecalcRange();
}

void TTrendViewChannelGroup::DefineProperties(TFiler& filer) {
    Inherited::DefineProperties(filer);
    const auto read = [this](const TValueNode& node) {
        storedIndexes.clear();
        // An unreadable entry ends the list; what was read so far is kept.
        for (const TValueNode& item : node.elements) {
            if (item.kind != TValueKind::Integer) break;
            storedIndexes.push_back(item.AsInt());
        }
    };
    const auto write = [this] {
        TTreeList<TValueNode> items;
        for (const TTrendViewChannel* channel : channels_) {
            if (channel != nullptr) items.push_back(TValueNode::Integer(channel->Index()));
        }
        return TValueNode::List(std::move(items));
    };
    filer.DefineProperty("TrendChannels", read, write, !channels_.empty());
}

// --- group collections ---

VELMORA_DESCRIBE(TTrendViewChannelGroups) {
    c.Property("GroupCount", &TTrendViewChannelGroups::GroupCount).Stored(false);
    c.Property("GroupMode", &TTrendViewChannelGroups::GroupMode, &TTrendViewChannelGroups::SetGroupMode)
        .Default(TChannelGroupsMode::cgNone);
}

TTrendViewChannelGroups::TTrendViewChannelGroups(TCustomTrendView* view)
    : TCollectionOf<TTrendViewChannelGroup>{view}, view_{view} {}

void TTrendViewChannelGroups::SetGroupCount(int count) {
    if (count < 0 || count == Count()) return;
    BeginUpdate();
    while (Count() < count) {
        const std::string name = NewGroupName();
        Add().SetGroupName(name);
    }
    while (Count() > count) Delete(Count() - 1);
    EndUpdate();
}

void TTrendViewChannelGroups::SetGroupMode(TChannelGroupsMode mode) {
    if (mode == groupMode_) return;
    BeginUpdate();
    groupMode_ = mode;
    if (view_ != nullptr && !view_->IsLoading()) Rebuild(view_->Channels());
    EndUpdate();
}

bool TTrendViewChannelGroups::Fits(const TTrendViewChannelGroup& group, const TTrendViewChannel& channel) const {
    switch (groupMode_) {
        case TChannelGroupsMode::cgUnits: return SameUnitsLocale(group.GroupName(), channel.GetEuUnits());
        case TChannelGroupsMode::cgMinMax:
            return !Differs(group.GroupMax(), channel.GetEuMax()) && !Differs(group.GroupMin(), channel.GetEuMin());
        case TChannelGroupsMode::cgMinMaxUnits:
            return !Differs(group.GroupMax(), channel.GetEuMax()) && !Differs(group.GroupMin(), channel.GetEuMin()) &&
                   SameUnitsLatin(group.GroupName(), channel.GetEuUnits());
        default: return true;
    }
}

void TTrendViewChannelGroups::AddChannel(TTrendViewChannel* channel) {
    if (channel == nullptr || groupMode_ == TChannelGroupsMode::cgNone) return;
    BeginUpdate();
    const ScopeExit endUpdate{[&] { EndUpdate(); }};
    if (groupMode_ == TChannelGroupsMode::cgUser) {
        (*this)[OthersGroup()].AddChannel(channel, true);
        return;
    }
    for (TTrendViewChannelGroup& group : Items()) {
        if (Fits(group, *channel)) {
            group.AddChannel(channel, true);
            return;
        }
    }
    const TColor color = NextFreeGroupColor(TTrendViewChannelGroup::kDefaultColor);
    TTrendViewChannelGroup& group = Add();
    group.SetGroupColor(color);
    if (groupMode_ != TChannelGroupsMode::cgMinMax) group.SetGroupName(channel->GetEuUnits());
    group.AddChannel(channel, true);
}

void TTrendViewChannelGroups::RemoveChannel(const TTrendViewChannel* channel) {
    for (TTrendViewChannelGroup& group : Items()) group.RemoveChannel(channel, true);
}

void TTrendViewChannelGroups::MoveChannel(TTrendViewChannel* channel, int fromGroup, int toGroup) {
    if (fromGroup >= 0 && fromGroup < Count()) (*this)[fromGroup].RemoveChannel(channel);
    if (toGroup >= 0 && toGroup < Count()) (*this)[toGroup].AddChannel(channel);
}

void TTrendViewChannelGroups::Rebuild(TTrendViewChannels& channels) {
    BeginUpdate();
    Clear();
    for (TTrendViewChannel& channel : channels.Items()) AddChannel(&channel);
    EndUpdate();
}

void TTrendViewChannelGroups::Regroup() {
    bool changed = false;
    if (groupMode_ == TChannelGroupsMode::cgUnits || groupMode_ == TChannelGroupsMode::cgMinMax ||
        groupMode_ == TChannelGroupsMode::cgMinMaxUnits) {
        std::vector<TTrendViewChannel*> misfits;
        for (TTrendViewChannelGroup& group : Items()) {
            for (int i = group.ChannelCount() - 1; i >= 0; --i) {
                TTrendViewChannel* const channel = group.GetChannel(i);
                if (channel != nullptr && !Fits(group, *channel)) {
                    group.DeleteChannelAt(i, true);
                    misfits.push_back(channel);
                }
            }
        }
        for (TTrendViewChannel* const channel : misfits) AddChannel(channel);
        changed = !misfits.empty();
    } else {
        for (TTrendViewChannelGroup& group : Items()) changed = group.RecalcRange() || changed;
    }
    if (changed) Pack();
}

void TTrendViewChannelGroups::RecalcAll() {
    for (TTrendViewChannelGroup& group : Items()) group.RecalcRange();
}

void TTrendViewChannelGroups::Pack() {
    BeginUpdate();
    for (int i = Count() - 1; i >= 0; --i) {
        TTrendViewChannelGroup& group = (*this)[i];
        group.PackChannels();
        if (group.ChannelCount() == 0 && !group.Service()) Delete(i);
    }
    EndUpdate();
}

void TTrendViewChannelGroups::DeleteUserGroup(int index) {
    if (groupMode_ != TChannelGroupsMode::cgUser || index < 0 || index >= Count() || (*this)[index].Service()) return;
    BeginUpdate();
    const int others = OthersGroup();
    TTrendViewChannelGroup& group = (*this)[index];
    for (int i = 0; i < group.ChannelCount(); ++i) (*this)[others].AddChannel(group.GetChannel(i), true);
    Delete(index);
    EndUpdate();
}

int TTrendViewChannelGroups::OthersGroup() {
    const int index = IndexOfService();
    if (index >= 0) return index;
    const TColor color = NextFreeGroupColor(TTrendViewChannelGroup::kDefaultColor);
    TTrendViewChannelGroup& group = Add();
    group.SetService(true);
    group.SetGroupColor(color);
    group.SetGroupName(OthersGroupName());
    return group.Index();
}

std::string TTrendViewChannelGroups::NewGroupName() const {
    const std::string base{"Группа каналов"_cp};
    if (IndexOfName(base) < 0) return base;
    for (int number = 2;; ++number) {
        std::string name = Format("%s %d", base, number);
        if (IndexOfName(name) < 0) return name;
    }
}

int TTrendViewChannelGroups::IndexOfChannelGroup(const TTrendViewChannel* channel) const {
    for (int i = 0; i < Count(); ++i) {
        if ((*this)[i].IndexOfChannel(channel) >= 0) return i;
    }
    return -1;
}

int TTrendViewChannelGroups::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (SameUnitsLocale((*this)[i].GroupName(), name)) return i;
    }
    return -1;
}

int TTrendViewChannelGroups::IndexOfRange(double max, double min) const {
    for (int i = 0; i < Count(); ++i) {
        if (!Differs((*this)[i].GroupMax(), max) && !Differs((*this)[i].GroupMin(), min)) return i;
    }
    return -1;
}

int TTrendViewChannelGroups::IndexOfRangeName(std::string_view name, double max, double min) const {
    for (int i = 0; i < Count(); ++i) {
        const TTrendViewChannelGroup& group = (*this)[i];
        if (!Differs(group.GroupMax(), max) && !Differs(group.GroupMin(), min) &&
            SameUnitsLatin(group.GroupName(), name)) {
            return i;
        }
    }
    return -1;
}

int TTrendViewChannelGroups::IndexOfGroupColor(TColor color) const {
    for (int i = 0; i < Count(); ++i) {
        if ((*this)[i].GroupColor() == color) return i;
    }
    return -1;
}

int TTrendViewChannelGroups::IndexOfService() const {
    for (int i = 0; i < Count(); ++i) {
        if ((*this)[i].Service()) return i;
    }
    return -1;
}

bool TTrendViewChannelGroups::HasEmptyGroup(bool includeService) const {
    return std::ranges::any_of(Items(), [&](const TTrendViewChannelGroup& group) {
        return group.ChannelCount() == 0 && (includeService || !group.Service());
    });
}

TColor TTrendViewChannelGroups::NextFreeGroupColor(TColor fallback) const {
    for (const TColor color : GetTrendGroupColors().first(kTrendNewColorCount)) {
        if (IndexOfGroupColor(color) < 0) return color;
    }
    return fallback;
}

void TTrendViewChannelGroups::ResolveChannels(TTrendViewChannels& channels) {
    for (TTrendViewChannelGroup& group : Items()) group.ResolveChannels(channels);
}

void TTrendViewChannelGroups::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendViewChannelGroups*>(&source);
    if (other == nullptr) return TCollection::Assign(source);
    BeginUpdate();
    Clear();
    groupMode_ = other->groupMode_;
    for (const TTrendViewChannelGroup& group : other->Items()) Add().Assign(group);
    EndUpdate();
}

void TTrendViewChannelGroups::Update(TCollectionItem* /*item*/) {
    if (view_ != nullptr) view_->GroupsUpdated();
}

VELMORA_DESCRIBE(TAutoTrendViewChannelGroups) {}

void TAutoTrendViewChannelGroups::SetGroupMode(TChannelGroupsMode mode) {
    if (mode == TChannelGroupsMode::cgUser) return;
    TTrendViewChannelGroups::SetGroupMode(mode);
}

VELMORA_DESCRIBE(TUserTrendViewChannelGroups) {}

TUserTrendViewChannelGroups::TUserTrendViewChannelGroups(TCustomTrendView* view) : TTrendViewChannelGroups{view} {
    groupMode_ = TChannelGroupsMode::cgUser;
}

}  // namespace velmora
