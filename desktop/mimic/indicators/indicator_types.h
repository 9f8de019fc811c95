// The enumerations of indicators and dials, stored by name. Several share enumerator names (bsNone, ibNone), so each
// is its own type and a stored name is read against the type of its property.
#pragma once

#include <cstdint>

#include "platform/components/type_info.h"

namespace velmora {

VELMORA_ENUM(TIndicatorBorder, ibNone, ibFlat, ibFlatRound, ibCircle);
VELMORA_ENUM(TIndicatorTickPlace, tplNone, tplTopLeft, tplBottomRight, tplBoth);
VELMORA_ENUM(TIndicatorImageStyle, iisSingle, iisStretch, iisTile);
VELMORA_ENUM(TColorKind, ckPointerColor, ckNone, ckCustom);
VELMORA_ENUM(TBlindStyle, bsFlat, bsCircle, bsWallWithCenterCircle, bsUser, bsNone);
VELMORA_ENUM(TUnitsPlace, upInsideAxis1, upInsideAxis2, upOutsideAxis, upUserDefined);
VELMORA_ENUM(TLabelShow, lsMajorAll, lsMajorRange, lsLabel, lsNone);

VELMORA_ENUM(TPointerKind, pkLine, pkTriangle, pkArrow, pkBoldArrow, pkSector);
VELMORA_ENUM(TPointerCenterLayout, pclAbove, pclBelow);
VELMORA_ENUM(TArrowPointerTipPlace, ptpAxis, ptpOutTickCenter, ptpOutTickSize, ptpOutValueCenter, ptpOutValueSize,
             ptpInTickCenter, ptpInTickSize, ptpInValueCenter, ptpInValueSize);

// Where the scale of a rectangular (0..14) or corner (15..18) dial lies.
VELMORA_ENUM(TStdCustomArrowRectAxisKind, rakTop_90, rakTop_120, rakTop_180, rakRight_90, rakRight_120, rakRight_180,
             rakBottom_90, rakBottom_120, rakBottom_180, rakLeft_90, rakLeft_120, rakLeft_180, rakCenter_240,
             rakCenter_ZeroUp, rakCenter_ZeroDown, rakQuadrantI, rakQuadrantII, rakQuadrantIII, rakQuadrantIV);
// Where the scale of a round dial lies.
VELMORA_ENUM(TStdArrowCircleAxisKind, cakTop_60, cakTop_90, cakTop_120, cakRight_60, cakRight_90, cakRight_120,
             cakBottom_60, cakBottom_90, cakBottom_120, cakLeft_60, cakLeft_90, cakLeft_120, cakCenter_240,
             cakCenter_ZeroUp, cakCenter_ZeroDown);

// The subranges that single classes accept; their setters refuse the rest.
using TLineIndicatorBorder = TIndicatorBorder;      // ibNone..ibFlatRound
using TLineIndicatorLineBorder = TIndicatorBorder;  // ibNone..ibFlat
using TRectIndicatorBorder = TIndicatorBorder;      // ibNone..ibFlatRound
using TCicrIndicatorBorder = TIndicatorBorder;      // ibNone..ibFlat
using TLineBackColorKind = TColorKind;              // ckNone..ckCustom
using TArrowPointerKind = TPointerKind;
using TStdArrowRectAxisKind = TStdCustomArrowRectAxisKind;    // rakTop_90..rakCenter_ZeroDown
using TStdArrowCornerAxisKind = TStdCustomArrowRectAxisKind;  // rakQuadrantI..rakQuadrantIV
inline constexpr TIndicatorBorder kLastLineBorder = TIndicatorBorder::ibFlatRound;
inline constexpr TIndicatorBorder kLastBarBorder = TIndicatorBorder::ibFlat;
inline constexpr TIndicatorBorder kLastRectBorder = TIndicatorBorder::ibFlatRound;
inline constexpr TIndicatorBorder kLastRoundBorder = TIndicatorBorder::ibFlat;

// Which class an indicator is, for the styles that differ between them.
enum class TIndicatorKind : std::uint8_t { None = 0, Line = 1, RectArrow = 2, CornerArrow = 3, RoundArrow = 4 };

}  // namespace velmora
