// The trend view base: it owns the channels and their groups, the time scale and the grid, attaches to a trend
// server and copies its window, follows its notices, can freeze its data on a snapshot, and turns every change of
// channels and groups into numbered notices for its parts. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "desktop/designer/elements/element_roots.h"
#include "desktop/trends/views/trend_channels.h"
#include "platform/controls/graphics/ink.h"
#include "platform/controls/stock/framed_control.h"

namespace velmora {

class TTrendValueScale;
class TTrendField;

VELMORA_ENUM(TTrendKind, tkHorzLine, tkVertLine, tkCircle);

// What the view tells its parts.
enum TrendViewNotice : int {
    kChannelDeleting = 7,
    kChannelDeleted = 8,
    kChannelsClearing = 11,
    kChannelsCleared = 12,
    kSelectionChanged = 15,
    kChannelCountChanging = 16,
    kChannelsChanged = 17,
    kChannelChanged = 19,
    kGroupsClearing = 20,
    kGroupsChanged = 21,
    kLockChanged = 22,
};

// Why the view works on a snapshot of its server's data.
enum class TTrendLock : std::uint8_t { Live = 0, Cursor = 1, Thumb = 2, User = 3 };

class TTrendTimeScale : public TChangePersistent {
    VELMORA_CLASS(TTrendTimeScale, TChangePersistent)

    static constexpr std::string_view kDefaultDateFormat = "dd/mm/yyyy";
    static constexpr std::string_view kDefaultTimeFormat = "hh:mm:ss";

    explicit TTrendTimeScale(TCustomTrendView* view = nullptr);

    TCustomTrendView* View() const { return view_; }
    void Assign(const TPersistent& source) override;

    double ScaledPixelsPerSecond() const;
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int width) { Change(lineWidth_, width); }
    int MajorWidth() const { return majorWidth_; }
    void SetMajorWidth(int width) { Change(majorWidth_, width); }
    int MajorTickLength() const { return majorTickLength_; }
    void SetMajorTickLength(int length);
    const std::string& DateFormat() const { return dateFormat_; }
    void SetDateFormat(std::string_view format);
    const std::string& TimeFormat() const { return timeFormat_; }
    void SetTimeFormat(std::string_view format);
    const std::string& LabelFormat() const { return labelFormat_; }
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor color) { Change(fillColor_, color); }
    TColor AxisColor() const { return axisColor_; }
    void SetAxisColor(TColor color) { Change(axisColor_, color); }
    int ScaleSize() const { return scaleSize_; }
    void SetScaleSize(int size);
    TElementFontParams& OrigFont() { return origFont_; }
    const TElementFontParams& OrigFont() const { return origFont_; }
    bool UseParentFont() const { return useParentFont_; }
    void SetUseParentFont(bool use);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { Change(visible_, visible); }
    bool AnotherSide() const { return anotherSide_; }
    void SetAnotherSide(bool other) { Change(anotherSide_, other); }
    int LabelSpacing() const { return labelSpacing_; }
    double PixelsPerSecond() const { return pixelsPerSecond_; }
    void SetPixelsPerSecond(double pixels);
    double MajorUnit() const { return majorUnit_; }
    void SetMajorUnit(double seconds);
    double MinorUnit() const { return minorUnit_; }
    void SetMinorUnit(double seconds);
    bool AutomaticUnits() const { return automaticUnits_; }
    void SetAutomaticUnits(bool automatic);
    bool StoresUnits() const { return !automaticUnits_; }

    virtual void UpdateUnits() {}
    virtual std::string GetUnitText(bool /*minor*/) const { return {}; }
    void TakeParentFont();

protected:
    void SetUnits(double major, double minor);
    void SetTimeFormatQuietly(std::string_view format);

private:
    void BuildLabelFormat() { labelFormat_ = timeFormat_ + "\r" + dateFormat_; }
    void OrigFontChanged();

    TCustomTrendView* view_;
    int lineWidth_ = 1;
    int majorWidth_ = 1;
    int majorTickLength_ = 5;
    std::string dateFormat_{kDefaultDateFormat};
    std::string timeFormat_{kDefaultTimeFormat};
    std::string labelFormat_;
    TColor fillColor_ = clBtnFace;
    TColor axisColor_ = clGray;
    int scaleSize_ = 40;
    TElementFontParams origFont_;
    bool useParentFont_ = true;
    bool takingFont_ = false;
    bool visible_ = true;
    bool anotherSide_ = false;
    int labelSpacing_ = 80;
    double pixelsPerSecond_ = 10;
    double majorUnit_ = 10;
    double minorUnit_ = 5;
    bool automaticUnits_ = true;
};

