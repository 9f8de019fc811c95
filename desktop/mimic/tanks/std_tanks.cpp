#include "desktop/mimic/tanks/std_tanks.h"

#include <algorithm>

#include "desktop/designer/base/design_utils.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TTankSectionKind;

// A write of a positive (or, with 0 allowed, non-negative) value that differs from the present one.
bool Takes(int value, int present, int lowest = 1) {
    return value >= lowest && value != present;
}

// A section grown by a delta, but to no less than 1.
void Grow(TTankSection& section, int delta) {
    const long grown = static_cast<long>(section.Length()) + delta;
    section.SetLength(grown <= 0 ? 1 : static_cast<int>(std::min<long>(grown, INT32_MAX)));
}

enum ShapeCode : std::uint8_t {
    kCylinder = 1,
    kCone,
    kTrancatedCone,
    kBall,
    kBallHalf,
    kBallSegment,
    kCistern,
    kTank,
    kFunnel,
    kReducer,
    kCrane,
    kFlangedCrane,
    kCraneCorps,
    kCraneValve,
    kDoubleFlagedTube,
    kSingleFlagedTube,
};

struct ShapeCaption {
    const ClassInfo& (*shape)();
    const char* caption;
};

const ShapeCaption kCaptions[] = {
    {&TMsStdTankCylinder::StaticClass, "Цилиндр"_cp},
    {&TMsStdTankCone::StaticClass, "Конус"_cp},
    {&TMsStdTankTrancatedCone::StaticClass, "Усеченный конус"_cp},
    {&TMsStdTankBall::StaticClass, "Сфера"_cp},
    {&TMsStdTankBallHalf::StaticClass, "Полусфера"_cp},
    {&TMsStdTankBallSegment::StaticClass, "Сегмент сферы"_cp},
    {&TMsStdTankCistern::StaticClass, "Цистерна"_cp},
    {&TMsStdTankTank::StaticClass, "Бак"_cp},
    {&TMsStdTankFunnel::StaticClass, "Воронка"_cp},
    {&TMsStdTankReducer::StaticClass, "Редуктор"_cp},
    {&TMsStdTankCrane::StaticClass, "Вентиль"_cp},
    {&TMsStdTankFlangedCrane::StaticClass, "Вентиль с фланцами"_cp},
    {&TMsStdTankCraneCorps::StaticClass, "Корпус крана"_cp},
    {&TMsStdTankCraneValve::StaticClass, "Ручка крана"_cp},
    {&TMsStdTankDoubleFlagedTube::StaticClass, "Труба с фланцами"_cp},
    {&TMsStdTankSingleFlagedTube::StaticClass, "Труба с одним фланцем"_cp},
};

template <class T>
void DescribeProportional(ClassBuilder<T>& c, bool byDefault) {
    c.Property("ProportionalResize", &T::ProportionalResize, &T::SetProportionalResize).Default(byDefault);
}

template <class T>
void DescribeHorizontal(ClassBuilder<T>& c) {
    c.Redeclare("Orient").Default(TOrient::oHorz);
}

}  // namespace

std::string_view StdTankCaption(const ClassInfo& shape) {
    for (const ShapeCaption& entry : kCaptions) {
        if (&entry.shape() == &shape) return entry.caption;
    }
    return {};
}

// Cylinder

VELMORA_DESCRIBE(TMsStdTankCylinder) {
    using T = TMsStdTankCylinder;
    c.Property("Length", &T::Length, &T::SetLength).Stored(false);
    c.Property("Radius", &T::Radius, &T::SetRadius).Stored(false);
    DescribeProportional(c, false);
}

TMsStdTankCylinder::TMsStdTankCylinder() {
    SetProportionalResize(false);
    SetShapeCode(kCylinder);
}

void TMsStdTankCylinder::CreateDefaultSections() {
    MakeSections({{tsCylinder, 49, 49, 199}});
}

void TMsStdTankCylinder::SetLength(int length) {
    if (Takes(length, Length())) Section(1).SetLength(length);
}

void TMsStdTankCylinder::SetRadius(int radius) {
    if (Takes(radius, Radius())) SetRadii(Section(1), radius);
}

// Cone

VELMORA_DESCRIBE(TMsStdTankCone) {
    using T = TMsStdTankCone;
    c.Property("BaseRadius", &T::BaseRadius, &T::SetBaseRadius).Stored(false);
    c.Property("Length", &T::Length, &T::SetLength).Stored(false);
    c.Property("TopLeftBase", &T::TopLeftBase, &T::SetTopLeftBase).Default(false);
    DescribeProportional(c, false);
}

