// The channels of a trend view: what each draws (a point or a scheme variable), how, and over which value range;
// the server channel that supplies its samples; and the groups of channels that share a value scale. They live in
// the view's collections and are stored with it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/designer/model/change_component.h"
#include "desktop/trends/servers/trend_library.h"
#include "desktop/trends/servers/trend_server.h"
#include "platform/base/enum_set.h"
#include "platform/components/collection.h"

namespace velmora {

class TCustomTrendView;
class TTrendViewChannel;

VELMORA_ENUM(TTrendValueKind, tsPoint, tsVar);
VELMORA_ENUM(TChannelMarkerType, mtNone, mtRect, mtCircle, mtDiamond, mtTriangle, mtCross1, mtCross2);
VELMORA_ENUM(TChannelInterpolation, ciNone, ciLine);

inline constexpr int kMaxTrendChannels = 20;
inline constexpr int kDefaultMarkerSize = 5;  // of new channels and of the stored default alike

using TTrendLimits = EnumSet<TTrendLimitKind>;

// One channel's settings as a whole: copied, stored and edited through it.
struct TrendChannelRecord {
    TTrendValueKind Kind = TTrendValueKind::tsPoint;
    std::int32_t PointId = 0;
    std::string VarName{};
    bool DeleteOnError = true;
    std::int16_t DataType = 3;
    std::string Units{};
    std::string ValueFormat{};
    double EuMin = 0;
    double EuMax = 100;
    TColor Color{0x0000FF};
    std::int32_t LineWidth = 1;
    TChannelInterpolation Interpolation = TChannelInterpolation::ciNone;
    TColor MarkerFillColor{0xFFFFFF};
    TChannelMarkerType MarkerType = TChannelMarkerType::mtRect;
    std::int32_t MarkerSize = kDefaultMarkerSize;
    TTrendScaleMode ScaleMode = TTrendScaleMode::tsmTE;
    double UserMin = 0;
    double UserMax = 100;
    TTrendLimits Limits{};
    std::string PointName{};
    std::string Description{};
    // The point's limits, as its channel of data has them.
    double LLLimit = 0;
    double LLimit = 0;
    double HLimit = 0;
    double HHLimit = 0;
};

inline const TrendChannelRecord kDefaultChannelRecord{};

class TTrendValueSource : public TChangePersistent {
    VELMORA_CLASS(TTrendValueSource, TChangePersistent)

    explicit TTrendValueSource(TTrendViewChannel* channel = nullptr);

    TTrendViewChannel* Channel() const { return channel_; }
    TTrendValueKind Kind() const { return kind_; }
    void SetKind(TTrendValueKind kind) { Change(kind_, kind); }
    std::int32_t PointId() const { return pointId_; }
    // A negative identifier is ignored.
    void SetPointId(std::int32_t pointId);
    // A remap keeps a broken link visible as the negated id, which binds to nothing.
    void StoreRemappedPointId(std::int32_t pointId) { Change(pointId_, pointId); }
    const std::string& VarName() const { return varName_; }
    void SetVarName(std::string_view name) { Change(varName_, std::string{name}); }
    // Always true once reset: neither assigning nor a record changes it.
    bool DeleteOnError() const { return deleteOnError_; }
    void SetPoint(std::int32_t pointId);
    void Reset();
    void Assign(const TPersistent& source) override;

private:
    TTrendViewChannel* channel_;
    TTrendValueKind kind_ = TTrendValueKind::tsPoint;
    std::int32_t pointId_ = 0;
    std::string varName_;
    bool deleteOnError_ = true;
};

// Where the last paint found the visible window in a channel's ring, so that the next one may start there.
struct TValueRangeIndex {
    std::int32_t PrevFirst = -1;
    std::int32_t First = -1;
    std::int32_t Lo = 0;
    std::int32_t Last = -1;
    std::int32_t Hi = 0;
    std::int32_t Max = -1;
    bool Reversed = false;

    void Reset() { PrevFirst = First = Last = Max = -1; }
    void SetWindow(std::int32_t lo, std::int32_t hi);
    void Visit(std::int32_t index, std::int32_t position);
};

class TTrendViewChannel : public TCollectionItem {
    VELMORA_CLASS(TTrendViewChannel, TCollectionItem)

