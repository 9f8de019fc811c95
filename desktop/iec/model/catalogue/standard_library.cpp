// The declared members of the standard library, by palette category. Their names are in name_registers.cpp.
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/catalogue/family.h"
#include "desktop/iec/model/editing/editor_defaults.h"

namespace velmora {
namespace {

using enum TLastInput;

constexpr TFace kNarrow{100, false};
constexpr TFace kNarrowNamed{100, true};
constexpr TFace kPlain{120, false};
constexpr TFace kNamed{120, true};
constexpr TFace kWide{140, false};
constexpr TFace kWideNamed{140, true};
constexpr TFace kBlock{90, true};

// A face that shows its pin names keeps its width in the compact view: the names need it there too.
constexpr TGroup Named(std::string_view name, TFace face) {
    return {.name = name, .compactWidth = face.width};
}

constexpr std::string_view kOne = "IN: T";
constexpr std::string_view kTwo = "IN1, IN2: T";
constexpr std::string_view kOut = "OUT: T";
constexpr std::string_view kTruth = "OUT: BOOL";

constexpr TFamily kArithmetic[] = {
    {1190, 1194, kTwo, kOut, kPlain, {"+"}, Extends},
    {1195, 1195, "IN1: DT; IN2: TIME", "OUT: DT", kPlain, {"+", kDateTimeType}},
    {1200, 1204, kTwo, kOut, kPlain, {"-"}},
    {1205, 1205, kTwo, "OUT: TIME", kPlain, {"-"}},
    {1206, 1206, "IN1: DT; IN2: TIME", "OUT: DT", kPlain, {"-", kDateTimeType}},
    {1210, 1213, kTwo, kOut, kPlain, {"*"}, Extends},
    {1214, 1217, "IN1: TIME; IN2: T", "OUT: TIME", kPlain, {"*", kTimeType}},
    {1220, 1223, kTwo, kOut, kPlain, {"/"}, Repeats},
    {1224, 1227, "IN1: TIME; IN2: T", "OUT: TIME", kPlain, {"/", kTimeType}},
    {1230, 1233, kTwo, kOut, kPlain, {"MOD"}, Repeats},
};

constexpr TFamily kMathematics[] = {
    {1000, 1019, kOne, kOut, kPlain, {kOperationName}},  // ABS, SQRT, LN, LOG, LOG2, EXP
    {1032, 1037, kOne, kOut, kPlain, {kOperationName}},  // ROUND, TRUNC, FRAC
    {1240, 1241, kTwo, kOut, kPlain, {"**"}, Repeats},
};

constexpr TFamily kTrigonometry[] = {
    {1020, 1031, kOne, kOut, kPlain, {kOperationName}},
};

constexpr TFamily kLogic[] = {
    {1250, 1272, kTwo, kOut, kNarrow, {kOperationName}, Extends},  // OR, AND, XOR
    {1280, 1282, kOne, kOut, kNarrow, {"NOT"}},
    {1100, 1107, "IN, N: T", kOut, kNarrowNamed, Named(kOperationName, kNarrowNamed)},  // SHL, ROL, SHR, ROR
};

constexpr TFamily kSelection[] = {
    {1040, 1046, "G: BOOL; IN0, IN1: T", kOut, kNamed, Named("SEL", kNamed)},
    {1050, 1056, kTwo, kOut, kPlain, {"MAX"}, Extends},
    {1060, 1066, kTwo, kOut, kPlain, {"MIN"}, Extends},
    {1070, 1076, "MN, IN, MX: T", kOut, kNamed, Named("LIMIT", kNamed)},
    {1080, 1086, "K: DINT; IN0, IN1: T", kOut, kPlain, {"MUX"}, Extends},
};

constexpr TFamily kComparison[] = {
    {1290, 1296, kTwo, kTruth, kNarrow, {"="}, Extends},   // EQ
    {1300, 1306, kTwo, kTruth, kNarrow, {"<>"}},           // NE
    {1310, 1316, kTwo, kTruth, kNarrow, {"<"}, Extends},   // LT
    {1320, 1326, kTwo, kTruth, kNarrow, {"<="}, Extends},  // LE
    {1330, 1336, kTwo, kTruth, kNarrow, {">"}, Extends},   // GT
    {1340, 1346, kTwo, kTruth, kNarrow, {">="}, Extends},  // GE
};

constexpr TFamily kAssignment[] = {
    {1370, 1376, kOne, kOut, kPlain, {":="}},
    {1378, 1380, kOne, kOut, kPlain, {":="}},
};

constexpr TFamily kConversion[] = {
    {1110, 1113, "IN: S", kOut, kWide, {kTypeName}},  // from BOOL
    {1120, 1123, "IN: S", kOut, kWide, {kTypeName}},  // from INT
    {1130, 1133, "IN: S", kOut, kWide, {kTypeName}},  // from DINT
    {1140, 1143, "IN: S", kOut, kWide, {kTypeName}},  // from REAL
    {1150, 1155, "IN: S", kOut, kWide, {kTypeName}},  // from LREAL
    {1161, 1161, "IN: S", kOut, kWide, {kTypeName}},  // from TIME
    {1171, 1171, "IN: S", kOut, kWide, {kTypeName}},  // from DT
    {1090, 1093, "IN: S", kOut, kWide, {kTypeName}},  // truncating
};

constexpr TFamily kTriggers[] = {
    {4500, 4500, "S1, R: BOOL", "Q1: BOOL", kBlock},
    {4501, 4501, "S, R1: BOOL", "Q1: BOOL", kBlock},
    {4510, 4510, "CLK: BOOL", "Q: BOOL", kBlock, {}, Plain, "M: BOOL"},
    {4511, 4511, "CLK: BOOL", "Q: BOOL", kBlock, {}, Plain, "M: BOOL := TRUE"},
};

constexpr std::string_view kCountUp = "CU: BOOL R_EDGE; R: BOOL; PV: T";
constexpr std::string_view kCountDown = "CD: BOOL R_EDGE; LD: BOOL; PV: T";
constexpr std::string_view kCountBoth = "CU, CD: BOOL R_EDGE; R, LD: BOOL; PV: T";

constexpr TFamily kCounters[] = {
    {4520, 4520, kCountUp, "Q: BOOL; CV: T", kBlock, Named("CTU", kBlock), Plain, "PVMAX: T := 32767; MU: BOOL"},
    {4521, 4521, kCountUp, "Q: BOOL; CV: T", kBlock, Named("CTU", kBlock), Plain, "PVMAX: T := 2147483647; MU: BOOL"},
    {4522, 4522, kCountDown, "Q: BOOL; CV: T", kBlock, Named("CTD", kBlock), Plain, "PVMIN: T := -32767; MD: BOOL"},
    {4523, 4523, kCountDown, "Q: BOOL; CV: T", kBlock, Named("CTD", kBlock), Plain,
     "PVMIN: T := -2147483647; MD: BOOL"},
    {4524, 4524, kCountBoth, "QU, QD: BOOL; CV: T", kBlock, Named("CTUD", kBlock), Plain,
     "PVMAX: T := 32767; PVMIN: T := -32767; MU, MD: BOOL"},
    {4525, 4525, kCountBoth, "QU, QD: BOOL; CV: T", kBlock, Named("CTUD", kBlock), Plain,
     "PVMAX: T := 2147483647; PVMIN: T := -2147483647; MU, MD: BOOL"},
};

constexpr TFamily kTimers[] = {
    {4530, 4531, "IN: BOOL; PT: TIME", "Q: BOOL; ET: TIME", kBlock, {}, Plain, "PTMAX, TM: TIME; M: BOOL"},
    {4532, 4532, "IN: BOOL; PT: TIME", "Q: BOOL; ET: TIME", kBlock, {}, Plain, "PTMAX, TM: TIME; M: BOOL := TRUE"},
};

constexpr TFamily kOrdinals[] = {
    {1390, 1397, kOne, kOut, kPlain, {kOperationName}},  // LOW, HIGH, NEXT, PREV
};

constexpr TFamily kArrays[] = {
    {1350, 1356, "A: ANY_ARRAY; X, Y, Z: DINT", "RESULT: T", kWideNamed, Named("AGET", kWideNamed)},
    {1360, 1366, "A: ANY_ARRAY; X, Y, Z: DINT; VAL: T", "RESULT: T", kWideNamed, Named("ASET", kWideNamed)},
};

constexpr TCategoryTable kCategories[] = {
    {"Арифметика"_cp, ucFunction, kArithmetic},
    {"Математика"_cp, ucFunction, kMathematics},
    {"Тригонометрия"_cp, ucFunction, kTrigonometry},
    {"Биты и логика"_cp, ucFunction, kLogic},
    {"Выбор"_cp, ucFunction, kSelection},
    {"Сравнение"_cp, ucFunction, kComparison},
    {"Присваивание"_cp, ucFunction, kAssignment},
    {"Преобразование типов"_cp, ucFunction, kConversion},
    {"Триггеры и детекторы фронтов"_cp, ucBlock, kTriggers},
    {"Счетчики"_cp, ucBlock, kCounters},
    {"Таймеры"_cp, ucBlock, kTimers},
    {"Перечисления и диапазоны"_cp, ucFunction, kOrdinals},
    {"Массивы"_cp, ucFunction, kArrays},
};

}  // namespace

const std::vector<TUnitCategory>& GetStdLibUnits() {
    static const auto categories = BuildCategories(kCategories, GetStdLibNames(), ukStd, FbdColors().standardUnit);
    return categories;
}

}  // namespace velmora