TMsStdTankCone::TMsStdTankCone() {
    SetProportionalResize(false);
    SetShapeCode(kCone);
}

void TMsStdTankCone::CreateDefaultSections() {
    MakeSections({{tsCylinder, 0, 49, 99}});
}

int TMsStdTankCone::BaseRadius() const {
    return topLeftBase_ ? Section(1).TopLeftRadius() : Section(1).BottomRightRadius();
}

void TMsStdTankCone::SetBaseRadius(int radius) {
    if (!Takes(radius, BaseRadius())) return;
    topLeftBase_ ? Section(1).SetTopLeftRadius(radius) : Section(1).SetBottomRightRadius(radius);
}

void TMsStdTankCone::SetLength(int length) {
    if (Takes(length, Length())) Section(1).SetLength(length);
}

// Truncated cone

VELMORA_DESCRIBE(TMsStdTankTrancatedCone) {
    using T = TMsStdTankTrancatedCone;
    c.Property("TopLeftRadius", &T::TopLeftRadius, &T::SetTopLeftRadius).Stored(false);
    c.Property("BottomRightRadius", &T::BottomRightRadius, &T::SetBottomRightRadius).Stored(false);
    c.Property("Length", &T::Length, &T::SetLength).Stored(false);
    DescribeProportional(c, false);
}

TMsStdTankTrancatedCone::TMsStdTankTrancatedCone() {
    SetProportionalResize(false);
    SetShapeCode(kTrancatedCone);
}

void TMsStdTankTrancatedCone::CreateDefaultSections() {
    MakeSections({{tsCylinder, 29, 49, 99}});
}

void TMsStdTankTrancatedCone::SetTopLeftRadius(int radius) {
    if (Takes(radius, TopLeftRadius())) Section(1).SetTopLeftRadius(radius);
}

void TMsStdTankTrancatedCone::SetBottomRightRadius(int radius) {
    if (Takes(radius, BottomRightRadius())) Section(1).SetBottomRightRadius(radius);
}

void TMsStdTankTrancatedCone::SetLength(int length) {
    if (Takes(length, Length())) Section(1).SetLength(length);
}

// Ball

VELMORA_DESCRIBE(TMsStdTankBall) {
    c.Property("Radius", &TMsStdTankBall::Radius, &TMsStdTankBall::SetRadius).Stored(false);
}

TMsStdTankBall::TMsStdTankBall() {
    SetShapeCode(kBall);
}

void TMsStdTankBall::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 49, 49}, {tsSphere, 49, 0, 49}});
}

void TMsStdTankBall::SetRadius(int radius) {
    if (!Takes(radius, Radius())) return;
    InUpdate([&] {
        Section(1).SetBottomRightRadius(radius);
        Section(1).SetLength(radius);
        Section(2).SetLength(radius);
    });
}

// Half ball

VELMORA_DESCRIBE(TMsStdTankBallHalf) {
    using T = TMsStdTankBallHalf;
    c.Property("Radius", &T::Radius, &T::SetRadius).Stored(false);
    c.Property("TopLeftHalf", &T::TopLeftHalf, &T::SetTopLeftHalf).Default(true);
}

TMsStdTankBallHalf::TMsStdTankBallHalf() {
    SetShapeCode(kBallHalf);
}

void TMsStdTankBallHalf::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 49, 49}});
}

int TMsStdTankBallHalf::Radius() const {
    return topLeftHalf_ ? Section(1).BottomRightRadius() : Section(1).TopLeftRadius();
}

void TMsStdTankBallHalf::SetRadius(int radius) {
    if (!Takes(radius, Radius())) return;
    InUpdate([&] {
        topLeftHalf_ ? Section(1).SetBottomRightRadius(radius) : Section(1).SetTopLeftRadius(radius);
        Section(1).SetLength(radius);
    });
}

// Ball segment

VELMORA_DESCRIBE(TMsStdTankBallSegment) {
    using T = TMsStdTankBallSegment;
    c.Property("TopLeftRadius", &T::TopLeftRadius, &T::SetTopLeftRadius).Stored(false);
    c.Property("BottomRightRadius", &T::BottomRightRadius, &T::SetBottomRightRadius).Stored(false);
    c.Property("Length", &T::Length, &T::SetLength).Stored(false);
}

TMsStdTankBallSegment::TMsStdTankBallSegment() {
    SetShapeCode(kBallSegment);
}

