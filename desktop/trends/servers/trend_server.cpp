#include "desktop/trends/servers/trend_server.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/time/date_time.h"
#include "desktop/trends/servers/trend_library.h"
#include "platform/base/format.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr double kParameterTolerance = 1e-6;
constexpr double kOneMillisecond = 1.0 / kMsPerDay;

// Rings grow by these steps, so that loading many rows reallocates rarely.
std::int32_t CapacityStep(std::int32_t wanted) {
    if (wanted <= 1024) return 256;
    if (wanted <= 8192) return 1024;
    return 4096;
}

bool SameTime(double a, double b) {
    return std::fabs(a - b) < kOneMillisecond;
}

[[noreturn]] void ThrowBadIndex(int index) {
    throw Exception{Format("Недопустимый индекс (%d)"_cp, index)};
}

}  // namespace

// --- channel ---

VELMORA_DESCRIBE(TTrendServerChannel) {}

TTrendServerChannel::TTrendServerChannel(TCustomTrendServer* server, std::int32_t pointId)
    : server_{server}, pointId_{std::max(pointId, 0)} {
    Reset();
}

TTrendServerChannel::~TTrendServerChannel() = default;

void TTrendServerChannel::SetPointId(std::int32_t pointId) {
    pointId = std::max(pointId, 0);
    if (pointId == pointId_) return;
    BeginUpdate();
    pointId_ = pointId;
    SetChanged(true);
    RequestParams();
    EndUpdate();
}

void TTrendServerChannel::ChangeReal(double& field, double value) {
    if (std::fabs(field - value) <= kParameterTolerance) return;
    field = value;
    SetChanged(true);
}

void TTrendServerChannel::RequestParams() {
    if (OnRequestParams) OnRequestParams(*this, *this);
}

void TTrendServerChannel::Reset() {
    BeginUpdate();
    SetPointName("");
    SetDescription("");
    SetEuUnits("");
    SetEuFormat("");
    SetDataType(static_cast<std::int16_t>(TrendDataType::Lreal));
    SetEuMin(0);
    SetEuMax(100);
    SetLLLimit(0);
    SetLLimit(0);
    SetHHLimit(0);
    SetHLimit(0);
    ClearData();
    EndUpdate();
}

void TTrendServerChannel::MarkEmpty(std::int32_t from, std::int32_t to) {
    for (std::int32_t i = from; i < to; ++i) samples_[static_cast<std::size_t>(i)] = {.State = kTrendNoValue};
}

void TTrendServerChannel::SetCapacity(std::int32_t capacity) {
    if (capacity <= 0 || capacity <= capacity_) return;
    if (capacity > kMaxTrendCapacity) {
        throw Exception{
            Format("Канал тренда не может содержать более %d значений (требуется %d)"_cp, kMaxTrendCapacity, capacity)};
    }
    const std::int32_t step = CapacityStep(capacity);
    const std::int32_t grown = step * (capacity / step + 1);

    // The slots grow geometrically underneath, so that a ring filled day by day copies its samples rarely. A ring
    // that starts at its first slot and has the room grows in place; any other is copied out in logical order.
    const auto size = static_cast<std::size_t>(grown);
    const TrendValueSample empty{.State = kTrendNoValue};
    try {
        if (head_ == 0 && samples_.capacity() >= size) {
            samples_.resize(size, empty);
        } else {
            std::vector<TrendValueSample> slots;
            slots.reserve(std::max(size, samples_.capacity() * 2));
            for (std::int32_t i = 0; i < count_; ++i)
                slots.push_back(samples_[static_cast<std::size_t>(RingPosition(i))]);
            slots.resize(size, empty);
            samples_ = std::move(slots);
        }
    } catch (const std::length_error&) {
        throw std::bad_alloc{};
    }
    for (TrendTimeShift& shift : timeShifts_) shift.RingIndex = LogicalIndex(shift.RingIndex);
    capacity_ = grown;
    head_ = 0;
}

