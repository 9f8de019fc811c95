// A trend server keeps, for each point that some trend view shows, one channel with the point's parameters and a
// bounded ring of time-stamped samples, and one time window shared by its views. A feeder puts the samples in; the
// views are told of every change through numbered notices. Servers and channels live on the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/time/time_zone.h"
#include "desktop/designer/model/change_component.h"

namespace velmora {

class TCustomTrendServer;

// It never leaves the process, so it keeps its natural alignment.
struct TrendValueSample {
    double Value = 0;
    std::int32_t State = 0;
    double Time = 0;  // UTC
};

inline constexpr std::int32_t kTrendNoValue = 0x4000000;  // in State: the slot holds no sample

// The flags of AddSample.
inline constexpr int kSampleStoreValue = 1;
inline constexpr int kSampleStoreState = 2;
inline constexpr int kSampleMarkNoValue = 4;
inline constexpr int kSampleFeed = kSampleStoreValue | kSampleStoreState;

inline constexpr std::int32_t kMaxTrendCapacity = 107374181;

// What the server tells its views.
enum TrendServerNotice : int {
    kServerDestroying = 1,
    kDataBegin = 2,
    kDataEnd = 3,
    kWindowChanged = 4,
    kViewAttaching = 5,
    kViewAttached = 6,
    kUnusedChannelDeleting = 7,
    kUnusedChannelDeleted = 8,
    kChannelExtracting = 9,
    kChannelExtracted = 10,
    kAllChannelsDeleting = 11,
    kAllChannelsDeleted = 12,
    kParamsRefreshing = 18,
    kParamsRefreshed = 19,
};

// Where a sample's time went back against the one appended before it.
struct TrendTimeShift {
    double PrevTime = 0;  // of the preceding, later sample
    double NewTime = 0;
    std::int32_t RingIndex = 0;  // ring position of the new sample
};

enum class TrendLoadState : std::uint8_t { Ready = 0, Loading = 1, Failed = 2, OutOfMemory = 3 };

inline constexpr std::uint8_t kChannelShowStatus = 1;  // of Options

class TTrendServerChannel : public TChangePersistent {
    VELMORA_CLASS(TTrendServerChannel, TChangePersistent)

    using RequestParamsEvent = std::function<void(TObject& sender, TTrendServerChannel& channel)>;

    TTrendServerChannel(TCustomTrendServer* server, std::int32_t pointId);
    ~TTrendServerChannel() override;

    TCustomTrendServer* Server() const { return server_; }

    std::int32_t PointId() const { return pointId_; }
    const std::string& PointName() const { return pointName_; }
    const std::string& Description() const { return description_; }
    const std::string& EuUnits() const { return euUnits_; }
    const std::string& EuFormat() const { return euFormat_; }
    std::int16_t DataType() const { return dataType_; }
    double EuMin() const { return euMin_; }
    double EuMax() const { return euMax_; }
    double LLLimit() const { return llLimit_; }
    double LLimit() const { return lLimit_; }
    double HHLimit() const { return hhLimit_; }
    double HLimit() const { return hLimit_; }

    // A negative identifier becomes 0; a new one asks for the parameters.
    void SetPointId(std::int32_t pointId);
    void SetPointName(std::string_view name) { Change(pointName_, std::string{name}); }
    void SetDescription(std::string_view text) { Change(description_, std::string{text}); }
    void SetEuUnits(std::string_view units) { Change(euUnits_, std::string{units}); }
    void SetEuFormat(std::string_view format) { Change(euFormat_, std::string{format}); }
    void SetDataType(std::int16_t type) { Change(dataType_, type); }
    void SetEuMin(double value) { ChangeReal(euMin_, value); }
    void SetEuMax(double value) { ChangeReal(euMax_, value); }
    void SetLLLimit(double value) { ChangeReal(llLimit_, value); }
    void SetLLimit(double value) { ChangeReal(lLimit_, value); }
    void SetHHLimit(double value) { ChangeReal(hhLimit_, value); }
    void SetHLimit(double value) { ChangeReal(hLimit_, value); }

    TrendLoadState LoadState() const { return loadState_; }
    void SetLoadState(TrendLoadState state) { Change(loadState_, state); }
    double LoadedTime() const { return loadedTime_; }
    void SetLoadedTime(double time) { loadedTime_ = time; }