void TMsStdTankBallSegment::CreateDefaultSections() {
    MakeSections({{tsSphere, 30, 30, 99}});
}

void TMsStdTankBallSegment::SetTopLeftRadius(int radius) {
    if (Takes(radius, TopLeftRadius(), 0)) Section(1).SetTopLeftRadius(radius);
}

void TMsStdTankBallSegment::SetBottomRightRadius(int radius) {
    if (Takes(radius, BottomRightRadius(), 0)) Section(1).SetBottomRightRadius(radius);
}

void TMsStdTankBallSegment::SetLength(int length) {
    if (Takes(length, Length())) Section(1).SetLength(length);
}

// Vessels: the cistern and the tank

VELMORA_DESCRIBE(TMsStdTankVessel) {}

void TMsStdTankVessel::SetConeFloor(bool cone) {
    if (cone == coneFloor_) return;
    coneFloor_ = cone;
    if (!Reading()) ShapeFloors();
}

void TMsStdTankVessel::SetConeFloorRadius(int radius) {
    if (!Takes(radius, coneFloorRadius_)) return;
    coneFloorRadius_ = radius;
    if (!coneFloor_ || Reading()) return;
    InUpdate([&] {
        ForFloors([&](TTankSection& floor, bool outerTopLeft) {
            outerTopLeft ? floor.SetTopLeftRadius(radius) : floor.SetBottomRightRadius(radius);
        });
    });
}

void TMsStdTankVessel::ShapeFloors() {
    InUpdate([&] {
        ForFloors([&](TTankSection& floor, bool outerTopLeft) {
            floor.SetKind(coneFloor_ ? tsCylinder : tsSphere);
            const int outer = coneFloor_ ? coneFloorRadius_ : 0;
            outerTopLeft ? floor.SetTopLeftRadius(outer) : floor.SetBottomRightRadius(outer);
        });
    });
}

void TMsStdTankVessel::SetBodyRadius(int radius) {
    if (Takes(radius, BodyRadius())) SetRadii(Body(), radius);
}

void TMsStdTankVessel::AddToLength(int delta) {
    Grow(Body(), delta);
}

void TMsStdTankVessel::ScaleSections(double factor) {
    InUpdate([&] {
        Inherited::ScaleSections(factor);
        if (!coneFloor_) {
            coneFloorRadius_ = std::max(RoundPixels(factor * coneFloorRadius_), 1);
            return;
        }
        ForFloors([&](TTankSection& floor, bool outerTopLeft) {
            coneFloorRadius_ = outerTopLeft ? floor.TopLeftRadius() : floor.BottomRightRadius();
        });
    });
}

// Cistern

VELMORA_DESCRIBE(TMsStdTankCistern) {
    using T = TMsStdTankCistern;
    DescribeHorizontal(c);
    c.Property("BodyLength", &T::BodyLength, &T::SetBodyLength).Stored(false);
    c.Property("BodyRadius", &T::BodyRadius, &T::SetBodyRadius).Stored(false);
    c.Property("FloorLength", &T::FloorLength, &T::SetFloorLength).Stored(false);
    c.Property("ConeFloor", &T::ConeFloor, &T::SetConeFloor).Default(false);
    c.Property("ConeFloorRadius", &T::ConeFloorRadius, &T::SetConeFloorRadius).Default(29);
    DescribeProportional(c, true);
}

TMsStdTankCistern::TMsStdTankCistern() {
    SetOrient(TOrient::oHorz);
    SetShapeCode(kCistern);
}

void TMsStdTankCistern::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankCistern::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 49, 49}, {tsCylinder, 49, 49, 149}, {tsSphere, 49, 0, 49}});
}

void TMsStdTankCistern::ForFloors(const std::function<void(TTankSection&, bool)>& work) {
    work(Section(1), true);
    work(Section(3), false);
}

void TMsStdTankCistern::SetBodyLength(int length) {
    if (Takes(length, BodyLength())) Body().SetLength(length);
}

void TMsStdTankCistern::SetFloorLength(int length) {
    if (!Takes(length, FloorLength())) return;
    InUpdate([&] { ForFloors([&](TTankSection& floor, bool) { floor.SetLength(length); }); });
}

// Tank