void TTrendServerChannel::ForgetShiftAt(std::int32_t ringPosition) {
    std::erase_if(timeShifts_, [&](const TrendTimeShift& shift) { return shift.RingIndex == ringPosition; });
}

void TTrendServerChannel::AddSample(std::int32_t state, int flags, double time, double value) {
    if (capacity_ == 0) return;
    const TrendValueSample* const last = LastSample();
    const bool hadPrevious = last != nullptr;
    const double previousTime = hadPrevious ? last->Time : 0;

    std::int32_t position = 0;
    if (count_ < capacity_) {
        position = (head_ + count_) % capacity_;
        ++count_;
    } else {
        head_ = (head_ + 1) % capacity_;
        if (!timeShifts_.empty()) ForgetShiftAt(head_);  // its predecessor is the sample being overwritten
        position = (head_ + capacity_ - 1) % capacity_;
        if (!timeShifts_.empty()) ForgetShiftAt(position);
    }
    TrendValueSample& slot = samples_[static_cast<std::size_t>(position)];
    slot.Time = time;
    if ((flags & kSampleStoreValue) != 0) slot.Value = value;
    if ((flags & kSampleStoreState) != 0) slot.State = state;
    if ((flags & kSampleMarkNoValue) != 0) slot.State |= kTrendNoValue;
    if (hadPrevious && previousTime > time) {
        timeShifts_.push_back({.PrevTime = previousTime, .NewTime = time, .RingIndex = position});
    }
}

TrendValueSample& TTrendServerChannel::GetSample(std::int32_t index) {
    if (index < 0 || index >= capacity_) ThrowBadIndex(index);
    return samples_[static_cast<std::size_t>(RingPosition(index))];
}

const TrendValueSample& TTrendServerChannel::GetSample(std::int32_t index) const {
    return const_cast<TTrendServerChannel*>(this)->GetSample(index);
}

const TrendValueSample* TTrendServerChannel::LastSample() const {
    if (count_ == 0) return nullptr;
    return &samples_[static_cast<std::size_t>(RingPosition(count_ - 1))];
}

void TTrendServerChannel::ClearData() {
    count_ = 0;
    head_ = 0;
    MarkEmpty(0, capacity_);
    timeShifts_.clear();
    cursorIndex_ = -1;
    prevCursorIndex_ = -1;
    SetLoadState(TrendLoadState::Ready);
}

void TTrendServerChannel::FreeData() {
    std::vector<TrendValueSample>{}.swap(samples_);
    capacity_ = 0;
    count_ = 0;
    head_ = 0;
    timeShifts_.clear();
    cursorIndex_ = -1;
    prevCursorIndex_ = -1;
    SetLoadState(TrendLoadState::Ready);
}

std::int32_t TTrendServerChannel::LocateTime(double time) {
    prevCursorIndex_ = cursorIndex_;
    cursorIndex_ = -1;
    if (count_ > 0) {
        if (time > LastSample()->Time) {
            cursorIndex_ = count_ - 1;
        } else {
            // Between time shifts the samples ascend: find the first later one by halves in each run.
            std::vector<std::int32_t> runStarts;
            runStarts.reserve(timeShifts_.size() + 1);
            for (const TrendTimeShift& shift : timeShifts_) runStarts.push_back(LogicalIndex(shift.RingIndex));
            std::ranges::sort(runStarts);
            runStarts.push_back(count_);
            std::int32_t from = 0;
            cursorIndex_ = count_ - 1;
            for (const std::int32_t to : runStarts) {
                std::int32_t low = from;
                std::int32_t high = to;
                while (low < high) {
                    const std::int32_t middle = low + (high - low) / 2;
                    if (GetSample(middle).Time > time) {
                        high = middle;
                    } else {
                        low = middle + 1;
                    }
                }
                if (low < to) {
                    cursorIndex_ = low - 1;
                    break;
                }
                from = to;
            }
        }
    }
    if (prevCursorIndex_ == -1) prevCursorIndex_ = cursorIndex_;
    return cursorIndex_;
}

