#include "platform/controls/stock/scroll_bar.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"
#include "platform/os/numbers.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using enum TScrollCode;

constexpr auto kRepeatDelay = 400ms;
constexpr auto kRepeatPeriod = 50ms;
constexpr int kMinThumbLength = 16;

}  // namespace

VELMORA_DESCRIBE(TScrollBar) {}

int TScrollRange::LastPosition() const {
    return static_cast<int>(std::max<std::int64_t>(std::int64_t{max} - std::max(page, 1) + 1, min));
}

void TScrollBar::SetRange(const TScrollRange& range) {
    if (SetAndInvalidate(range_, range)) SetPosition(position_);
}

void TScrollBar::SetPosition(int position) {
    if (SetAndInvalidate(position_, std::clamp(position, range_.min, range_.LastPosition()))) Fire(OnChange, *this);
}

std::int64_t TScrollBar::Destination(TScrollCode code, int thumb) const {
    const std::int64_t position = position_;
    const int page = largeChange_ > 0 ? largeChange_ : std::max(range_.page, 1);
    switch (code) {
        case scLineUp: return position - smallChange_;
        case scLineDown: return position + smallChange_;
        case scPageUp: return position - page;
        case scPageDown: return position + page;
        case scPosition:
        case scTrack: return thumb;
        case scTop: return range_.min;
        case scBottom: return range_.LastPosition();
        default: return position;
    }
}

void TScrollBar::Scroll(TScrollCode code, int thumb) {
    const Pin pin{*this};
    auto position =
        static_cast<int>(std::clamp<std::int64_t>(Destination(code, thumb), range_.min, range_.LastPosition()));
    if (const auto handler = OnScroll) handler(*this, code, position);
    if (!IsDestroying()) SetPosition(position);
}

// Geometry

TScrollBar::Track TScrollBar::Measure() const {
    const int length = IsVertical() ? Height() : Width();
    Track track{.button = std::min(IsVertical() ? Width() : Height(), length / 2)};
    const int room = length - 2 * track.button;
    track.thumbStart = track.button;
    if (!range_.Scrolls() || room < kMinThumbLength) return track;

    const double whole = 1.0 * range_.max - range_.min + 1;
    track.thumbLength = std::clamp(RoundClamped<int>(room * (range_.page / whole)), kMinThumbLength, room);
    track.travel = room - track.thumbLength;
    const double shown = Tracking() ? trackPosition_ : position_;
    track.thumbStart +=
        RoundClamped<int>(track.travel * (shown - range_.min) / (1.0 * range_.LastPosition() - range_.min));
    return track;
}

TRect TScrollBar::ZoneRect(Zone zone) const {
    const Track track = Measure();
    const int length = IsVertical() ? Height() : Width();
    const int thumbEnd = track.thumbStart + track.thumbLength;
    const auto between = [this](int from, int to) {
        return IsVertical() ? TRect{0, from, Width(), to} : TRect{from, 0, to, Height()};
    };
    switch (zone) {
        case Zone::LineUp: return between(0, track.button);
        case Zone::PageUp: return between(track.button, track.thumbStart);
        case Zone::Thumb: return between(track.thumbStart, thumbEnd);
        case Zone::PageDown: return between(thumbEnd, length - track.button);
        case Zone::LineDown: return between(length - track.button, length);
        default: return {};
    }
}

TScrollBar::Zone TScrollBar::ZoneAt(TPoint point) const {
    for (const Zone zone : {Zone::LineUp, Zone::LineDown, Zone::PageUp, Zone::PageDown, Zone::Thumb}) {
        if (ZoneRect(zone).Contains(point)) return zone;
    }
    return Zone::None;
}

// Painting

TPartStates TScrollBar::StatesOf(Zone zone) const {
    TPartStates states;
    states.Set(TPartState::Disabled, !EnabledWithParents() || !range_.Scrolls());
    states.Set(TPartState::Pressed, pressed_ == zone);
    states.Set(TPartState::Hot, hot_ == zone);
    states.Set(TPartState::Vertical, IsVertical());
    return states;
}

void TScrollBar::Paint(TCanvas& canvas) {
    const auto draw = [&](Zone zone, TPart part) { DrawPart(canvas, part, ZoneRect(zone), StatesOf(zone)); };
    DrawPart(canvas, TPart::ScrollTrack, ClientRect());
    draw(Zone::PageUp, TPart::ScrollTrack);
    draw(Zone::PageDown, TPart::ScrollTrack);
    draw(Zone::LineUp, IsVertical() ? TPart::ArrowUp : TPart::ArrowLeft);
    draw(Zone::LineDown, IsVertical() ? TPart::ArrowDown : TPart::ArrowRight);
    draw(Zone::Thumb, TPart::ScrollThumb);
}

// The mouse

void TScrollBar::MouseDown(const TMouseEvent& event) {
    if (!event.IsLeft() || !range_.Scrolls()) return Inherited::MouseDown(event);
    mouse_ = event.position;
    grabOffset_ = Along(mouse_) - Measure().thumbStart;
    trackPosition_ = position_;
    SetAndInvalidate(pressed_, ZoneAt(mouse_));
    if (pressed_ == Zone::None || Tracking()) return;
    repeat_.StartOnce(kRepeatDelay, [this] { repeat_.Start(kRepeatPeriod, [this] { Step(); }); });
    Step();
}

// Paging stops when the thumb has come under the mouse.
void TScrollBar::Step() {
    constexpr TScrollCode kCodeOfZone[] = {scLineUp, scLineDown, scPageUp, scPageDown};
    if (ZoneAt(mouse_) == pressed_) Scroll(kCodeOfZone[static_cast<int>(pressed_)]);
}

void TScrollBar::MouseMove(const TMouseEvent& event) {
    mouse_ = event.position;
    SetAndInvalidate(hot_, ZoneAt(mouse_));
    if (Tracking()) return TrackThumb(mouse_);
    Inherited::MouseMove(event);
}

void TScrollBar::TrackThumb(TPoint point) {
    const Track track = Measure();
    if (track.travel == 0) return;
    const double share = std::clamp(1.0 * (Along(point) - grabOffset_ - track.button) / track.travel, 0.0, 1.0);
    const int position = RoundClamped<int>(range_.min + share * (1.0 * range_.LastPosition() - range_.min));
    if (SetAndInvalidate(trackPosition_, position)) Scroll(scTrack, position);
}

void TScrollBar::MouseUp(const TMouseEvent& event) {
    if (event.IsLeft()) EndScroll();
    if (!IsDestroying()) Inherited::MouseUp(event);
}

void TScrollBar::EndScroll() {
    const bool tracked = Tracking();
    repeat_.Stop();
    if (!SetAndInvalidate(pressed_, Zone::None)) return;
    if (tracked) Scroll(scPosition, trackPosition_);
    if (!IsDestroying()) Scroll(scEndScroll);
}

}  // namespace velmora