    TTrendViewChannel();
    ~TTrendViewChannel() override;

    TCustomTrendView* View() const;
    TTrendValueSource& ValueSource() { return *valueSource_; }
    const TTrendValueSource& ValueSource() const { return *valueSource_; }
    TTrendServerChannel* ServerChannel() const { return serverChannel_; }
    TTrendServerChannel* SnapshotChannel() const { return snapshotChannel_; }
    // The snapshot's while the view is locked, else the server's.
    TTrendServerChannel* DataChannel() const { return snapshotChannel_ != nullptr ? snapshotChannel_ : serverChannel_; }

    bool Bind(TCustomTrendServer* server);
    void Unbind();
    void SetSnapshotServer(TCustomTrendServer* server);
    // The server channel went with its server: forgotten without a release.
    void ForgetChannel(const TTrendServerChannel* channel);

    std::string GetPointName() const;
    std::string GetDescription() const;
    std::string GetEuUnits() const;
    double GetEuMin() const;
    double GetEuMax() const;
    std::int16_t GetDataType() const;
    std::string GetName() const;
    // The scheme trend's channel describes its variable.
    virtual void GetVarDescription(std::string& text) const { text.clear(); }

    TTrendValueKind GetValueKind() const { return valueSource_ ? valueSource_->Kind() : TTrendValueKind::tsPoint; }
    std::int32_t GetPointId() const { return valueSource_ ? valueSource_->PointId() : 0; }
    std::string GetVarName() const { return valueSource_ ? valueSource_->VarName() : std::string{}; }
    void SetPointId(std::int32_t pointId) { valueSource_->SetPointId(pointId); }
    void SetVarName(std::string_view name) { valueSource_->SetVarName(name); }
    void SetPoint(std::int32_t pointId) { valueSource_->SetPoint(pointId); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { ChangeValue(enabled_, enabled); }
    bool Selected() const { return selected_; }
    void SetSelected(bool selected) { ChangeValue(selected_, selected); }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { ChangeValue(color_, color); }
    TChannelMarkerType MarkerType() const { return markerType_; }
    void SetMarkerType(TChannelMarkerType type) { ChangeValue(markerType_, type); }
    TColor MarkerFillColor() const { return markerFillColor_; }
    void SetMarkerFillColor(TColor color) { ChangeValue(markerFillColor_, color); }
    std::int32_t MarkerSize() const { return markerSize_; }
    void SetMarkerSize(std::int32_t size);
    // The own format, else the point's.
    std::string ValueFormat() const;
    void SetValueFormat(std::string_view format) { ChangeValue(valueFormat_, std::string{format}); }
    std::int32_t LineWidth() const { return lineWidth_; }
    void SetLineWidth(std::int32_t width);
    TChannelInterpolation Interpolation() const { return interpolation_; }
    void SetInterpolation(TChannelInterpolation interpolation) { ChangeValue(interpolation_, interpolation); }
    TTrendScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(TTrendScaleMode mode) { ChangeValue(scaleMode_, mode); }
    double UserMin() const { return userMin_; }
    void SetUserMin(double value);
    double UserMax() const { return userMax_; }
    void SetUserMax(double value);
    TTrendLimits Limits() const { return limits_; }
    void SetLimits(TTrendLimits limits) { limits_ = limits; }

    bool RangeChanged() const { return rangeChanged_; }
    void MarkRangeChanged(bool changed);
    void SetSuppressRangeMark(bool suppress) { suppressRangeMark_ = suppress; }

    void GetSettings(TrendChannelRecord& record) const;
    void SetSettings(const TrendChannelRecord& record);
    void Assign(const TPersistent& source) override;

    // The value range and its mapping onto pixels.
    TTrendScaleMode EffectiveScaleMode() const;
    double ScaleMin() const;
    double ScaleMax() const;
    double DisplayMin() const;
    double DisplayMax() const;
    void SetPixelRange(int minPixel, int maxPixel);
    // Clamped to the scale range first; NaN gives the pixel of the scale minimum.
    int ValueToPixel(double value) const { return Mapping().Pixel(value); }
    // The mapping as it stands, for mapping many values.
    struct PixelMap {
        double low;
        double high;
        double factor;
        double offset;
        int Pixel(double value) const;
    };
    PixelMap Mapping() const { return {ScaleMin(), ScaleMax(), pixelFactor_, pixelOffset_}; }
    double PixelFactor() const { return pixelFactor_; }
    double PixelOffset() const { return pixelOffset_; }
    bool IsAutoScaled() const { return EffectiveScaleMode() == TTrendScaleMode::tsmAuto; }
    // The extremes of the values drawn by the last paint; values that are not finite are left out.
    void ResetDataRange(double value);
    void UpdateDataRange(double value);
    bool HasDataRange() const { return hasDataRange_; }
    double DataMin() const { return dataMin_; }
    double DataMax() const { return dataMax_; }
    double AutoMin() const { return autoMin_; }
    double AutoMax() const { return autoMax_; }
    // The automatic range from the drawn extremes, in round decimal steps; true when it changed.
    bool RoundAutoRange();
    TValueRangeIndex& RangeIndex() { return rangeIndex_; }

protected:
    void Init() override;
    // The source of a new channel; a scheme trend's channel gives one of its own.
    virtual std::unique_ptr<TTrendValueSource> CreateValueSource() { return std::make_unique<TTrendValueSource>(this); }
    virtual void ValueSourceChanged();

private:
    template <class Field, class Value>
    void ChangeValue(Field& field, Value&& value) {
        if (field == value) return;
        field = std::forward<Value>(value);
        Changed(false);
    }

    std::unique_ptr<TTrendValueSource> valueSource_;
    TTrendServerChannel* serverChannel_ = nullptr;
    TCustomTrendServer* boundServer_ = nullptr;
    TTrendServerChannel* snapshotChannel_ = nullptr;
    bool enabled_ = true;
    bool selected_ = false;
    TColor color_{0x0000FF};
    TChannelMarkerType markerType_ = TChannelMarkerType::mtRect;
    TColor markerFillColor_{0xFFFFFF};
    std::int32_t markerSize_ = kDefaultMarkerSize;
    std::string valueFormat_;
    std::int32_t lineWidth_ = 1;
    TChannelInterpolation interpolation_ = TChannelInterpolation::ciNone;
    double pixelFactor_ = 1;
    double pixelOffset_ = 0;
    TTrendScaleMode scaleMode_ = TTrendScaleMode::tsmUser;
    double userMin_ = 0;
    double userMax_ = 100;
    TTrendLimits limits_{};
    bool rangeChanged_ = false;
    bool suppressRangeMark_ = false;
    bool hasDataRange_ = false;
    double autoMin_ = 0;
    double autoMax_ = 100;
    double dataMin_ = 0;
    double dataMax_ = 0;
    TValueRangeIndex rangeIndex_;
};

class TTrendViewChannels : public TCollectionOf<TTrendViewChannel> {
    VELMORA_CLASS(TTrendViewChannels, TCollection)

