#include "desktop/mimic/tanks/tank_sections.h"

#include <algorithm>
#include <cmath>

#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/components/update_bracket.h"

namespace velmora {
namespace {

// A body longer than this many pixels is not drawn: its outline is not kept beyond it either.
constexpr double kMaxProfile = 16384;
constexpr float kFlatSlope = 0.001f;

float Length2(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Far beyond any screen, and twice it still fits an int.
constexpr double kFarthestPixel = 1e8;

}  // namespace

int RoundPixels(double value) {
    if (std::isnan(value)) return 0;
    return RoundOutward(std::clamp(value, -kFarthestPixel, kFarthestPixel));
}

int AddHeld(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT32_MIN, INT32_MAX));
}

VELMORA_DESCRIBE(TTankSection) {
    using T = TTankSection;
    c.Property("BottomRightRadius", &T::BottomRightRadius, &T::SetBottomRightRadius).Default(kDefaultSize);
    c.Property("Kind", &T::Kind, &T::SetKind).Default(TTankSectionKind::tsCylinder);
    c.Property("Length", &T::Length, &T::SetLength).Default(kDefaultSize);
    c.Property("NextLinked", &T::NextLinked, &T::SetNextLinked).Default(true);
    c.Property("Orient", &T::Orient, &T::SetOrient).Default(TOrient::oVert);
    c.Property("PrevLinked", &T::PrevLinked, &T::SetPrevLinked).Default(true);
    c.Property("Scale", &T::Scale, &T::SetScale).Stored(false);
    c.Property("TopLeftRadius", &T::TopLeftRadius, &T::SetTopLeftRadius).Default(kDefaultSize);
}

TTankSections* TTankSection::Sections() const {
    return dynamic_cast<TTankSections*>(Collection());
}

TTankSection* TTankSection::Previous() const {
    const TTankSections* const sections = Sections();
    const int index = Index();
    return sections != nullptr && index > 0 ? &(*sections)[index - 1] : nullptr;
}

TTankSection* TTankSection::Next() const {
    const TTankSections* const sections = Sections();
    const int index = Index();
    return sections != nullptr && index >= 0 && index + 1 < sections->Count() ? &(*sections)[index + 1] : nullptr;
}

template <class Change>
void TTankSection::Edit(Change change) {
    TTankSections* const sections = Sections();
    if (sections == nullptr) {
        change();
        Recalculate();
        return;
    }
    WithUpdate(*sections, [&] {
        change();
        RefreshGeometry();
    });
}

void TTankSection::RefreshGeometry() {
    Recalculate();
    if (TTankSection* const previous = Previous(); previous != nullptr && prevLinked_) {
        previous->SetBottomRightRadius(topLeft_);
    }
    if (TTankSection* const next = Next(); next != nullptr && nextLinked_) next->SetTopLeftRadius(bottomRight_);
}

void TTankSection::SetKind(TTankSectionKind kind) {
    if (kind != kind_) Edit([&] { kind_ = kind; });
}

void TTankSection::SetOrient(TOrient orient) {
    if (orient != orient_) Edit([&] { orient_ = orient; });
}

void TTankSection::SetLength(int length) {
    length = std::max(length, 0);
    if (length != length_) Edit([&] { length_ = length; });
}

void TTankSection::SetTopLeftRadius(int radius) {
    radius = std::max(radius, 0);
    if (radius != topLeft_) Edit([&] { topLeft_ = radius; });
}

void TTankSection::SetBottomRightRadius(int radius) {
    radius = std::max(radius, 0);
    if (radius != bottomRight_) Edit([&] { bottomRight_ = radius; });
}

void TTankSection::StoreTopLeftRadius(int radius) {
    topLeft_ = std::max(radius, 0);
}

void TTankSection::SetNextLinked(bool linked) {
    if (linked == nextLinked_) return;
    nextLinked_ = linked;
    TTankSection* const next = Next();
    if (next != nullptr) next->StorePrevLinked(linked);
    if (linked && next != nullptr) SetBottomRightRadius(next->TopLeftRadius());
}

void TTankSection::SetPrevLinked(bool linked) {
    if (linked == prevLinked_) return;
    prevLinked_ = linked;
    TTankSection* const previous = Previous();
    if (previous != nullptr) previous->StoreNextLinked(linked);
    if (linked && previous != nullptr) SetTopLeftRadius(previous->BottomRightRadius());
}

void TTankSection::SetScale(double scale) {
    // A scale that is not a positive number would give no outline, or one of no size.
    if (scale_ <= 0 || scale == scale_ || !(scale > 0) || !std::isfinite(scale)) return;
    Edit([&] { scale_ = scale; });
}

void TTankSection::Assign(const TPersistent& source) {
    const auto* const other = dynamic_cast<const TTankSection*>(&source);
    if (other == nullptr || other == this) return Inherited::Assign(source);
    const auto copy = [&] {
        kind_ = other->kind_;
        orient_ = other->orient_;
        scale_ = other->scale_;
        length_ = std::max(other->length_, 0);
        topLeft_ = std::max(other->topLeft_, 0);
        bottomRight_ = std::max(other->bottomRight_, 0);
        nextLinked_ = other->nextLinked_;
        prevLinked_ = other->prevLinked_;
        Recalculate();
    };
    if (TTankSections* const sections = Sections()) {
        WithUpdate(*sections, copy);
    } else {
        copy();
    }
}