class TTrendGrid : public TChangePersistent {
    VELMORA_CLASS(TTrendGrid, TChangePersistent)

    explicit TTrendGrid(TCustomTrendView* view = nullptr) : view_{view} {}

    TColor MajorLineColor() const { return majorLineColor_; }
    void SetMajorLineColor(TColor color) { Change(majorLineColor_, color); }
    int MajorLineWidth() const { return majorLineWidth_; }
    void SetMajorLineWidth(int width);
    TPenStyle MajorLineStyle() const { return majorLineStyle_; }
    void SetMajorLineStyle(TPenStyle style) { Change(majorLineStyle_, style); }
    TColor MinorLineColor() const { return minorLineColor_; }
    void SetMinorLineColor(TColor color) { Change(minorLineColor_, color); }
    int MinorLineWidth() const { return minorLineWidth_; }
    void SetMinorLineWidth(int width);
    TPenStyle MinorLineStyle() const { return minorLineStyle_; }
    void SetMinorLineStyle(TPenStyle style) { Change(minorLineStyle_, style); }
    void Assign(const TPersistent& source) override;

private:
    TCustomTrendView* view_;
    TColor majorLineColor_ = clGray;
    int majorLineWidth_ = 1;
    TPenStyle majorLineStyle_ = TPenStyle::psSolid;
    TColor minorLineColor_ = clSilver;
    int minorLineWidth_ = 1;
    TPenStyle minorLineStyle_ = TPenStyle::psSolid;
};

class TCustomTrendView : public TCustomControlWithContextMenu, public ITrendServerView {
    VELMORA_CLASS(TCustomTrendView, TCustomControlWithContextMenu)

    using CursorHandler = std::function<void(TObject& sender, int x, int y, int flags)>;

    TCustomTrendView();

    TTrendViewChannels& Channels() { return *channels_; }
    const TTrendViewChannels& Channels() const { return *channels_; }
    // A flat one-pixel frame around the parts unless bkNone.
    TBevelKind BevelKind() const { return bevelKind_; }
    void SetBevelKind(TBevelKind kind);
    // What lies inside the frame of a rectangle of the view.
    TRect InsideBevel(const TRect& rect) const;
    TAutoTrendViewChannelGroups& AutoGroups() { return *autoGroups_; }
    TUserTrendViewChannelGroups& UserGroups() { return *userGroups_; }
    TTrendViewChannelGroups& GetGroups();
    TChannelGroupsMode GroupsMode() const { return groupsMode_; }
    void SetGroupsMode(TChannelGroupsMode mode);
    TTrendGrid& Grid() { return *grid_; }
    TTrendTimeScale& TimeScale() { return *timeScale_; }
    const TTrendTimeScale& TimeScale() const { return *timeScale_; }
    void SetTimeScale(const TTrendTimeScale& value) { timeScale_->Assign(value); }
    TTrendValueScale* ValueScale() const { return valueScale_; }
    // Writing the value scale or the field copies into the owned one.
    void SetValueScale(const TTrendValueScale& value);
    void SetTrendField(const TTrendField& value);
    TTrendField* TrendField() const { return trendField_; }

    TCustomTrendServer* TrendServer() const { return server_.Get(); }
    void SetTrendServer(TCustomTrendServer* server);
    // The snapshot while locked, else the server: what every reader of data uses.
    TCustomTrendServer* EffectiveServer() const;
    TCustomTrendServer* SnapshotServer() const { return snapshot_; }

    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    double CurrentTime() const { return currentTime_; }
    double Duration() const { return endTime_ - startTime_; }
    bool TimeAxis() const { return timeAxis_; }
    void CopyRangeFrom(const TCustomTrendServer* server);

    TTrendLock LockState() const { return lockState_; }
    bool IsLocked() const { return lockState_ != TTrendLock::Live; }
    virtual void SetLockState(TTrendLock state);

