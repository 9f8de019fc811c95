// The published properties that the indicator classes share, each class with its own defaults. Included only by the
// classes' sources.
#pragma once

#include "desktop/mimic/indicators/indicator_element.h"
#include "platform/components/class_builder.h"
#include "platform/controls/published.h"

namespace velmora {

struct TIndicatorDefaults {
    int frameWidth = 7;
    TIndicatorTickPlace tickPlace = TIndicatorTickPlace::tplBottomRight;
    bool showAxis = true;
    bool dial = false;  // blind, units and pointer settings
    TBlindStyle blindStyle = TBlindStyle::bsFlat;
    bool showBlind = false;
    TUnitsPlace unitsPlace = TUnitsPlace::upInsideAxis1;
};

template <class T>
void DescribeIndicatorCommon(ClassBuilder<T>& c, const TIndicatorDefaults& d) {
    using E = TMsCustomIndicatorElement;
    c.Property("AxisColor", &E::AxisColor, &E::SetAxisColor).Default(TColor{0});
    c.Property("AxisWidth", &E::AxisWidth, &E::SetAxisWidth).Default(2);
    c.Property("BackImageId", &E::BackImageId, &E::SetBackImageId).Default(0);
    c.Property("BackImageStyle", &E::BackImageStyle, &E::SetBackImageStyle).Default(TIndicatorImageStyle::iisStretch);
    if (d.dial) {
        const TBlindStyle blind = d.blindStyle;
        c.Property("BlindCircleViewSize", &E::BlindCircleViewSize, &E::SetBlindCircleViewSize).StoredIf([](E& e) {
            return e.BlindStyle() == TBlindStyle::bsUser && e.BlindCircleViewSize() != 50;
        });
        c.Property("BlindCircleRadius", &E::BlindCircleRadius, &E::SetBlindCircleRadius).StoredIf([](E& e) {
            return e.BlindStyle() == TBlindStyle::bsUser && e.BlindCircleRadius() != 40;
        });
        c.Property("BlindFillColor", &E::BlindFillColor, &E::SetBlindFillColor).Default(TColor{0});
        c.Property("BlindShowFrame", &E::BlindShowFrame, &E::SetBlindShowFrame).Default(true);
        c.Property("BlindStyle", &E::BlindStyle, &E::SetBlindStyle).Default(blind);
        c.Property("BlindWallViewSize", &E::BlindWallViewSize, &E::SetBlindWallViewSize).StoredIf([](E& e) {
            return e.BlindStyle() == TBlindStyle::bsUser && e.BlindWallViewSize() != 50;
        });
    }
    publish::Color(c);
    c.Property("FrameColor", &E::FrameColor, &E::SetFrameColor).Default(TColor{0});
    c.Property("FrameCurvature", &E::FrameCurvature, &E::SetFrameCurvature).Default(20);
    c.Property("FrameWidth", &E::FrameWidth, &E::SetFrameWidth).Default(d.frameWidth);
    c.Property("FillColor", &E::FillColor, &E::SetFillColor).Default(TColor{0xFFFFFF});
    c.Property("Max", &E::Max, &E::SetMax).DefaultFrom([](E&) { return 100.0; });
    c.Property("Min", &E::Min, &E::SetMin).Default(0.0);
    c.Object("OrigFont", [](E& e) -> TElementFontParams& { return e.OrigFont(); }).StoredIf([](E& e) {
        return !e.UseParentFont();
    });
    publish::ParentColor(c).Default(true);
    c.Object("PositionConditions", &E::PositionConditions, &E::SetPositionConditions);
    c.Property("ShowAxis", &E::ShowAxis, &E::SetShowAxis).Default(d.showAxis);
    if (d.dial) c.Property("ShowBlind", &E::ShowBlind, &E::SetShowBlind).Default(d.showBlind);
    c.Property("ShowTicks", &E::ShowTicks, &E::SetShowTicks).Default(true);
    if (d.dial) c.Property("ShowUnits", &E::ShowUnits, &E::SetShowUnits).Default(true);
    c.Property("ShowValues", &E::ShowValues, &E::SetShowValues).Default(true);
    c.Property("ShowZones", &E::ShowZones, &E::SetShowZones).Default(true);
    c.Property("Spacing", &E::Spacing, &E::SetSpacing).Default(4);
    c.Property("TickPlace", &E::TickPlace, &E::SetTickPlace).Default(d.tickPlace);
    if (d.dial) {
        c.Property("Units", &E::Units, &E::SetUnits);
        c.Object("UnitsFont", [](E& e) -> TElementFontParams& { return e.UnitsFont(); });
        c.Property("UnitsOffset", &E::UnitsOffset, &E::SetUnitsOffset).StoredIf([](E& e) {
            return e.UnitsPlace() == TUnitsPlace::upUserDefined && e.UnitsOffset() != 75;
        });
        c.Property("UnitsPlace", &E::UnitsPlace, &E::SetUnitsPlace).Default(d.unitsPlace);
    }
    c.Property("UseParentFont", &E::UseParentFont, &E::SetUseParentFont).Default(true);
    c.Property("ValueFormat", &E::ValueFormat, &E::SetValueFormat);
    c.Property("ValueMaxMark", &E::ValueMaxMark, &E::SetValueMaxMark);
    c.Property("ValueMinMark", &E::ValueMinMark, &E::SetValueMinMark);
    c.Property("ValuesScale", &E::ValuesScale, &E::SetValuesScale).DefaultFrom([](E&) { return 1.0; });
    c.Property("LabelShow", &E::LabelShow, &E::SetLabelShow).Default(TLabelShow::lsMajorAll);
}

}  // namespace velmora