int TTrendServerChannel::Release() {
    if (refCount_ > 0) --refCount_;
    return refCount_;
}

void TTrendServerChannel::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTrendServerChannel*>(&source);
    if (other == nullptr) return Inherited::Assign(source);
    if (other == this) return;
    BeginUpdate();
    options_ = other->options_;
    SetPointId(other->pointId_);
    SetPointName(other->pointName_);
    SetDescription(other->description_);
    SetEuUnits(other->euUnits_);
    SetEuFormat(other->euFormat_);
    SetDataType(other->dataType_);
    SetEuMin(other->euMin_);
    SetEuMax(other->euMax_);
    SetLLLimit(other->llLimit_);
    SetLLimit(other->lLimit_);
    SetHHLimit(other->hhLimit_);
    SetHLimit(other->hLimit_);
    count_ = 0;
    head_ = 0;
    timeShifts_.clear();
    for (std::int32_t i = 0; i < other->count_; ++i) {
        const TrendValueSample& sample = other->GetSample(i);
        AddSample(sample.State, kSampleFeed, sample.Time, sample.Value);
    }
    cursorIndex_ = -1;
    prevCursorIndex_ = -1;
    EndUpdate();
}

// --- server ---

VELMORA_DESCRIBE(TCustomTrendServer) {
    c.Property("DefMaxDataCount", &TCustomTrendServer::DefMaxDataCount, &TCustomTrendServer::SetDefMaxDataCount)
        .Default(kDefaultMaxDataCount);
    c.Property("DeleteUnusedChannels", &TCustomTrendServer::DeleteUnusedChannels,
               &TCustomTrendServer::SetDeleteUnusedChannels)
        .Default(false);
    c.Property("ProjectGuid", &TCustomTrendServer::ProjectGuid, &TCustomTrendServer::SetProjectGuid);
    c.Property("ServerName", &TCustomTrendServer::ServerName, &TCustomTrendServer::SetServerName);
    c.Property("StaticValues", &TCustomTrendServer::StaticValues, &TCustomTrendServer::SetStaticValues).Default(false);
}

TCustomTrendServer::TCustomTrendServer() {
    const TrendTimeWindow window = DefaultTimeWindow();
    startTime_ = window.start;
    endTime_ = window.end;
    currentTime_ = window.current;
    TzGetSystemTimeZone(timeZone_);
}

TCustomTrendServer::TCustomTrendServer(std::string_view projectGuid) : TCustomTrendServer{} {
    projectGuid_ = projectGuid;
}

void TCustomTrendServer::Init() {
    Inherited::Init();
}

void TCustomTrendServer::Done() {
    NotifyViews(kServerDestroying);
    for (const Ref<TComponent>& view : views_) {
        if (TComponent* const alive = view.Get()) alive->RemoveFreeNotification(*this);
    }
    views_.clear();
    DeleteAllChannels();
    Inherited::Done();
}

void TCustomTrendServer::Notification(TComponent& component, TOperation operation) {
    Inherited::Notification(component, operation);
    if (operation == TOperation::opRemove) {
        std::erase_if(views_, [&](const Ref<TComponent>& view) { return view.Get() == &component; });
    }
}

void TCustomTrendServer::SetDefMaxDataCount(std::int32_t count) {
    if (count < 0 || count == defMaxDataCount_) return;
    defMaxDataCount_ = count;
    SetChanged(true);
}

void TCustomTrendServer::ChannelChanged(TTrendServerChannel& channel) {
    if (OnGetChannelParams) OnGetChannelParams(*this, channel);
}

std::unique_ptr<TTrendServerChannel> TCustomTrendServer::CreateChannel(std::int32_t pointId, std::int32_t capacity) {
    auto channel = std::make_unique<TTrendServerChannel>(this, pointId);
    channel->SetCapacity(capacity);
    return channel;
}