VELMORA_DESCRIBE(TMsStdTankTank) {
    using T = TMsStdTankTank;
    c.Property("FloorLength", &T::FloorLength, &T::SetFloorLength).Stored(false);
    c.Property("BodyLength", &T::BodyLength, &T::SetBodyLength).Stored(false);
    c.Property("BodyRadius", &T::BodyRadius, &T::SetBodyRadius).Stored(false);
    c.Property("ConeFloor", &T::ConeFloor, &T::SetConeFloor).Default(false);
    c.Property("ConeFloorRadius", &T::ConeFloorRadius, &T::SetConeFloorRadius).Default(29);
    c.Property("TopLeftFloor", &T::TopLeftFloor, &T::SetTopLeftFloor).Default(true);
    DescribeProportional(c, true);
}

TMsStdTankTank::TMsStdTankTank() {
    SetShapeCode(kTank);
}

void TMsStdTankTank::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankTank::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 49, 49 / 2}, {tsCylinder, 49, 49, 154}});
}

void TMsStdTankTank::ForFloors(const std::function<void(TTankSection&, bool)>& work) {
    work(Floor(), topLeftFloor_);
}

// Funnel

VELMORA_DESCRIBE(TMsStdTankFunnel) {
    using T = TMsStdTankFunnel;
    c.Property("InputLength", &T::InputLength, &T::SetInputLength).Stored(false);
    c.Property("OutputLength", &T::OutputLength, &T::SetOutputLength).Stored(false);
    c.Property("ConstrictionLength", &T::ConstrictionLength, &T::SetConstrictionLength).Stored(false);
    c.Property("InputRadius", &T::InputRadius, &T::SetInputRadius).Stored(false);
    c.Property("OutputRadius", &T::OutputRadius, &T::SetOutputRadius).Stored(false);
    c.Property("ConeConstriction", &T::ConeConstriction, &T::SetConeConstriction).Default(true);
    c.Property("TopLeftInput", &T::TopLeftInput, &T::SetTopLeftInput).Default(true);
    DescribeProportional(c, true);
}

TMsStdTankFunnel::TMsStdTankFunnel() {
    SetShapeCode(kFunnel);
}

void TMsStdTankFunnel::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankFunnel::CreateDefaultSections() {
    MakeSections({{tsCylinder, 49, 49, 25}, {tsCylinder, 49, 19, 49 / 2}, {tsCylinder, 19, 19, 28}});
}

void TMsStdTankFunnel::SetInputLength(int length) {
    if (Takes(length, InputLength())) Input().SetLength(length);
}

void TMsStdTankFunnel::SetOutputLength(int length) {
    if (Takes(length, OutputLength())) Output().SetLength(length);
}

void TMsStdTankFunnel::SetConstrictionLength(int length) {
    if (Takes(length, ConstrictionLength())) Section(2).SetLength(length);
}

void TMsStdTankFunnel::SetInputRadius(int radius) {
    if (Takes(radius, InputRadius())) SetRadii(Input(), radius);
}

void TMsStdTankFunnel::SetOutputRadius(int radius) {
    if (Takes(radius, OutputRadius())) SetRadii(Output(), radius);
}

void TMsStdTankFunnel::SetConeConstriction(bool cone) {
    if (cone == coneConstriction_) return;
    coneConstriction_ = cone;
    if (!Reading()) Section(2).SetKind(cone ? tsCylinder : tsSphere);
}

void TMsStdTankFunnel::AddToLength(int delta) {
    Grow(Output(), delta);
}

// Reducer

VELMORA_DESCRIBE(TMsStdTankReducer) {
    using T = TMsStdTankReducer;
    c.Property("CapLength", &T::CapLength, &T::SetCapLength).Stored(false);
    c.Property("FlangeLength", &T::FlangeLength, &T::SetFlangeLength).Stored(false);
    c.Property("ConstrictionLength", &T::ConstrictionLength, &T::SetConstrictionLength).Stored(false);
    c.Property("InputLength", &T::InputLength, &T::SetInputLength).Stored(false);
    c.Property("InputRadius", &T::InputRadius, &T::SetInputRadius).Stored(false);
    c.Property("FlangeOut", &T::FlangeOut, &T::SetFlangeOut).Stored(false);
    c.Property("ConeConstriction", &T::ConeConstriction, &T::SetConeConstriction).Default(true);
    c.Property("ConeCap", &T::ConeCap, &T::SetConeCap).Default(false);
    c.Property("ConeCapRadius", &T::ConeCapRadius, &T::SetConeCapRadius).Default(29);
    c.Property("TopLeftInput", &T::TopLeftInput, &T::SetTopLeftInput).Default(false);
    DescribeProportional(c, true);
}

