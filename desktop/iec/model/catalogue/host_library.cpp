// The declared members of the host library, by palette category. Their names are in name_registers.cpp, and the
// virtual machine takes their parameters in the order given here.
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/catalogue/family.h"
#include "desktop/iec/model/editing/editor_defaults.h"

namespace velmora {
namespace {

constexpr TFace kMath{120, false};
constexpr TFace kWord{110, true};
constexpr TFace kBit{130, true};
constexpr TFace kProcess{140, true};
constexpr TFace kService{150, true};
constexpr TFace kWideService{180, true};

constexpr TGroup kBitGroup{.name = kOperationName, .compactWidth = 100};

constexpr TFamily kTrigonometry[] = {
    {6141, 6142, "RAD: T", "DEG: T", kMath, {"DEG"}},
    {6143, 6144, "DEG: T", "RAD: T", kMath, {"RAD"}},
};

constexpr std::string_view kBits = "B0, B1, B2, B3, B4, B5, B6, B7, B8, B9, B10, B11, B12, B13, B14, B15: BOOL";

constexpr TFamily kLogic[] = {
    {6110, 6111, "IN: T; POS: DINT", "Y: BOOL", kBit, kBitGroup},          // BIT_TEST
    {6112, 6115, "IN: T; POS: DINT", "Y: T", kBit, kBitGroup},             // BIT_SET, BIT_CLEAR
    {6116, 6117, "IN: T; POS: DINT; VAL: BOOL", "Y: T", kBit, kBitGroup},  // BIT_LOAD
    {6118, 6119, "IN: T; POS: DINT", "Y: T", kBit, kBitGroup},             // BIT_TOGGLE
    {6120, 6120, kBits, "Y: T", kBit, kBitGroup},                          // BIT_PACK_INT
    {6122, 6122, "IN: T", kBits, kBit, kBitGroup},                         // BIT_UNPACK_INT
    {6130, 6130, "LO, HI: INT", "Y: T", kWord, kBitGroup},                 // PACK_DINT
    {6131, 6131, "IN: T", "LO, HI: INT", kWord, kBitGroup},                // UNPACK_DINT
    {6132, 6133, "IN: T", "Y: T", kWord, kBitGroup},                       // SWAP
    {6136, 6136, "IN1, IN2: INT", "Y: T", kWord, kBitGroup},               // PACK_REAL
    {6137, 6137, "IN: T", "Y1, Y2: INT", kWord, kBitGroup},                // UNPACK_REAL
};

constexpr TFamily kTimers[] = {
    {6011, 6012, "TIMER: TIME", "RESULT: TIME", kService},  // TIMER_START, TIMER_STOP
    {6013, 6013, "TIMER: TIME", "RESULT: BOOL", kService},  // TIMER_STARTED
    {6014, 6014, "TIMER: TIME", "RESULT: TIME", kService},  // TIMER_VALUE
};

constexpr TFamily kMathematics[] = {
    {6161, 6162, "", "RESULT: T", kMath, {"RAND"}},
};

constexpr TFamily kCalendar[] = {
    {6050, 6050, "", "RESULT: DT", kService},                                                   // NOW
    {6051, 6051, "YEAR, MON, DAY, HOUR, MIN, SEC, MSEC: DINT", "RESULT: DT", kService},         // PACK_DT
    {6052, 6052, "DT: DT", "DST: BOOL; YEAR, MON, DAY, HOUR, MIN, SEC, MSEC: DINT", kService},  // UNPACK_DT
    {6053, 6063, "DT: DT", "RESULT: DINT", kService},                                           // the fields of a date
    {6064, 6065, "DT: DT", "RESULT: BOOL", kService},                                           // IS_...
    {6066, 6068, "DT: DT", "RESULT: DINT", kService},                                           // ..._IN_...
    {6069, 6069, "DT: DT; YEARS: DINT", "RESULT: DT", kService},                                // INC_YEAR
    {6070, 6070, "DT: DT; MONS: DINT", "RESULT: DT", kService},                                 // INC_MONTH
    {6071, 6071, "DT: DT; DECS: DINT", "RESULT: DT", kService},                                 // INC_DECADE
    {6072, 6072, "DT: DT; WEEKS: DINT", "RESULT: DT", kService},                                // INC_WEEK
    {6073, 6073, "DT: DT; DAYS: DINT", "RESULT: DT", kService},                                 // INC_DAY
    {6074, 6078, "DT: DT", "RESULT: DT", kService},                                             // BEGIN_OF_...
    {6079, 6080, "DT: DT; HOUR, MIN: DINT", "RESULT: DT", kService},                            // REPORT_DAY_...
    {6081, 6081, "DT1, DT2: DT; HOUR, MIN: DINT", "RESULT: DINT", kService},                    // REPORT_DAYS_COUNT
    {6082, 6082, "DT: DT", "UNIX, MSEC: DINT", kService},                                       // DT_TO_UNIX
    {6083, 6083, "UNIX, MSEC: DINT", "DT: DT", kService},                                       // UNIX_TO_DT
    {6090, 6090, "DAY, HOUR, MIN, SEC, MSEC: DINT; NEG: BOOL", "RESULT: TIME", kService},       // PACK_T
    {6091, 6091, "T: TIME", "NEG: BOOL; DAY, HOUR, MIN, SEC, MSEC: DINT", kService},            // UNPACK_T
};

constexpr TFamily kControl[] = {
    {.firstId = 6181,
     .lastId = 6181,
     .inputs = "PV, SP, KP, KI, KD: LREAL",
     .outputs = "RESULT: DINT; CV: LREAL",
     .face = kProcess,
     .locals = "LAST_TIME, LAST_ITERM, LAST_E: LREAL"},
    {.firstId = 6182,
     .lastId = 6182,
     .inputs = "PV, SP, KP, KI, KD, MIN, MAX: LREAL; REVERSE, MANUAL: BOOL; X0: LREAL; D_ON_PV: BOOL",
     .outputs = "RESULT: DINT; CV: LREAL",
     .face = kProcess,
     .locals = "LAST_TIME, LAST_ITERM, LAST_E, LAST_PV: LREAL; LAST_AUTO: BOOL"},
};

constexpr std::string_view kOrificeInputs =
    "T, P, ROC, XA, XY, K, DELTAP, DT20, ALPHAP, RSH, DD20, ALPHAD, RN, TAUP: LREAL";
constexpr std::string_view kFlowInputs =
    "T, P, ROC, XA, XY, K, DELTAP, DP20, ALPHAP0, ALPHAP1, ALPHAP2: LREAL; SR: BOOL; R: LREAL; DTYPE: DINT;"
    "DD20, ALPHAD0, ALPHAD1, ALPHAD2, RN: LREAL; STAU: BOOL; TAU: LREAL; NMAX: DINT";
constexpr std::string_view kFlowDetails =
    "RESULT: DINT; QC, QV, QM, RO, MU, KAPPA, ALPHAP, DP, ALPHAD, DD, BETA, E, C, KP, EPS, KSH, RE: LREAL; N: DINT";

constexpr TFamily kGas[] = {
    {6100, 6101, "T, P, ROC, XA, XY: LREAL", "RESULT: DINT; K: LREAL", kProcess},
    {6102, 6104, kOrificeInputs, "RESULT: DINT; RO, MU, KAPPA, QC, QM: LREAL", kProcess},
    {6105, 6105, kFlowInputs, "RESULT: DINT; QC, QV, QM: LREAL", kProcess},
    {6106, 6106, kFlowInputs, kFlowDetails, kProcess},
};

constexpr TFamily kSystem[] = {
    {6000, 6000, "MODE: BOOL", "RESULT: BOOL", kService},            // SET_PROCESS_MODE
    {6001, 6001, "DT: DT", "RESULT: BOOL", kService},                // SET_SYSTEM_TIME
    {6020, 6020, "", "RESULT: DINT", kService},                      // GET_LAST_ERROR
    {6021, 6021, "", "RESULT, PARAM1, PARAM2: DINT", kWideService},  // GET_LAST_ERROR_PARAMS
    {6022, 6026, "", "RESULT: DINT", kService},                      // CLEAR_LAST_ERROR and the cycle's figures
};

constexpr TFamily kPoints[] = {
    {6031, 6031, "POINT_NO, FIELD: DINT", "RESULT: LREAL", kService},
    {6033, 6033, "POINT_NO: DINT", "RESULT: LREAL", kService},
    {6034, 6034, "POINT_NO: DINT", "RESULT: DINT", kService},
    {6035, 6035, "POINT_NO: DINT; VALUE: LREAL", "RESULT: BOOL", kService},
    {6036, 6036, "POINT_NO, STATUS: DINT", "RESULT: BOOL", kService},
};

constexpr TFamily kRetainedValues[] = {
    {6040, 6040, "POINT_NO: DINT", "RESULT: BOOL; VALUE: LREAL", kService},
    {6041, 6041, "POINT_NO: DINT", "RESULT: BOOL; STATUS: DINT", kService},
    {6042, 6042, "POINT_NO: DINT; VALUE: LREAL", "RESULT: BOOL", kService},
    {6043, 6043, "POINT_NO, STATUS: DINT", "RESULT: BOOL", kService},
    {6044, 6045, "POINT_NO: DINT", "RESULT: BOOL", kService},
};

constexpr TCategoryTable kCategories[] = {
    {"Тригонометрия"_cp, ucFunction, kTrigonometry},
    {"Биты и логика"_cp, ucFunction, kLogic},
    {"Таймеры"_cp, ucFunction, kTimers},
    {"Математика"_cp, ucFunction, kMathematics},
    {"Дата и время"_cp, ucFunction, kCalendar},
    {"Регулирование"_cp, ucBlock, kControl},
    {"Газовые расчеты"_cp, ucFunction, kGas},
    {"Системные функции"_cp, ucFunction, kSystem},
    {"Точки"_cp, ucFunction, kPoints},
    {"Энергонезависимая память"_cp, ucFunction, kRetainedValues},
};

}  // namespace

const std::vector<TUnitCategory>& GetHostLibUnits() {
    static const auto categories = BuildCategories(kCategories, GetHostLibNames(), ukVelLib, FbdColors().hostUnit);
    return categories;
}

}  // namespace velmora