TTrendServerChannel& TCustomTrendServer::AcquireChannel(std::int32_t pointId, std::int32_t capacity) {
    TTrendServerChannel* channel = FindChannel(pointId);
    if (channel == nullptr) {
        auto made = CreateChannel(pointId, capacity);
        channel = made.get();
        channel->BeginUpdate();
        channels_.push_back(std::move(made));
        try {
            channel->OnRequestParams = [this](TObject&, TTrendServerChannel& asking) { ChannelChanged(asking); };
            ChannelChanged(*channel);
            channel->EndUpdate();
        } catch (...) {
            std::erase_if(channels_, [&](const auto& held) { return held.get() == channel; });
            throw;
        }
    }
    channel->AddRef();
    return *channel;
}

void TCustomTrendServer::ReleaseChannel(TTrendServerChannel& channel) {
    const int index = IndexOfChannel(channel);
    if (index < 0) return;
    if (channel.Release() == 0 && deleteUnusedChannels_) {
        DeleteChannelWith(index, kUnusedChannelDeleting, kUnusedChannelDeleted);
    }
}

void TCustomTrendServer::ReleasePoint(std::int32_t pointId) {
    if (TTrendServerChannel* const channel = FindChannel(pointId)) ReleaseChannel(*channel);
}

TTrendServerChannel* TCustomTrendServer::FindChannel(std::int32_t pointId) const {
    const int index = IndexOfPoint(pointId);
    return index < 0 ? nullptr : channels_[static_cast<std::size_t>(index)].get();
}

bool TCustomTrendServer::TryFindChannel(std::int32_t pointId, TTrendServerChannel*& channel) const {
    channel = FindChannel(pointId);
    return channel != nullptr;
}

int TCustomTrendServer::IndexOfPoint(std::int32_t pointId) const {
    const auto found = std::ranges::find_if(channels_, [&](const auto& c) { return c->PointId() == pointId; });
    return found == channels_.end() ? -1 : static_cast<int>(found - channels_.begin());
}

int TCustomTrendServer::IndexOfChannel(const TTrendServerChannel& channel) const {
    const auto found = std::ranges::find_if(channels_, [&](const auto& c) { return c.get() == &channel; });
    return found == channels_.end() ? -1 : static_cast<int>(found - channels_.begin());
}

TTrendServerChannel& TCustomTrendServer::GetChannel(int index) const {
    if (index < 0 || index >= ChannelCount()) ThrowBadIndex(index);
    return *channels_[static_cast<std::size_t>(index)];
}

void TCustomTrendServer::DeleteChannelWith(int index, int beginCode, int endCode) {
    const TTrendServerChannel* const outer = deleting_;
    deleting_ = channels_[static_cast<std::size_t>(index)].get();
    BeginUpdate(beginCode);
    auto extracted = std::move(channels_[static_cast<std::size_t>(index)]);
    channels_.erase(channels_.begin() + index);
    deleting_ = outer;
    EndUpdate(endCode);
}

void TCustomTrendServer::DeleteChannel(int index) {
    if (index < 0 || index >= ChannelCount()) ThrowBadIndex(index);
    DeleteChannelWith(index, kChannelExtracting, kChannelExtracted);
}

void TCustomTrendServer::DeleteAllChannels() {
    BeginUpdate(kAllChannelsDeleting);
    for (int index = ChannelCount() - 1; index >= 0; --index) DeleteChannel(index);
    EndUpdate(kAllChannelsDeleted);
}

int TCustomTrendServer::AttachView(TComponent& view) {
    NotifyViews(kViewAttaching);
    int index = IndexOfView(view);
    if (index < 0) {
        views_.emplace_back(&view);
        view.FreeNotification(*this);
        index = ViewCount() - 1;
    }
    NotifyViews(kViewAttached);
    return index;
}

void TCustomTrendServer::DetachView(TComponent& view) {
    const int index = IndexOfView(view);
    if (index < 0) return;
    views_.erase(views_.begin() + index);
    view.RemoveFreeNotification(*this);
}

int TCustomTrendServer::IndexOfView(const TComponent& view) const {
    const auto found = std::ranges::find_if(views_, [&](const Ref<TComponent>& v) { return v.Get() == &view; });
    return found == views_.end() ? -1 : static_cast<int>(found - views_.begin());
}