TMsStdTankReducer::TMsStdTankReducer() {
    SetShapeCode(kReducer);
}

void TMsStdTankReducer::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankReducer::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 49, 49 / 3, false},
                  {tsCylinder, 49 + 9, 49 + 9, 16 / 2, false, false},
                  {tsCylinder, 49, 19, 24, true, false},
                  {tsCylinder, 19, 19, 27}});
}

TTankSection* TMsStdTankReducer::GetPartSection(int part, int* index) {
    if (part < kCap || part > kInput) return nullptr;
    const int number = topLeftInput_ ? 4 - part : part + 1;
    if (index != nullptr) *index = number - 1;
    return &Section(number);
}

void TMsStdTankReducer::SetPartLength(int part, int length) {
    if (Takes(length, PartLength(part))) Part(part).SetLength(length);
}

int TMsStdTankReducer::InputRadius() const {
    return Part(kInput).TopLeftRadius();
}

void TMsStdTankReducer::SetInputRadius(int radius) {
    if (Takes(radius, InputRadius())) SetRadii(Part(kInput), radius);
}

int TMsStdTankReducer::CapInnerRadius() const {
    const TTankSection& cap = Part(kCap);
    return topLeftInput_ ? cap.TopLeftRadius() : cap.BottomRightRadius();
}

int TMsStdTankReducer::FlangeOut() const {
    const TTankSection& cap = Part(kCap);
    return Part(kFlange).TopLeftRadius() - std::max(cap.TopLeftRadius(), cap.BottomRightRadius());
}

void TMsStdTankReducer::SetFlangeOut(int out) {
    if (Takes(out, FlangeOut())) SetRadii(Part(kFlange), out + CapInnerRadius());
}

void TMsStdTankReducer::SetConeConstriction(bool cone) {
    if (cone == coneConstriction_) return;
    coneConstriction_ = cone;
    if (!Reading()) Part(kConstriction).SetKind(cone ? tsCylinder : tsSphere);
}

void TMsStdTankReducer::SetCapTipRadius(int radius) {
    TTankSection& cap = Part(kCap);
    topLeftInput_ ? cap.SetBottomRightRadius(radius) : cap.SetTopLeftRadius(radius);
}

void TMsStdTankReducer::ShapeCap() {
    InUpdate([&] {
        Part(kCap).SetKind(coneCap_ ? tsCylinder : tsSphere);
        SetCapTipRadius(coneCap_ ? coneCapRadius_ : 0);
    });
}

void TMsStdTankReducer::SetConeCap(bool cone) {
    if (cone == coneCap_) return;
    coneCap_ = cone;
    if (!Reading()) ShapeCap();
}

void TMsStdTankReducer::SetConeCapRadius(int radius) {
    if (!Takes(radius, coneCapRadius_, 0)) return;
    coneCapRadius_ = radius;
    if (coneCap_ && !Reading()) SetCapTipRadius(radius);
}

void TMsStdTankReducer::AddToLength(int delta) {
    Grow(Part(kInput), delta);
}

void TMsStdTankReducer::ScaleSections(double factor) {
    InUpdate([&] {
        Inherited::ScaleSections(factor);
        const TTankSection& cap = Part(kCap);
        coneCapRadius_ = !coneCap_       ? std::max(RoundPixels(factor * coneCapRadius_), 0)
                         : topLeftInput_ ? cap.BottomRightRadius()
                                         : cap.TopLeftRadius();
    });
}

// Crane

VELMORA_DESCRIBE(TMsStdTankCrane) {
    using T = TMsStdTankCrane;
    DescribeHorizontal(c);
    c.Property("Length", &T::Length, &T::SetLength).Stored(false);
    c.Property("OutRadius", &T::OutRadius, &T::SetOutRadius).Stored(false);
    DescribeProportional(c, true);
}

TMsStdTankCrane::TMsStdTankCrane() {
    SetOrient(TOrient::oHorz);
    SetShapeCode(kCrane);
}

void TMsStdTankCrane::CreateDefaultSections() {
    MakeSections({{tsCylinder, 29, 0, 39}, {tsCylinder, 0, 29, 39}});
}

void TMsStdTankCrane::SetLength(int length) {
    if (!Takes(length, Length())) return;
    InUpdate([&] {
        Section(1).SetLength(length / 2);
        Section(2).SetLength(length - length / 2);
    });
}

