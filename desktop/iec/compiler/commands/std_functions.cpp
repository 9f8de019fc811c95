#include "desktop/iec/compiler/commands/std_functions.h"

#include <algorithm>

namespace velmora {
namespace {

using Kind = TStdFunctionKind;
using Operation = IecOperation;

struct TIdRange {
    std::int32_t first;
    std::int32_t last;
    TStdFunctionCode code;
};

// In ascending order. The conversions to and from strings lie in the gaps.
constexpr TIdRange kRanges[] = {
    {1000, 1004, {Kind::Unary, Operation::Abs}},
    {1010, 1011, {Kind::Unary, Operation::Sqrt}},
    {1012, 1013, {Kind::Unary, Operation::Ln}},
    {1014, 1015, {Kind::Unary, Operation::Log}},
    {1016, 1017, {Kind::Unary, Operation::Log2}},
    {1018, 1019, {Kind::Unary, Operation::Exp}},
    {1020, 1021, {Kind::Unary, Operation::Sin}},
    {1022, 1023, {Kind::Unary, Operation::Cos}},
    {1024, 1025, {Kind::Unary, Operation::Tan}},
    {1026, 1027, {Kind::Unary, Operation::Asin}},
    {1028, 1029, {Kind::Unary, Operation::Acos}},
    {1030, 1031, {Kind::Unary, Operation::Atan}},
    {1032, 1033, {Kind::Unary, Operation::Round}},
    {1034, 1035, {Kind::Unary, Operation::Trunc}},
    {1036, 1037, {Kind::Unary, Operation::Frac}},
    {1040, 1087, {Kind::Routine}},
    {1090, 1093, {Kind::Conversion, Operation::TruncConvert}},
    {1100, 1101, {Kind::Binary, Operation::Shl}},
    {1102, 1103, {Kind::Binary, Operation::Rol}},
    {1104, 1105, {Kind::Binary, Operation::Shr}},
    {1106, 1107, {Kind::Binary, Operation::Ror}},
    {1110, 1114, {Kind::Conversion, Operation::Convert}},
    {1120, 1124, {Kind::Conversion, Operation::Convert}},
    {1130, 1134, {Kind::Conversion, Operation::Convert}},
    {1140, 1144, {Kind::Conversion, Operation::Convert}},
    {1150, 1155, {Kind::Conversion, Operation::Convert}},
    {1160, 1161, {Kind::Conversion, Operation::Convert}},
    {1170, 1171, {Kind::Conversion, Operation::Convert}},
    {1190, 1195, {Kind::Binary, Operation::Add}},
    {1200, 1206, {Kind::Binary, Operation::Subtract}},
    {1210, 1217, {Kind::Binary, Operation::Multiply}},
    {1220, 1221, {Kind::Binary, Operation::Div}},
    {1222, 1227, {Kind::Binary, Operation::Divide}},
    {1230, 1231, {Kind::Binary, Operation::Mod}},
    {1232, 1233, {Kind::Binary, Operation::RealMod}},
    {1240, 1241, {Kind::Binary, Operation::Power}},
    {1250, 1252, {Kind::Binary, Operation::Or}},
    {1260, 1262, {Kind::Binary, Operation::And}},
    {1270, 1272, {Kind::Binary, Operation::Xor}},
    {1280, 1282, {Kind::Unary, Operation::Not}},
    {1290, 1297, {Kind::Comparison, Operation::TestEq}},
    {1300, 1307, {Kind::Comparison, Operation::TestNe}},
    {1310, 1317, {Kind::Comparison, Operation::TestLt}},
    {1320, 1327, {Kind::Comparison, Operation::TestLe}},
    {1330, 1337, {Kind::Comparison, Operation::TestGt}},
    {1340, 1347, {Kind::Comparison, Operation::TestGe}},
    {1350, 1357, {Kind::ArrayRead}},
    {1360, 1367, {Kind::ArrayWrite}},
    {1370, 1377, {Kind::Move}},
    {1378, 1378, {Kind::MoveArray}},
    {1379, 1380, {Kind::MoveOrdinal}},
    {1381, 1381, {Kind::MoveStruct}},
    {1390, 1391, {Kind::LowBound}},
    {1392, 1393, {Kind::HighBound}},
    {1394, 1397, {Kind::Neighbour}},
};

}  // namespace

TStdFunctionCode GetStdFunctionCode(std::int32_t id) {
    const auto range = std::ranges::lower_bound(kRanges, id, {}, &TIdRange::last);
    return range != std::end(kRanges) && range->first <= id ? range->code : TStdFunctionCode{};
}

}  // namespace velmora