    std::uint8_t Options() const { return options_; }
    void SetOptions(std::uint8_t options) { options_ = options; }

    // The ring. Capacity grows in steps and never shrinks; Count samples are held, the oldest at logical index 0.
    std::int32_t Capacity() const { return capacity_; }
    std::int32_t Count() const { return count_; }
    std::int32_t Head() const { return head_; }
    // Throws when more than kMaxTrendCapacity is asked for, or memory runs out; the ring is then unchanged.
    void SetCapacity(std::int32_t capacity);
    // A ring without slots drops the sample.
    void AddSample(std::int32_t state, int flags, double time, double value);
    // Any slot 0..Capacity-1; throws for another index.
    TrendValueSample& GetSample(std::int32_t index);
    const TrendValueSample& GetSample(std::int32_t index) const;
    // The newest, or null.
    const TrendValueSample* LastSample() const;
    std::int32_t RingPosition(std::int32_t index) const { return capacity_ == 0 ? 0 : (head_ + index) % capacity_; }
    std::int32_t LogicalIndex(std::int32_t ringPosition) const {
        return capacity_ == 0 ? 0 : (ringPosition - head_ + capacity_) % capacity_;
    }
    const std::vector<TrendTimeShift>& TimeShifts() const { return timeShifts_; }
    // The slots in ring order, for walking many samples fast: logical sample i is at RingPosition(i).
    std::span<const TrendValueSample> Slots() const { return samples_; }
    void ClearData();
    void FreeData();

    // The time cursor: the sample at or before the time.
    std::int32_t LocateTime(double time);
    std::int32_t CursorIndex() const { return cursorIndex_; }
    std::int32_t PrevCursorIndex() const { return prevCursorIndex_; }
    void ResetCursor() { cursorIndex_ = -1; }

    int RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    int Release();

    virtual void RequestParams();
    virtual void Reset();
    // From another channel: the parameters and, as far as the own ring holds them, the newest samples.
    void Assign(const TPersistent& source) override;

    RequestParamsEvent OnRequestParams;

private:
    void ChangeReal(double& field, double value);
    void MarkEmpty(std::int32_t from, std::int32_t to);
    void ForgetShiftAt(std::int32_t ringPosition);

    TCustomTrendServer* server_;
    std::int32_t pointId_ = 0;
    std::string pointName_;
    std::string description_;
    std::string euUnits_;
    std::string euFormat_;
    std::int16_t dataType_ = 3;
    double euMin_ = 0;
    double euMax_ = 100;
    double llLimit_ = 0;
    double lLimit_ = 0;
    double hhLimit_ = 0;
    double hLimit_ = 0;
    std::vector<TrendTimeShift> timeShifts_;
    int refCount_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t count_ = 0;
    std::int32_t head_ = 0;
    std::vector<TrendValueSample> samples_;
    std::uint8_t options_ = kChannelShowStatus;
    std::int32_t cursorIndex_ = -1;
    std::int32_t prevCursorIndex_ = -1;
    TrendLoadState loadState_ = TrendLoadState::Ready;
    double loadedTime_ = 0;
};

// What a trend view offers its server. The server keeps it by the view's component and a free notice.
class ITrendServerView {
public:
    virtual void ServerNotify(TCustomTrendServer& server, int code) = 0;

protected:
    ~ITrendServerView() = default;
};

class TCustomTrendServer : public TChangeComponent {
    VELMORA_CLASS(TCustomTrendServer, TChangeComponent)

    using GetChannelParamsEvent = std::function<void(TObject& sender, TTrendServerChannel& channel)>;
    using CheckPointIdEvent = std::function<void(TObject& sender, int pointId, bool& validId)>;

    static constexpr std::int32_t kDefaultMaxDataCount = 1200;

    TCustomTrendServer();
    explicit TCustomTrendServer(std::string_view projectGuid);

    const std::string& ProjectGuid() const { return projectGuid_; }
    void SetProjectGuid(std::string_view guid) { projectGuid_ = guid; }
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(std::string_view name) { serverName_ = name; }

