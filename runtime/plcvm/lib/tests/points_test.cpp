#include <array>

#include "core/retention/dboper.h"
#include "runtime/plcvm/lib/machine/point_access.h"
#include "runtime/plcvm/lib/tests/test_machine.h"
#include "tests/support/sandbox.h"

namespace velmora::test {
namespace {

using Host = VmHostFunctionId;

class Points : public testing::Test {
protected:
    // A point's ID is its number plus kIdBase.
    enum { kBool = 1, kDint, kLreal, kInt, kReal, kDeleted, kCount };
    static constexpr int kIdBase = 100;

    Points() {
        for (int i = kBool; i <= kReal; ++i)
            configs_[i] = {.pointNo = i, .pointId = kIdBase + i, .daType = TBasicType{i}};
    }

    Binder Bind(DboperHandle* dboper = nullptr) {
        return [this, dboper](BoundMachine& machine) {
            VmSetPointTables(machine, configs_, values_);
            VmSetDboper(machine, dboper);
        };
    }

    TestMachine Linked(ImageBuilder builder) {
        builder.Emit(Op::SavePoints, Const(kVmGlobalSegment));
        builder.Emit(Op::Ret);
        TestMachine machine{builder};
        VmInitVarLinks(*machine);  // without tables this must not count as done
        Bind()(*machine);
        VmInitVarLinks(*machine);
        return machine;
    }

    double ValueOf(int point) const { return values_[point].value; }