int TTankSection::AcrossSize() const {
    if (kind_ == TTankSectionKind::tsSphere && centreAlong_ >= 0 && centreAlong_ < length_) {
        return 2 * RoundPixels(sphereRadius_) + 1;
    }
    return 2 * RoundPixels(std::max(topLeft_, bottomRight_)) + 1;
}

void TTankSection::Recalculate() {
    scaledLength_ = static_cast<float>(length_ * scale_);
    RecalcSphere();
    RecalcProfile();
}

void TTankSection::RecalcSphere() {
    const float r1 = static_cast<float>(topLeft_);
    const float r2 = static_cast<float>(bottomRight_);
    const float length = static_cast<float>(length_);
    const float middle = std::max(r1, r2);
    if (topLeft_ == 0 && bottomRight_ == 0) {
        sphereRadius_ = length / 2;
        centreAlong_ = centreAcross_ = sphereRadius_;
        return;
    }
    if (length_ == 0) {
        sphereRadius_ = centreAlong_ = 0;
        centreAcross_ = middle;
        return;
    }
    // The circle through three rim points: the product of the triangle's sides over four times its area.
    float product = 0;
    if (bottomRight_ >= 1) {
        product = Length2(length, r1 - r2) * Length2(length, r1 + r2) * (2 * r2) / (4 * length * r2);
    } else {
        const float side = Length2(length, r1);
        product = side * side * (2 * r1) / (4 * length * r1);
    }
    sphereRadius_ = product;
    const float square = sphereRadius_ * sphereRadius_;
    centreAlong_ =
        r2 < r1 ? length - std::sqrt(std::max(0.0f, square - r2 * r2)) : std::sqrt(std::max(0.0f, square - r1 * r1));
    centreAcross_ = middle;
}

void TTankSection::RecalcProfile() {
    profile_.clear();
    if (length_ == 0) return;
    const int count = RoundPixels(std::min<double>(scaledLength_, kMaxProfile));
    if (count <= 0) return;
    const float scale = static_cast<float>(scale_);
    const float r1 = topLeft_ * scale;
    const float r2 = bottomRight_ * scale;
    const float middle = std::max(r1, r2);
    profile_.assign(static_cast<std::size_t>(count), 0);
    if (kind_ == TTankSectionKind::tsCylinder) {
        if (topLeft_ == bottomRight_) return;
        const float start = middle - r1;
        const float end = middle - r2;
        if (scaledLength_ < kFlatSlope || std::fabs(end - start) < kFlatSlope) return;
        for (int i = 0; i < count; ++i) profile_[i] = start + (end - start) * static_cast<float>(i) / scaledLength_;
        return;
    }
    const float radius = ScaledSphereRadius();
    const float along = ScaledCentreAlong();
    const float across = ScaledCentreAcross();
    for (int i = 0; i < count; ++i) {
        const float offset = static_cast<float>(i) - along;
        const float square = radius * radius - offset * offset;
        profile_[i] = square > 0 ? across - std::sqrt(square) : across;
    }
}

// TTankSections

VELMORA_DESCRIBE(TTankSections) {
    c.Property("SectionCount", &TTankSections::SectionCount, &TTankSections::SetSectionCount).Stored(false);
}

TTankSections::TTankSections(TPersistent* owner) : TCollectionOf{owner} {}

void TTankSections::SetOrient(TOrient orient) {
    if (orient == orient_) return;
    orient_ = orient;
    WithUpdate(*this, [&] {
        for (TTankSection& section : Items()) section.SetOrient(orient);
    });
}

void TTankSections::SetScale(double scale) {
    if (scale == scale_ || !(scale > 0) || !std::isfinite(scale)) return;
    scale_ = scale;
    WithUpdate(*this, [&] {
        for (TTankSection& section : Items()) section.SetScale(scale);
    });
}

void TTankSections::SetSectionCount(int count) {
    if (count >= 0 && count != Count()) SetCount(count);
}

int TTankSections::CylinderCount() const {
    return static_cast<int>(std::ranges::count_if(
        Items(), [](const TTankSection& section) { return section.Kind() == TTankSectionKind::tsCylinder; }));
}

void TTankSections::Assign(const TPersistent& source) {
    Inherited::Assign(source);
    if (const auto* const other = dynamic_cast<const TTankSections*>(&source)) SetOrient(other->Orient());
}

void TTankSections::Added(TCollectionItem& item) {
    auto& section = static_cast<TTankSection&>(item);
    section.StoreOrient(orient_);
    // A section added while the tank is shown at another scale takes that scale at once.
    if (scale_ > 0) section.SetScale(scale_);
    if (TTankSection* const previous = section.Previous()) {
        if (previous->NextLinked()) section.StoreTopLeftRadius(previous->BottomRightRadius());
        section.SetPrevLinked(previous->NextLinked());
    }
    section.Recalculate();
}

void TTankSections::Deleting(TCollectionItem& item) {
    auto& section = static_cast<TTankSection&>(item);
    TTankSection* const previous = section.Previous();
    TTankSection* const next = section.Next();
    if (previous == nullptr || next == nullptr) return;
    if (previous->NextLinked() && next->PrevLinked()) {
        next->StoreTopLeftRadius(previous->BottomRightRadius());
        next->Recalculate();
    }
}

void TTankSections::Update(TCollectionItem* /*item*/) {
    if (onUpdate) onUpdate();
}

}  // namespace velmora