void TMsStdTankCrane::SetOutRadius(int radius) {
    if (!Takes(radius, OutRadius())) return;
    InUpdate([&] {
        Section(1).SetTopLeftRadius(radius);
        Section(2).SetBottomRightRadius(radius);
    });
}

// Flanged crane

VELMORA_DESCRIBE(TMsStdTankFlangedCrane) {
    using T = TMsStdTankFlangedCrane;
    DescribeHorizontal(c);
    c.Property("BodyLength", &T::BodyLength, &T::SetBodyLength).Stored(false);
    c.Property("FlangeLength", &T::FlangeLength, &T::SetFlangeLength).Stored(false);
    c.Property("FlangeOut", &T::FlangeOut, &T::SetFlangeOut).Stored(false);
    c.Property("OutRadius", &T::OutRadius, &T::SetOutRadius).Stored(false);
    DescribeProportional(c, true);
}

TMsStdTankFlangedCrane::TMsStdTankFlangedCrane() {
    SetOrient(TOrient::oHorz);
    SetShapeCode(kFlangedCrane);
}

void TMsStdTankFlangedCrane::CreateDefaultSections() {
    MakeSections({{tsCylinder, 39, 39, 9, false},
                  {tsCylinder, 29, 0, 39, true, false},
                  {tsCylinder, 0, 29, 39, false},
                  {tsCylinder, 39, 39, 9, true, false}});
}

void TMsStdTankFlangedCrane::SplitBody(int length) {
    InUpdate([&] {
        Section(2).SetLength(length / 2);
        Section(3).SetLength(length - length / 2);
    });
}

void TMsStdTankFlangedCrane::SetBodyLength(int length) {
    if (Takes(length, BodyLength())) SplitBody(length);
}

void TMsStdTankFlangedCrane::SetFlangeLength(int length) {
    if (!Takes(length, FlangeLength())) return;
    InUpdate([&] {
        Section(1).SetLength(length);
        Section(4).SetLength(length);
    });
}

void TMsStdTankFlangedCrane::SetFlangeOut(int out) {
    if (!Takes(out, FlangeOut(), 0)) return;
    const int radius = out + Section(2).TopLeftRadius();
    InUpdate([&] {
        SetRadii(Section(1), radius);
        SetRadii(Section(4), radius);
    });
}

void TMsStdTankFlangedCrane::SetOutRadius(int radius) {
    if (!Takes(radius, OutRadius())) return;
    const int out = FlangeOut();
    InUpdate([&] {
        Section(2).SetTopLeftRadius(radius);
        Section(3).SetBottomRightRadius(radius);
        SetRadii(Section(1), radius + out);
        SetRadii(Section(4), radius + out);
    });
}

void TMsStdTankFlangedCrane::AddToLength(int delta) {
    const long grown = static_cast<long>(BodyLength()) + delta;
    SplitBody(grown <= 0 ? 1 : static_cast<int>(std::min<long>(grown, INT32_MAX)));
}

// Crane corps

VELMORA_DESCRIBE(TMsStdTankCraneCorps) {
    using T = TMsStdTankCraneCorps;
    DescribeHorizontal(c);
    c.Property("OutLength", &T::OutLength, &T::SetOutLength).Stored(false);
    c.Property("BodyLength", &T::BodyLength, &T::SetBodyLength).Stored(false);
    c.Property("OutRadius", &T::OutRadius, &T::SetOutRadius).Stored(false);
    c.Property("CouplingRadius", &T::CouplingRadius, &T::SetCouplingRadius).Stored(false);
    c.Property("ConeOut", &T::ConeOut, &T::SetConeOut).Stored(false);
    DescribeProportional(c, true);
}

TMsStdTankCraneCorps::TMsStdTankCraneCorps() {
    SetOrient(TOrient::oHorz);
    SetShapeCode(kCraneCorps);
}

void TMsStdTankCraneCorps::CreateDefaultSections() {
    MakeSections({{tsCylinder, 19, 19, 17}, {tsSphere, 19, 19, 44}, {tsCylinder, 19, 19, 17}});
}

TTankSection* TMsStdTankCraneCorps::GetPartSection(int part, int* index) {
    if (part < 0 || part > 2) return nullptr;
    if (index != nullptr) *index = part;
    return &Section(part + 1);
}

void TMsStdTankCraneCorps::SetOutLength(int length) {
    if (!Takes(length, OutLength())) return;
    InUpdate([&] {
        Section(1).SetLength(length);
        Section(3).SetLength(length);
    });
}

void TMsStdTankCraneCorps::SetBodyLength(int length) {
    if (Takes(length, BodyLength())) Section(2).SetLength(length);
}