    std::array<PointRecord, kCount> configs_{};
    std::array<PointRuntime, kCount> values_{};
};

TEST_F(Points, LinkedVariablesOfEverySegmentAreLoadedAndSavedByType) {
    values_[kLreal] = {.value = 40000.5, .status = PointStatus::Calibration | PointStatus::H};
    ImageBuilder builder;
    const Operand asInt = builder.Input(TBasicType::Int, kIdBase + kLreal);
    const Operand asReal = builder.Input(TBasicType::Real, kIdBase + kLreal);
    const Operand status = builder.Input(TBasicType::Dint, kIdBase + kLreal, POINT_FIELD_STATUS);
    builder.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
    builder.Move(asReal, builder.Output(TBasicType::Real, kIdBase + kDint));
    builder.Move(status, builder.Output(TBasicType::Dint, kIdBase + kInt, POINT_FIELD_STATUS));
    const int segment = builder.AddSegment();
    const Operand asBool = builder.Input(TBasicType::Bool, kIdBase + kLreal);
    const TestMachine machine = Linked(builder);

    machine.Run();
    EXPECT_EQ(machine.LastError(), Error::None);
    EXPECT_EQ(machine.Cell(asInt).Get<I>(), -25536);
    EXPECT_TRUE(machine.Cell(asBool, segment).Get<bool>());
    EXPECT_EQ(ValueOf(kDint), 40000);
    EXPECT_EQ(values_[kInt].status, values_[kLreal].status);
}

TEST_F(Points, AFieldThatCannotBeReadGivesZeroAndTheRunGoesOn) {
    ImageBuilder builder;
    const Operand name = builder.Input(TBasicType::Dint, kIdBase + kDint, POINT_FIELD_NAME);
    builder.Move(Const(7), name);
    builder.Emit(Op::LoadPoints, Const(kVmGlobalSegment));
    const TestMachine machine = Linked(builder);

    machine.Run();
    EXPECT_EQ(machine.StopReason(), VmStopReason::ProgramEnd);
    EXPECT_EQ(machine.LastError(), Error::InvalidPointField);
    EXPECT_EQ(machine.Cell(name).Get<int>(), 0);
}

TEST_F(Points, ALinkIsDroppedForGoodWhenItsNumberGoesToAnotherPoint) {
    ImageBuilder builder;
    builder.Move(Const(5.0), builder.Output(TBasicType::Lreal, kIdBase + kLreal));
    const TestMachine machine = Linked(builder);
    EXPECT_FALSE(machine.State().flags.Has(VmStateFlags::LinkDropped));

    for (const int id : {999, kIdBase + kLreal}) {
        configs_[kLreal].pointId = id;
        VmUpdateVarLinks(*machine);
        VmInitVarLinks(*machine);
        machine.Run();
        EXPECT_EQ(ValueOf(kLreal), 0);
        EXPECT_TRUE(machine.State().flags.Has(VmStateFlags::LinkDropped));
    }
}

TEST_F(Points, HostFunctionsReadAndWriteByNumber) {
    values_[0].value = 1;
    values_[kDeleted].value = 8.5;
    ExpectCalls(
        {
            {Host::PointSetValue, {kBool, -0.1}, {true}},
            {Host::PointGetValue, {kBool}, {1.0}},
            {Host::PointSetValue, {kDint, 3.5}, {true}},
            {Host::PointGetValue, {kDint}, {4.0}},
            {Host::PointSetValue, {kInt, 40000.0}, {true}},
            {Host::PointGetValue, {kInt}, {-25536.0}},
            {Host::PointSetValue, {kReal, 0.1}, {true}},
            {Host::PointGetField, {kReal, POINT_FIELD_VALUE}, {double{0.1F}}},
            {Host::PointGetField, {kReal, POINT_FIELD_POINT_ID}, {105.0}},
            {Host::PointGetField, {kReal, POINT_FIELD_NAME}, {0.0}, Error::InvalidPointField},
            {Host::PointGetValue, {0}, {0.0}},
            {Host::PointGetValue, {-1}, {0.0}, Error::InvalidPointNo},
            {Host::PointSetStatus, {kCount, 1}, {false}, Error::InvalidPointNo},
            {Host::PointGetValue, {kDeleted}, {8.5}, Error::DeletedPoint},
            // Turning simulation on clears the input faults, once, and protects the value.
            {Host::PointSetStatus, {kDint, 0x40080}, {true}},
            {Host::PointGetStatus, {kDint}, {0x40000}},
            {Host::PointSetStatus, {kDint, 0x40080}, {true}},
            {Host::PointGetStatus, {kDint}, {0x40080}},
            {Host::PointSetValue, {kDint, 9.0}, {true}},
            {Host::PointGetValue, {kDint}, {4.0}},
            {Host::SetProcessMode, {true}, {false}},
            {Host::SetProcessMode, {true}, {true}},
        },
        Bind());
    EXPECT_EQ(values_[0].status.Bits(), 0x20U);
}

TEST_F(Points, HostFunctionsRetainValuesAndStatusesApart) {
    const ScratchFolder folder;
    DboperHandle dboper;
    ASSERT_NE(DboperCreate(DboperType::File, folder / "dboper.bin", kReal, dboper), -1);
    ExpectCalls(
        {
            {Host::NvramSetStatus, {kLreal, 0x10001}, {true}},
            {Host::NvramGetStatus, {kLreal}, {true, 0x10000}},
            {Host::NvramGetValue, {kLreal}, {false, 0.0}, Error::NvramNoData},
            {Host::NvramSetValue, {kLreal, 2.5}, {true}},
            {Host::NvramClrStatus, {kLreal}, {true}},
            {Host::NvramGetValue, {kLreal}, {true, 2.5}},
            {Host::NvramGetStatus, {kLreal}, {false, 0}, Error::NvramNoData},
            {Host::NvramClrValue, {kLreal}, {true}},
            {Host::NvramGetValue, {kLreal}, {false, 0.0}, Error::NvramNoData},
            {Host::NvramSetValue, {kReal, 1.0}, {false}, Error::Nvram},
            {Host::NvramGetValue, {kReal}, {false, 0.0}, Error::Nvram},
            {Host::NvramGetValue, {kCount}, {false, 0.0}, Error::InvalidPointNo},
            {Host::NvramSetValue, {0, 1.0}, {true}},
        },
        Bind(&dboper));
    ExpectCalls({{Host::NvramSetValue, {kLreal, 1.0}, {true}}}, Bind());
}

}  // namespace
}  // namespace velmora::test