TComponent* TCustomTrendServer::GetView(int index) const {
    if (index < 0 || index >= ViewCount()) ThrowBadIndex(index);
    return views_[static_cast<std::size_t>(index)].Get();
}

void TCustomTrendServer::NotifyViews(int code) {
    const Pin pin{*this};
    const std::vector<Ref<TComponent>> views = views_;  // a view may detach itself
    for (const Ref<TComponent>& view : views) {
        if (auto* const listener = dynamic_cast<ITrendServerView*>(view.Get())) listener->ServerNotify(*this, code);
    }
}

void TCustomTrendServer::BeginUpdate(int code) {
    ++updateCount_;
    Inherited::BeginUpdate();
    if (code != 0) NotifyViews(code);
}

void TCustomTrendServer::EndUpdate(int code) {
    if (updateCount_ > 0) {
        --updateCount_;
        if (updateCount_ == 0 && code != 0) NotifyViews(code);
    }
    Inherited::EndUpdate();
}

void TCustomTrendServer::WindowChanged() {
    if (!IsUpdating()) NotifyViews(kWindowChanged);
    SetChanged(true);
}

void TCustomTrendServer::SetDuration(double duration) {
    if (duration < 0 || SameTime(duration, Duration())) return;
    endTime_ = startTime_ + duration;
    currentTime_ = endTime_;
    WindowChanged();
}

void TCustomTrendServer::SetStartTime(double start) {
    if (start < 0 || SameTime(start, startTime_)) return;
    const double duration = Duration();
    startTime_ = start;
    endTime_ = start + duration;
    currentTime_ = endTime_;
    WindowChanged();
}

void TCustomTrendServer::SetCurrentTime(double time) {
    if (time < 0 || SameTime(time, endTime_)) return;
    const double duration = Duration();
    if (time > currentTime_ - duration && time < currentTime_) return;
    currentTime_ = time;
    endTime_ = NextWholeSecond(time);
    startTime_ = endTime_ - duration;
    WindowChanged();
}

int TCustomTrendServer::CopyTo(TCustomTrendServer* dest, std::span<const std::int32_t> pointIds) {
    if (dest == nullptr) return 0;
    dest->startTime_ = startTime_;
    dest->endTime_ = endTime_;
    dest->currentTime_ = currentTime_;
    dest->timeAxis_ = timeAxis_;
    dest->timeZone_ = timeZone_;  // a locked view keeps showing times in the server's zone
    int copied = 0;
    for (const std::int32_t pointId : pointIds) {
        const TTrendServerChannel* const own = FindChannel(pointId);
        if (own == nullptr) continue;
        dest->AcquireChannel(pointId, own->Capacity()).Assign(*own);
        ++copied;
    }
    return copied;
}

void TCustomTrendServer::SetCursorEnabled(bool on) {
    cursorEnabled_ = on;
    if (!on) return;
    for (const auto& channel : channels_) channel->ResetCursor();
}

bool TCustomTrendServer::SetCursorTime(double time) {
    cursorTime_ = time;
    if (!cursorEnabled_) return false;
    bool moved = false;
    for (const auto& channel : channels_) {
        channel->LocateTime(time);
        moved = moved || channel->CursorIndex() != channel->PrevCursorIndex();
    }
    return moved;
}

// --- the list of servers ---

void TTrendServerList::Add(TCustomTrendServer& server) {
    servers_.emplace_back(&server);
}

int TTrendServerList::Count() const {
    return static_cast<int>(
        std::ranges::count_if(servers_, [](const auto& server) { return server.Get() != nullptr; }));
}

TCustomTrendServer* TTrendServerList::Get(int index) const {
    for (const Ref<TCustomTrendServer>& server : servers_) {
        if (server.Get() == nullptr) continue;
        if (index-- == 0) return server.Get();
    }
    return nullptr;
}

TTrendServerList& GetTrendServerList() {
    static TTrendServerList list;
    return list;
}

}  // namespace velmora