void TMsStdTankCraneCorps::SetOutRadius(int radius) {
    if (!Takes(radius, OutRadius())) return;
    InUpdate([&] {
        Section(1).SetTopLeftRadius(radius);
        Section(3).SetBottomRightRadius(radius);
    });
}

void TMsStdTankCraneCorps::SetCouplingRadius(int radius) {
    if (!Takes(radius, CouplingRadius())) return;
    InUpdate([&] {
        Section(1).SetBottomRightRadius(radius);
        Section(3).SetTopLeftRadius(radius);
    });
}

void TMsStdTankCraneCorps::SetConeOut(bool cone) {
    if (cone == ConeOut()) return;
    InUpdate([&] {
        Section(1).SetKind(cone ? tsCylinder : tsSphere);
        Section(3).SetKind(cone ? tsCylinder : tsSphere);
    });
}

// Crane valve

VELMORA_DESCRIBE(TMsStdTankCraneValve) {
    using T = TMsStdTankCraneValve;
    c.Property("CapLength", &T::CapLength, &T::SetCapLength).Stored(false);
    c.Property("BoltLength", &T::BoltLength, &T::SetBoltLength).Stored(false);
    c.Property("CapRadius", &T::CapRadius, &T::SetCapRadius).Stored(false);
    c.Property("BoltRadius", &T::BoltRadius, &T::SetBoltRadius).Stored(false);
    c.Property("ConeCap", &T::ConeCap, &T::SetConeCap).Default(false);
    c.Property("ConeCapRadius", &T::ConeCapRadius, &T::SetConeCapRadius).Default(11);
    c.Property("TopLeftCap", &T::TopLeftCap, &T::SetTopLeftCap).Default(true);
    DescribeProportional(c, true);
}

TMsStdTankCraneValve::TMsStdTankCraneValve() {
    SetShapeCode(kCraneValve);
}

void TMsStdTankCraneValve::CreateDefaultSections() {
    MakeSections({{tsSphere, 0, 29, 22, false}, {tsCylinder, 6, 6, 26, false, false}});
}

void TMsStdTankCraneValve::SetCapLength(int length) {
    if (Takes(length, CapLength())) Cap().SetLength(length);
}

void TMsStdTankCraneValve::SetBoltLength(int length) {
    if (Takes(length, BoltLength())) Bolt().SetLength(length);
}

int TMsStdTankCraneValve::CapRadius() const {
    return topLeftCap_ ? Cap().BottomRightRadius() : Cap().TopLeftRadius();
}

void TMsStdTankCraneValve::SetCapRadius(int radius) {
    if (!Takes(radius, CapRadius())) return;
    topLeftCap_ ? Cap().SetBottomRightRadius(radius) : Cap().SetTopLeftRadius(radius);
}

void TMsStdTankCraneValve::SetBoltRadius(int radius) {
    if (Takes(radius, BoltRadius()) && radius < CapRadius()) SetRadii(Bolt(), radius);
}

void TMsStdTankCraneValve::SetCapTipRadius(int radius) {
    topLeftCap_ ? Cap().SetTopLeftRadius(radius) : Cap().SetBottomRightRadius(radius);
}

void TMsStdTankCraneValve::ShapeCap() {
    InUpdate([&] {
        Cap().SetKind(coneCap_ ? tsCylinder : tsSphere);
        SetCapTipRadius(coneCap_ ? coneCapRadius_ : 0);
    });
}

void TMsStdTankCraneValve::SetConeCap(bool cone) {
    if (cone == coneCap_) return;
    coneCap_ = cone;
    if (!Reading()) ShapeCap();
}

void TMsStdTankCraneValve::SetConeCapRadius(int radius) {
    if (!Takes(radius, coneCapRadius_, 0)) return;
    coneCapRadius_ = radius;
    if (coneCap_ && !Reading()) SetCapTipRadius(radius);
}

void TMsStdTankCraneValve::ScaleSections(double factor) {
    InUpdate([&] {
        Inherited::ScaleSections(factor);
        coneCapRadius_ = !coneCap_     ? std::max(RoundPixels(factor * coneCapRadius_), 0)
                         : topLeftCap_ ? Cap().TopLeftRadius()
                                       : Cap().BottomRightRadius();
    });
}

// Double flanged tube

