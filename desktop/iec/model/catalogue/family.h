// The rows of the two libraries' tables, and their expansion into declarations. A family is a run of IDs whose
// members differ only in the types that their names tell. Private to the catalogue.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "desktop/iec/model/catalogue/unit_declaration.h"

namespace velmora {

// As a group's name: the member's name without its last word, and that last word.
inline constexpr std::string_view kOperationName = "<operation>";
inline constexpr std::string_view kTypeName = "<type>";

struct TFace {
    int width;
    bool showVarNames;
};

struct TGroup {
    std::string_view name;
    IecTypeNo typeNo = kNoType;  // none: the member's own type
    int compactWidth = 70;
};

enum class TLastInput { Plain, Repeats, Extends };

// Parameters are written as they are declared: "IN: BOOL R_EDGE; A, B: T; M: BOOL := TRUE". The type T is the last
// word of the member's name, and S the first; DT is short for DATE_AND_TIME.
struct TFamily {
    int firstId;
    int lastId;
    std::string_view inputs;
    std::string_view outputs;
    TFace face;
    TGroup group{};
    TLastInput lastInput = TLastInput::Plain;
    std::string_view locals{};
};

struct TCategoryTable {
    std::string_view caption;
    TUnitClass unitClass;
    std::span<const TFamily> families;
};

std::vector<TUnitCategory> BuildCategories(std::span<const TCategoryTable> tables, std::span<const TLibUnitName> names,
                                           TUnitKind kind, TColor background);

}  // namespace velmora
