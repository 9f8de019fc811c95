// What a library unit is made from: its parameters, its face on a diagram and its place in the palette.
// All of these are plain values; start-up turns each item of a category into a unit template.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/iec/model/language/enumerations.h"
#include "desktop/iec/model/values/typed_value.h"
#include "platform/components/values/font.h"

namespace velmora {

inline constexpr int kMaxUnitInputs = 32;

struct TLibUnitName {
    std::int32_t unitId;
    std::string_view unitName;
    std::string_view unitMark;  // diagrams refer to the unit by it, so it never changes
};

struct TLibParamDecl {
    std::string name;
    IecTypeNo typeNo = kNoType;  // of class tcBasic
    TPinParam pinFlags = TPinParam::None;
    TIecValue defaultValue{};
    bool repeats = false;
};

// Ties the typed variants of one operation together under a short caption, such as "+".
struct TCategoryEntry {
    std::string groupName;
    IecTypeNo groupTypeNo = kNoType;
    bool compactViewSupports = false;
    bool compactView = false;
    int compactWidth = 0;
};

struct TLibUnitDecl {
    std::int32_t unitId = 0;
    std::string unitName;
    std::string unitMark;
    TUnitClass unitClass = ucNone;
    TUnitKind unitKind = ukNone;
    IecTypeNo resultTypeNo = kNoType;
    TTypeClass resultTypeClass = tcNone;
    bool inputExtend = false;
    int inVarMin = 0;
    int inVarMax = 0;
    std::vector<TLibParamDecl> inputs;
    std::vector<TLibParamDecl> outputs;
    std::vector<TLibParamDecl> locals;
    TCategoryEntry group;
};

TFontData UnitFaceFont();

struct TLibUnitLook {
    int unitWidth = 100;
    int unitHeight = 100;
    TColor color = clWhite;
    TColor frameColor = clBlack;
    bool showVarNames = true;
    TFontData font = UnitFaceFont();
};

struct TUnitCategoryItem {
    TLibUnitDecl declaration;
    TLibUnitLook look;
};

struct TUnitCategory {
    std::string caption;
    std::vector<TUnitCategoryItem> items;
};

}  // namespace velmora