VELMORA_DESCRIBE(TMsStdTankDoubleFlagedTube) {
    using T = TMsStdTankDoubleFlagedTube;
    DescribeHorizontal(c);
    c.Property("FlangeLength", &T::FlangeLength, &T::SetFlangeLength).Stored(false);
    c.Property("FlangeOut", &T::FlangeOut, &T::SetFlangeOut).Stored(false);
    c.Property("TubeLength", &T::TubeLength, &T::SetTubeLength).Stored(false);
    c.Property("TubeRadius", &T::TubeRadius, &T::SetTubeRadius).Stored(false);
    DescribeProportional(c, false);
}

TMsStdTankDoubleFlagedTube::TMsStdTankDoubleFlagedTube() {
    SetProportionalResize(false);
    SetOrient(TOrient::oHorz);
    SetShapeCode(kDoubleFlagedTube);
}

void TMsStdTankDoubleFlagedTube::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankDoubleFlagedTube::CreateDefaultSections() {
    MakeSections({{tsCylinder, 29, 29, 9, false},
                  {tsCylinder, 19, 19, 149, false, false},
                  {tsCylinder, 29, 29, 9, true, false}});
}

void TMsStdTankDoubleFlagedTube::SetFlangeLength(int length) {
    if (!Takes(length, FlangeLength())) return;
    InUpdate([&] {
        Section(1).SetLength(length);
        Section(3).SetLength(length);
    });
}

void TMsStdTankDoubleFlagedTube::SetFlangeOut(int out) {
    if (!Takes(out, FlangeOut(), 0)) return;
    const int radius = out + TubeRadius();
    InUpdate([&] {
        SetRadii(Section(1), radius);
        SetRadii(Section(3), radius);
    });
}

void TMsStdTankDoubleFlagedTube::SetTubeLength(int length) {
    if (Takes(length, TubeLength())) Section(2).SetLength(length);
}

void TMsStdTankDoubleFlagedTube::SetTubeRadius(int radius) {
    if (!Takes(radius, TubeRadius())) return;
    const int out = FlangeOut();
    InUpdate([&] {
        SetRadii(Section(2), radius);
        SetRadii(Section(1), radius + out);
        SetRadii(Section(3), radius + out);
    });
}

void TMsStdTankDoubleFlagedTube::AddToLength(int delta) {
    Grow(Section(2), delta);
}

// Single flanged tube

VELMORA_DESCRIBE(TMsStdTankSingleFlagedTube) {
    using T = TMsStdTankSingleFlagedTube;
    DescribeHorizontal(c);
    c.Property("FlangeLength", &T::FlangeLength, &T::SetFlangeLength).Stored(false);
    c.Property("TubeLength", &T::TubeLength, &T::SetTubeLength).Stored(false);
    c.Property("FlangeOut", &T::FlangeOut, &T::SetFlangeOut).Stored(false);
    c.Property("TubeRadius", &T::TubeRadius, &T::SetTubeRadius).Stored(false);
    c.Property("TopLeftFlange", &T::TopLeftFlange, &T::SetTopLeftFlange).Default(true);
    DescribeProportional(c, false);
}

TMsStdTankSingleFlagedTube::TMsStdTankSingleFlagedTube() {
    SetProportionalResize(false);
    SetOrient(TOrient::oHorz);
    SetShapeCode(kSingleFlagedTube);
}

void TMsStdTankSingleFlagedTube::Init() {
    Inherited::Init();
    OrigSize().StoreDefaultRect();
}

void TMsStdTankSingleFlagedTube::CreateDefaultSections() {
    MakeSections({{tsCylinder, 29, 29, 9, false}, {tsCylinder, 19, 19, 159, false, false}});
}

void TMsStdTankSingleFlagedTube::SetFlangeLength(int length) {
    if (Takes(length, FlangeLength())) Flange().SetLength(length);
}

void TMsStdTankSingleFlagedTube::SetTubeLength(int length) {
    if (Takes(length, TubeLength())) Tube().SetLength(length);
}

void TMsStdTankSingleFlagedTube::SetFlangeOut(int out) {
    if (Takes(out, FlangeOut())) SetRadii(Flange(), out + TubeRadius());
}

void TMsStdTankSingleFlagedTube::SetTubeRadius(int radius) {
    if (!Takes(radius, TubeRadius())) return;
    const int out = FlangeOut();
    InUpdate([&] {
        SetRadii(Tube(), radius);
        SetRadii(Flange(), radius + out);
    });
}

void TMsStdTankSingleFlagedTube::AddToLength(int delta) {
    Grow(Tube(), delta);
}

}  // namespace velmora