    TTrendScaleMode ScaleMode() const { return scaleMode_; }
    void SetScaleMode(TTrendScaleMode mode);
    bool PositionMode() const { return positionMode_; }
    void SetPositionMode(bool on) { positionMode_ = on; }
    TTrendKind TrendKind() const { return trendKind_; }
    void SetTrendKind(TTrendKind kind);
    TTrendStyle TrendStyle() const { return trendStyle_; }
    void SetTrendStyle(TTrendStyle style);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    // Called by the collections on every change.
    void ChannelsUpdated(bool all);
    void GroupsUpdated();
    void RebuildAutoGroups();
    void DeleteChannel(int index);
    int IndexOfPointChannel(std::int32_t pointId) const;
    int SelectedChannelIndex() const;
    void ToggleSelection(int index);
    virtual void SelectChannel(int index);
    virtual void UnselectChannel(int index);

    void CursorEvent(int x, int y, int flags);
    virtual void GetStatusText(std::int32_t /*status*/, std::string& text) const { text.clear(); }

    // Run by the parts.
    virtual void UpdateValueScaleAxis() {}
    virtual void UpdateChannelMapping() {}
    virtual void Notify(int kind, int arg0 = 0, int arg1 = 0);

    void ServerNotify(TCustomTrendServer& server, int code) override;
    // A value is re-parented from the field's double click.
    void FieldDoubleClicked() { DblClick(); }

    CursorHandler OnCursor;

protected:
    void Init() override;
    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;
    void ScaleHook() override { ApplyScale(); }
    void FontChanged() override;
    void Paint(TCanvas& canvas) override;

    virtual void ClearChannels();
    virtual void ClearGroups();
    virtual std::unique_ptr<TTrendTimeScale> CreateTimeScale();
    virtual void DestroyElements() {}
    virtual void ElementChanged(TObject& /*sender*/) {}
    virtual std::unique_ptr<TTrendViewChannels> CreateChannels();
    virtual void CreateChannelCollections();
    virtual void DestroyChannels();
    virtual void CreateElements();
    virtual void CreateLegend() = 0;
    virtual void CreateTrendField() = 0;
    virtual void CreateScales() = 0;
    virtual void ServerParamsChanged(TCustomTrendServer& /*server*/) {}
    virtual void ServerDataChanged(TCustomTrendServer& /*server*/, bool /*starting*/) {}
    virtual void ServerRangeChanged(TCustomTrendServer& server);
    virtual void ApplyScale() {}
    virtual void ChannelsChanged() {}
    virtual void GroupsChanged() {}
    virtual void TrendKindChanged() { Invalidate(); }
    virtual void CursorChanged(int x, int y, int flags) = 0;

    void SetParts(TTrendValueScale* valueScale, TTrendField* field);
    void ReplaceTimeScale(std::unique_ptr<TTrendTimeScale> scale);
    void TakeSnapshot();
    void ReleaseSnapshot();
    void RepaintField();

private:
    void Attach(TCustomTrendServer& server);
    void Detach();
    void DropChannelsOf(const TCustomTrendServer& server);

    std::unique_ptr<TTrendViewChannels> channels_;
    std::unique_ptr<TAutoTrendViewChannelGroups> autoGroups_;
    std::unique_ptr<TUserTrendViewChannelGroups> userGroups_;
    TChannelGroupsMode groupsMode_ = TChannelGroupsMode::cgNone;
    TBevelKind bevelKind_ = TBevelKind::bkFlat;
    double startTime_ = 0;
    double endTime_ = 0;
    double currentTime_ = 0;
    bool timeAxis_ = true;
    int updateCount_ = 0;
    TTrendLock lockState_ = TTrendLock::Live;
    TTrendScaleMode scaleMode_ = TTrendScaleMode::tsmTE;
    bool positionMode_ = false;
    TTrendKind trendKind_ = TTrendKind::tkHorzLine;
    TTrendStyle trendStyle_ = TTrendStyle::tsLines;
    Ref<TCustomTrendServer> server_;
    TCustomTrendServer* snapshot_ = nullptr;
    Owned<TCustomTrendServer> ownSnapshot_;
    TTrendValueScale* valueScale_ = nullptr;
    TTrendField* trendField_ = nullptr;
    std::unique_ptr<TTrendTimeScale> timeScale_;
    std::unique_ptr<TTrendGrid> grid_;
};

}  // namespace velmora