    explicit TTrendViewChannels(TCustomTrendView* view = nullptr,
                                const ClassInfo& itemClass = TTrendViewChannel::StaticClass());

    TCustomTrendView* View() const { return view_; }
    int ChannelCount() const { return Count(); }
    // At most 20; new channels take the next free colour and join the groups.
    void SetChannelCount(int count);
    void BindAll(TCustomTrendServer* server);
    void UnbindAll();
    void SetSnapshotServer(TCustomTrendServer* server);
    void ForgetChannel(const TTrendServerChannel* channel);
    std::vector<TrendChannelRecord> GetSettings() const;
    void SetSettings(const std::vector<TrendChannelRecord>& records);
    void Assign(const TPersistent& source) override;
    TColor NextFreeColor(TColor fallback) const;
    int IndexOfColor(TColor color) const;
    bool AnyRangeChanged() const;
    void SetSuppressRangeMarks(bool suppress);
    void ResetRangeIndexes();

protected:
    void Update(TCollectionItem* item) override;

private:
    TCustomTrendView* view_;
};

class TTrendViewChannelGroup : public TCollectionItem {
    VELMORA_CLASS(TTrendViewChannelGroup, TCollectionItem)

    static constexpr TColor kDefaultColor{0x7F7FFF};

    int AddChannel(TTrendViewChannel* channel, bool silent = false);
    void DeleteChannelAt(int index, bool silent = false);
    void RemoveChannel(const TTrendViewChannel* channel, bool silent = false);
    int IndexOfChannel(const TTrendViewChannel* channel) const;
    TTrendViewChannel* GetChannel(int index) const { return channels_.at(static_cast<std::size_t>(index)); }
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    bool RecalcRange();
    void PackChannels();
    void Assign(const TPersistent& source) override;