    std::int32_t DefMaxDataCount() const { return defMaxDataCount_; }
    void SetDefMaxDataCount(std::int32_t count);
    bool DeleteUnusedChannels() const { return deleteUnusedChannels_; }
    void SetDeleteUnusedChannels(bool on) { deleteUnusedChannels_ = on; }
    bool StaticValues() const { return staticValues_; }
    void SetStaticValues(bool on) { staticValues_ = on; }
    bool TimeAxis() const { return timeAxis_; }
    void SetTimeAxis(bool on) { timeAxis_ = on; }
    const TzRecord& TimeZone() const { return timeZone_; }
    void SetTimeZone(const TzRecord& zone) { timeZone_ = zone; }

    // Channels
    TTrendServerChannel& AcquireChannel(std::int32_t pointId, std::int32_t capacity);
    void ReleaseChannel(TTrendServerChannel& channel);
    void ReleasePoint(std::int32_t pointId);
    TTrendServerChannel* FindChannel(std::int32_t pointId) const;
    bool TryFindChannel(std::int32_t pointId, TTrendServerChannel*& channel) const;
    int IndexOfPoint(std::int32_t pointId) const;
    int IndexOfChannel(const TTrendServerChannel& channel) const;
    TTrendServerChannel& GetChannel(int index) const;
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    void DeleteChannel(int index);
    void DeleteAllChannels();
    // During the notices of a deletion (7, 9): the channel going; during 11, every channel goes.
    const TTrendServerChannel* DeletingChannel() const { return deleting_; }

    // Views
    int AttachView(TComponent& view);
    void DetachView(TComponent& view);
    int IndexOfView(const TComponent& view) const;
    TComponent* GetView(int index) const;
    int ViewCount() const { return static_cast<int>(views_.size()); }
    void NotifyViews(int code);

    void BeginUpdate(int code);
    void EndUpdate(int code);
    bool IsUpdating() const { return updateCount_ > 0; }

    // The window, in UTC date-times
    double StartTime() const { return startTime_; }
    double EndTime() const { return endTime_; }
    double CurrentTime() const { return currentTime_; }
    double Duration() const { return endTime_ - startTime_; }
    void SetDuration(double duration);
    void SetStartTime(double start);
    // Moves the window on to a newer time; a step back of less than one window is ignored.
    void SetCurrentTime(double time);

    // The window, the zone and the channels of those points, into another server. The number copied.
    int CopyTo(TCustomTrendServer* dest, std::span<const std::int32_t> pointIds);

    bool CursorEnabled() const { return cursorEnabled_; }
    void SetCursorEnabled(bool on);
    double CursorTime() const { return cursorTime_; }
    // True when some channel's cursor moved to another sample.
    bool SetCursorTime(double time);

    GetChannelParamsEvent OnGetChannelParams;
    CheckPointIdEvent OnCheckPointId;  // for servers that publish it; never fired here

protected:
    void Init() override;
    void Done() override;
    void Notification(TComponent& component, TOperation operation) override;

    // Fills a channel's parameters; here by OnGetChannelParams.
    virtual void ChannelChanged(TTrendServerChannel& channel);
    virtual std::unique_ptr<TTrendServerChannel> CreateChannel(std::int32_t pointId, std::int32_t capacity);

    const std::vector<std::unique_ptr<TTrendServerChannel>>& Channels() const { return channels_; }

private:
    void WindowChanged();
    void DeleteChannelWith(int index, int beginCode, int endCode);

    std::string projectGuid_;
    std::string serverName_;
    std::vector<std::unique_ptr<TTrendServerChannel>> channels_;
    std::vector<Ref<TComponent>> views_;
    std::int32_t defMaxDataCount_ = kDefaultMaxDataCount;
    double startTime_ = 0;
    double endTime_ = 0;
    double currentTime_ = 0;
    bool timeAxis_ = true;
    int updateCount_ = 0;
    bool deleteUnusedChannels_ = false;
    bool staticValues_ = false;
    TzRecord timeZone_;
    bool cursorEnabled_ = false;
    double cursorTime_ = 0;
    const TTrendServerChannel* deleting_ = nullptr;
};

// Every trend server of the process that its owner listed; made on first use.
class TTrendServerList {
public:
    void Add(TCustomTrendServer& server);
    int Count() const;
    TCustomTrendServer* Get(int index) const;

private:
    std::vector<Ref<TCustomTrendServer>> servers_;
};

TTrendServerList& GetTrendServerList();

}  // namespace velmora
