#include <algorithm>
#include <numbers>

#include "runtime/plcvm/lib/image/conversions.h"
#include "runtime/plcvm/lib/interpreter/evaluate.h"
#include "runtime/plcvm/lib/interpreter/math_functions.h"
#include "runtime/plcvm/lib/tests/test_machine.h"

namespace velmora::test {
namespace {

using namespace std::numbers;

constexpr Error kByZero = Error::DivisionByZero;
constexpr Error kRange = Error::OutOfRange;
constexpr Value kUnused = 0;
constexpr float kRealNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRealInfinity = std::numeric_limits<float>::infinity();

struct ValueCase {
    Op opcode;
    Value src1;
    Value src2;
    Value result;
    Error error = Error::None;
    int errorParam = 0;
};

constexpr ValueCase kValueCases[] = {
    {Op::AddInt, I{32767}, I{1}, I{-32768}},
    {Op::AddDint, kMaxDint, 2, kMinDint + 1},
    {Op::AddReal, 3e38F, 3e38F, kRealInfinity},
    {Op::AddLreal, 1.5, 2.25, 3.75},
    {Op::AddTime, 1500.0, -2000.5, -500.5},
    {Op::AddDtTime, 45000.0, 21600000.0, 45000.25},
    {Op::SubInt, I{-32768}, I{1}, I{32767}},
    {Op::SubDint, 5, 70000, -69995},
    {Op::SubReal, 1.5F, 4.0F, -2.5F},
    {Op::SubLreal, 1.5, 4.0, -2.5},
    {Op::SubTime, 100.0, 250.0, -150.0},
    {Op::SubDt, 45000.0, 45000.5, -43200000.0},
    {Op::SubDtTime, 45000.0, 21600000.0, 44999.75},
    {Op::MulInt, I{-300}, I{-300}, I{24464}},
    {Op::MulDint, 100000, 100000, 1410065408},
    {Op::MulReal, 1.5F, -3.0F, -4.5F},
    {Op::MulLreal, 1.5, -3.0, -4.5},
    {Op::MulTimeInt, 0.5, I{-3}, -1.5},
    {Op::MulTimeDint, 0.5, 70001, 35000.5},
    {Op::MulTimeReal, 1001.0, 0.5F, 500.5},
    {Op::MulTimeLreal, 1001.0, 0.25, 250.25},
    {Op::DivInt, I{-7}, I{2}, I{-3}},
    {Op::DivInt, I{-32768}, I{-1}, I{-32768}},
    {Op::DivDint, 7, 0, 0, kByZero},
    {Op::DivDint, 700001, -7, -100000},
    {Op::DivDint, kMinDint, -1, kMinDint},
    {Op::DivReal, 1.0F, 4.0F, 0.25F},
    {Op::DivLreal, 1.0, 8.0, 0.125},
    {Op::DivLreal, 1.0, -0.0, 0.0, kByZero},
    {Op::DivTimeInt, 1.0, I{-4}, -0.25},
    {Op::DivTimeDint, 35000.0, 70000, 0.5},
    {Op::DivTimeDint, 1.0, 0, 0.0, kByZero},
    {Op::DivTimeReal, 3.0, 0.5F, 6.0},
    {Op::DivTimeLreal, 3.0, 0.25, 12.0},
    {Op::ModInt, I{-7}, I{2}, I{-1}},
    {Op::ModDint, 100007, -100000, 7},
    {Op::ModDint, kMinDint, -1, 0},
    {Op::ModDint, 7, 0, 0, kByZero},
    {Op::ModReal, 5.5F, 2.0F, 1.5F},
    {Op::ModReal, 5.5F, -0.0F, 0.0F, kByZero},
    {Op::ModLreal, -5.5, 2.0, -1.5},
    {Op::ExptReal, 2.0F, 10.0F, 1024.0F},
    {Op::ExptLreal, 0.0, -1.0, kInfinity, Error::Math, 33},
    {Op::ExptLreal, -8.0, 0.5, kNaN, Error::Math, 33},
    {Op::ExptLreal, 10.0, 400.0, kInfinity, Error::Math, 34},
    {Op::NegInt, I{-32768}, kUnused, I{-32768}},
    {Op::NegDint, 70000, kUnused, -70000},
    {Op::NegReal, 1.5F, kUnused, -1.5F},
    {Op::NegLreal, -1.5, kUnused, 1.5},
    {Op::NegTime, 20.0, kUnused, -20.0},
    {Op::AbsInt, I{-5}, kUnused, I{5}},
    {Op::AbsDint, kMinDint, kUnused, kMinDint},
    {Op::AbsDint, -70000, kUnused, 70000},
    {Op::AbsReal, -1.5F, kUnused, 1.5F},
    {Op::AbsLreal, 1.5, kUnused, 1.5},
    {Op::AbsTime, -20.0, kUnused, 20.0},
    {Op::SqrtReal, 2.25F, kUnused, 1.5F},
    {Op::SqrtLreal, -1.0, kUnused, kNaN, Error::Math, 33},
    {Op::LnReal, 2.0F, kUnused, ln2_v<float>},
    {Op::LnLreal, 0.0, kUnused, -kInfinity, Error::Math, 33},
    {Op::LnLreal, e, kUnused, 1.0},
    {Op::LogReal, 1000.0F, kUnused, 3.0F},
    {Op::LogLreal, 0.01, kUnused, -2.0},
    {Op::ExpReal, 1.0F, kUnused, e_v<float>},
    {Op::ExpLreal, 1000.0, kUnused, kInfinity, Error::Math, 34},
    {Op::Log2Real, 8.0F, kUnused, 3.0F},
    {Op::Log2Lreal, 0.25, kUnused, -2.0},
    {Op::SinReal, pi_v<float> / 6, kUnused, 0.5F},
    {Op::SinLreal, kInfinity, kUnused, kNaN, Error::Math, 33},
    {Op::SinLreal, pi / 2, kUnused, 1.0},
    {Op::CosReal, 0.0F, kUnused, 1.0F},
    {Op::CosLreal, pi, kUnused, -1.0},
    {Op::TanReal, pi_v<float> / 4, kUnused, 1.0F},
    {Op::TanLreal, pi / 3, kUnused, sqrt3},
    {Op::AsinReal, 2.0F, kUnused, kRealNaN, Error::Math, 33},
    {Op::AsinReal, 1.0F, kUnused, pi_v<float> / 2},
    {Op::AsinLreal, 0.5, kUnused, pi / 6},
    {Op::AcosReal, -1.0F, kUnused, pi_v<float>},
    {Op::AcosLreal, 0.5, kUnused, pi / 3},
    {Op::AtanReal, 1.0F, kUnused, pi_v<float> / 4},
    {Op::AtanLreal, kInfinity, kUnused, pi / 2},
    {Op::RoundReal, 2.5F, kUnused, 2.0F},
    {Op::RoundLreal, -3.5, kUnused, -4.0},
    {Op::TruncReal, -2.75F, kUnused, -2.0F},
    {Op::TruncLreal, 2.75, kUnused, 2.0},
    {Op::FracReal, 2.75F, kUnused, 0.75F},
    {Op::FracLreal, -2.75, kUnused, -0.75},
    {Op::ShlInt, I{1}, I{15}, I{-32768}},
    {Op::ShlInt, I{1}, I{16}, I{0}},
    {Op::ShlDint, 1, 33, 2},
    {Op::ShlDint, 1, -1, 0, Error::InvalidParameter},
    {Op::ShrInt, I{-2}, I{1}, I{32767}},
    {Op::ShrDint, -1, 28, 15},
    {Op::RolInt, I{-32767}, I{17}, I{3}},
    {Op::RolDint, kMinDint + 1, 4, 24},
    {Op::RorInt, I{1}, I{1}, I{-32768}},
    {Op::RorDint, 3, 1, kMinDint + 1},
    {Op::NotBool, I{2}, kUnused, false},
    {Op::NotInt, I{5}, kUnused, I{-6}},
    {Op::NotDint, 70000, kUnused, -70001},
    {Op::AndBool, I{2}, I{4}, true},
    {Op::AndInt, I{0x0FF0}, I{0x3C3C}, I{0x0C30}},
    {Op::AndDint, 0x30006, 0x50003, 0x10002},
    {Op::OrBool, false, true, true},
    {Op::OrInt, I{0x0FF0}, I{0x3C3C}, I{0x3FFC}},
    {Op::OrDint, 0x30006, 0x50003, 0x70007},
    {Op::XorBool, I{2}, I{4}, false},
    {Op::XorInt, I{0x0FF0}, I{0x3C3C}, I{0x33CC}},
    {Op::XorDint, 0x30006, 0x50003, 0x60005},
    {Op::BoolToInt, I{7}, kUnused, I{1}},
    {Op::BoolToDint, true, kUnused, 1},
    {Op::BoolToReal, true, kUnused, 1.0F},
    {Op::BoolToLreal, true, kUnused, 1.0},
    {Op::IntToBool, I{256}, kUnused, true},
    {Op::IntToDint, I{-2}, kUnused, -2},
    {Op::IntToReal, I{-2}, kUnused, -2.0F},
    {Op::IntToLreal, I{-2}, kUnused, -2.0},
    {Op::DintToBool, 65536, kUnused, true},
    {Op::DintToInt, -32768, kUnused, I{-32768}},
    {Op::DintToInt, 40000, kUnused, I{-25536}, kRange},
    {Op::DintToReal, 16777217, kUnused, 16777216.0F},
    {Op::DintToLreal, kMinDint, kUnused, -2147483648.0},
    {Op::RealToBool, -0.0F, kUnused, false},
    {Op::RealToInt, 32767.4F, kUnused, I{32767}, kRange},
    {Op::RealToInt, kRealNaN, kUnused, I{0}},
    {Op::RealToInt, 3.5F, kUnused, I{4}},
    {Op::RealTruncInt, -2.7F, kUnused, I{-2}},
    {Op::RealToDint, 2147483648.0F, kUnused, kMinDint, kRange},
    {Op::RealToDint, 70001.5F, kUnused, 70002},
    {Op::RealTruncDint, 70001.5F, kUnused, 70001},
    {Op::RealToLreal, 0.5F, kUnused, 0.5},
    {Op::LrealToBool, kNaN, kUnused, true},
    {Op::LrealToInt, kNaN, kUnused, I{0}, kRange},
    {Op::LrealToInt, -2.5, kUnused, I{-2}},
    {Op::LrealTruncInt, 40000.9, kUnused, I{-25536}, kRange},
    {Op::LrealToDint, 2147483647.0, kUnused, kMaxDint},
    {Op::LrealToDint, 3.5, kUnused, 4},
    {Op::LrealToDint, kNaN, kUnused, kMinDint, kRange},
    {Op::LrealTruncDint, 2147483647.5, kUnused, kMaxDint, kRange},
    {Op::LrealToReal, 0.1, kUnused, 0.1F},
    {Op::LrealToReal, -1e39, kUnused, -kRealInfinity, kRange},
    {Op::LrealToTime, 1.25, kUnused, 1.25},
    {Op::LrealToDt, 45000.25, kUnused, 45000.25},
    {Op::TimeToLreal, -1.25, kUnused, -1.25},
    {Op::DtToLreal, 45000.25, kUnused, 45000.25},
};

TestMachine Computing(Op opcode, const Value& src1, const Value& src2) {
    ImageBuilder builder;
    const Operand result = builder.Variable(0.0);
    builder.Emit(opcode, builder.Add({}, CellOf(src1)), {VmOperandKind::Immediate, CellOf(src2)}, result);
    builder.Emit(Op::Ret);
    return TestMachine{builder};
}

TEST(ValueCommands, GiveTheSameResultsInARunAndWhenFolded) {
    for (const ValueCase& row : kValueCases) {
        SCOPED_TRACE(testing::Message{} << "row " << &row - kValueCases << ", "
                                        << VmGetOpcodeInfo(row.opcode).mnemonic);
        const TestMachine machine = Computing(row.opcode, row.src1, row.src2);
        EXPECT_EQ(machine.Run(), 2);
        ExpectCell(machine.Cell(Global(ImageBuilder::kFirstVariable)), row.result);
        EXPECT_EQ(machine.LastError(), row.error);
        EXPECT_EQ(+machine.State().errorParam1, row.errorParam);

        VmCell folded{};
        EXPECT_EQ(VmEvaluate(row.opcode, CellOf(row.src1), CellOf(row.src2), folded), row.error);
        ExpectCell(folded, row.result);
    }
}

TEST(ValueCommands, AreAllInTheTable) {
    for (std::uint16_t number = 0; number <= Underlying(kVmLastOpcode); ++number) {
        const VmOpcodeInfo& info = VmGetOpcodeInfo(Op{number});
        const bool computes = info.form == VmCommandForm::Binary || info.form == VmCommandForm::Unary;
        const bool tested = std::ranges::count(kValueCases, Op{number}, &ValueCase::opcode) > 0;
        EXPECT_EQ(tested, computes && !info.mnemonic.empty()) << number;
    }
}

TEST(ValueCommands, WriteOnlyTheWidthOfTheirType) {
    VmCell cell = VmCell::Of(std::int64_t{-1});
    VmEvaluate(Op::AddInt, VmCell::Of(I{1}), VmCell::Of(I{2}), cell);
    EXPECT_EQ(cell.Get<std::uint64_t>(), 0xFFFF'FFFF'FFFF'0003);
}

TEST(ValueCommands, APoleIsARangeErrorWhenErrorsComeFromErrno) {
    const TestMachine machine = Computing(Op::LnLreal, 0.0, kUnused);
    EXPECT_EQ(VmSetFpemode(1), 0);
    machine.Run();
    EXPECT_EQ(VmSetFpemode(0), 1);
    EXPECT_EQ(+machine.State().errorParam1, 34);
}

TEST(Comparisons, DriveEveryTestAndJump) {
    using enum VmComparison;
    struct Case {
        Op opcode;
        Value a, b;
        VmComparison expected;
    };
    const Case cases[] = {
        {Op::CmpBool, I{200}, I{1}, Greater}, {Op::CmpInt, I{-32768}, I{1}, Less},
        {Op::CmpDint, kMaxDint, -1, Greater}, {Op::CmpReal, 0.0F, -0.0F, Equal},
        {Op::CmpReal, 1.0F, 2.0F, Less},      {Op::CmpLreal, kNaN, 1.0, Greater},
        {Op::CmpLreal, 1.0, kNaN, Greater},   {Op::CmpLreal, 1.0, 1.0000001, Less},
        {Op::CmpTime, 100.0, 100.5, Equal},   {Op::CmpTime, 100.0, 102.0, Less},
        {Op::CmpDt, 1.0, 1.0 + 5e-9, Equal},  {Op::CmpDt, 1.0 + 5e-8, 1.0, Greater},
    };
    struct Condition {
        Op test, jump;
        std::vector<VmComparison> metBy;
    };
    const Condition conditions[] = {
        {Op::TestEq, Op::JmpEq, {Equal}},   {Op::TestNe, Op::JmpNe, {Less, Greater}},
        {Op::TestLt, Op::JmpLt, {Less}},    {Op::TestLe, Op::JmpLe, {Less, Equal}},
        {Op::TestGt, Op::JmpGt, {Greater}}, {Op::TestGe, Op::JmpGe, {Greater, Equal}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        EXPECT_EQ(VmEvaluateComparison(row.opcode, CellOf(row.a), CellOf(row.b)), row.expected);
        for (const Condition& condition : conditions) {
            ImageBuilder builder;
            const Operand result = builder.Variable(false);
            builder.Emit(row.opcode, builder.Add({}, CellOf(row.a)), builder.Add({}, CellOf(row.b)));
            builder.Emit(condition.test, {}, {}, result);
            builder.Emit(condition.jump, Const(builder.Here() + 2));
            builder.Emit(Op::Nop);
            builder.Emit(Op::Ret);
            const TestMachine machine{builder};

            const bool met = std::ranges::count(condition.metBy, row.expected) > 0;
            EXPECT_EQ(machine.Run(), met ? 4 : 5);
            EXPECT_EQ(machine.Cell(result).Get<bool>(), met);
        }
    }
}

TEST(Conversions, ForHostsFollowTheCommands) {
    EXPECT_TRUE(VmInt32ToBool(65536));
    EXPECT_EQ(VmInt16ToInt32(-2), -2);
    EXPECT_EQ(VmInt32ToFloat32(16777217), 16777216.0F);
    EXPECT_EQ(VmBoolToTime(true), 1.0);
    EXPECT_EQ(VmInt16ToTime(-5), -5.0);
    EXPECT_EQ(VmInt32ToTime(70000), 70000.0);
    EXPECT_EQ(VmFloat32ToTime(0.5F), 0.5);
    EXPECT_FALSE(VmTimeToBool(-0.0));
    EXPECT_TRUE(VmDateTimeToBool(kNaN));
}

}  // namespace
}  // namespace velmora::test
