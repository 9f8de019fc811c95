#include "platform/controls/layout.h"

#include "platform/components/class_builder.h"

namespace velmora {
namespace {

struct Span {
    int from = 0;
    int to = 0;
};

Span Follow(Span span, int growth, bool heldAtStart, bool heldAtEnd) {
    if (!heldAtEnd) return span;
    return {heldAtStart ? span.from : span.from + growth, span.to + growth};
}

int Limit(int length, int least, int most) {
    return std::max(most > 0 ? std::min(length, most) : length, least);
}

// Publishes one field of a record that its holder gets and sets whole.
template <class Holder, class Record>
auto PublishPart(ClassBuilder<Holder>& c, std::string_view name, const Record& (Holder::*get)() const,
                 void (Holder::*set)(const Record&), int Record::*field) {
    static const TypeInfo type = IntegerType("TLayoutSize", 0, kCoordinateLimit);
    const auto read = [=](Holder& holder) { return (holder.*get)().*field; };
    const auto write = [=](Holder& holder, int value) {
        Record record = (holder.*get)();
        record.*field = std::clamp(value, 0, kCoordinateLimit);
        (holder.*set)(record);
    };
    return c.Property(name, read, write).Type(type);
}

}  // namespace

VELMORA_DESCRIBE(TMargins) {
    const auto publish = [&](std::string_view name, int TInsets::*side) {
        PublishPart(c, name, &TMargins::Insets, &TMargins::SetInsets, side).Default(kDefault);
    };
    publish("Left", &TInsets::left);
    publish("Top", &TInsets::top);
    publish("Right", &TInsets::right);
    publish("Bottom", &TInsets::bottom);
}

void TMargins::SetInsets(const TInsets& insets) {
    if (std::exchange(insets_, insets) != insets && OnChange) OnChange();
}

TSize TSizeLimits::Apply(TSize size) const {
    return {Limit(size.width, minWidth, maxWidth), Limit(size.height, minHeight, maxHeight)};
}

VELMORA_DESCRIBE(TSizeConstraints) {
    const auto publish = [&](std::string_view name, int TSizeLimits::*limit) {
        PublishPart(c, name, &TSizeConstraints::Limits, &TSizeConstraints::SetLimits, limit).Default(0);
    };
    publish("MaxHeight", &TSizeLimits::maxHeight);
    publish("MaxWidth", &TSizeLimits::maxWidth);
    publish("MinHeight", &TSizeLimits::minHeight);
    publish("MinWidth", &TSizeLimits::minWidth);
}

void TSizeConstraints::SetLimits(const TSizeLimits& limits) {
    if (std::exchange(limits_, limits) != limits && OnChange) OnChange();
}

TRect TAnchorRule::BoundsIn(TSize newParentSize, TAnchors anchors) const {
    using enum TAnchorKind;
    const Span x = Follow({bounds.left, bounds.right}, newParentSize.width - parentSize.width, anchors.Has(akLeft),
                          anchors.Has(akRight));
    const Span y = Follow({bounds.top, bounds.bottom}, newParentSize.height - parentSize.height, anchors.Has(akTop),
                          anchors.Has(akBottom));
    return {x.from, y.from, x.to, y.to};
}

}  // namespace velmora