    const std::string& GroupName() const { return groupName_; }
    void SetGroupName(std::string_view name);
    double GroupMin() const { return groupMin_; }
    void SetGroupMin(double value);
    double GroupMax() const { return groupMax_; }
    void SetGroupMax(double value);
    TColor GroupColor() const { return groupColor_; }
    void SetGroupColor(TColor color);
    double UserGroupMin() const { return userGroupMin_; }
    void SetUserGroupMin(double value);
    double UserGroupMax() const { return userGroupMax_; }
    void SetUserGroupMax(double value);
    bool Service() const { return service_; }
    void SetService(bool service) { service_ = service; }

    // The channel indexes read from a stream, until ResolveChannels.
    std::vector<int> storedIndexes;
    void ResolveChannels(TTrendViewChannels& channels);
    void DefineProperties(TFiler& filer) override;

private:
    std::vector<TTrendViewChannel*> channels_;  // an entry may be empty
    std::string groupName_;
    double groupMin_ = 0;
    double groupMax_ = 100;
    TColor groupColor_ = kDefaultColor;
    double userGroupMin_ = 0;
    double userGroupMax_ = 0;
    bool service_ = false;
};

class TTrendViewChannelGroups : public TCollectionOf<TTrendViewChannelGroup> {
    VELMORA_CLASS(TTrendViewChannelGroups, TCollection)

    explicit TTrendViewChannelGroups(TCustomTrendView* view = nullptr);

    TCustomTrendView* View() const { return view_; }
    int GroupCount() const { return Count(); }
    void SetGroupCount(int count);
    TChannelGroupsMode GroupMode() const { return groupMode_; }
    virtual void SetGroupMode(TChannelGroupsMode mode);

    void AddChannel(TTrendViewChannel* channel);
    void RemoveChannel(const TTrendViewChannel* channel);
    void MoveChannel(TTrendViewChannel* channel, int fromGroup, int toGroup);
    void Rebuild(TTrendViewChannels& channels);
    void Regroup();
    void RecalcAll();
    void Pack();
    void DeleteUserGroup(int index);
    int OthersGroup();
    std::string NewGroupName() const;
    int IndexOfChannelGroup(const TTrendViewChannel* channel) const;
    int IndexOfName(std::string_view name) const;
    int IndexOfRange(double max, double min) const;
    int IndexOfRangeName(std::string_view name, double max, double min) const;
    int IndexOfGroupColor(TColor color) const;
    int IndexOfService() const;
    bool HasEmptyGroup(bool includeService) const;
    TColor NextFreeGroupColor(TColor fallback) const;
    void ResolveChannels(TTrendViewChannels& channels);
    void Assign(const TPersistent& source) override;

protected:
    void Update(TCollectionItem* item) override;
    TChannelGroupsMode groupMode_ = TChannelGroupsMode::cgNone;

private:
    bool Fits(const TTrendViewChannelGroup& group, const TTrendViewChannel& channel) const;
    TCustomTrendView* view_;
};

class TAutoTrendViewChannelGroups : public TTrendViewChannelGroups {
    VELMORA_CLASS(TAutoTrendViewChannelGroups, TTrendViewChannelGroups)
    using TTrendViewChannelGroups::TTrendViewChannelGroups;
    void SetGroupMode(TChannelGroupsMode mode) override;
};

class TUserTrendViewChannelGroups : public TTrendViewChannelGroups {
    VELMORA_CLASS(TUserTrendViewChannelGroups, TTrendViewChannelGroups)
    explicit TUserTrendViewChannelGroups(TCustomTrendView* view = nullptr);
    void SetGroupMode(TChannelGroupsMode /*mode*/) override {}
};

}  // namespace velmora
