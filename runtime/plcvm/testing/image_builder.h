// Assembles program images by hand, in the block order of the compiler, for tests and benchmarks.
#pragma once

#include <span>
#include <vector>

#include "core/points/point_fields.h"
#include "runtime/plcvm/lib/image/function_ids.h"
#include "runtime/plcvm/lib/image/opcodes.h"

namespace velmora::test {

struct Operand {
    VmOperandKind kind = VmOperandKind::None;
    VmCell cell{};

    VmAddress Address() const { return cell.Get<VmAddress>(); }
};

template <class T>
Operand Const(T value) {
    return {VmOperandKind::Immediate, VmCell::Of(value)};
}

inline Operand Global(int index) {
    return {VmOperandKind::Variable, VmCell::Of(VmAddress{kVmGlobalSegment, index})};
}

inline Operand Local(int index) {
    return {VmOperandKind::Variable, VmCell::Of(VmAddress{kVmLocalSegment, index})};
}

inline Operand GlobalArray(int number) {
    return {VmOperandKind::Array, VmCell::Of(VmAddress{kVmGlobalSegment, number})};
}

class ImageBuilder {
public:
    // In a segment, behind the segment base and the array base.
    static constexpr int kFirstVariable = 2;

    ImageBuilder() { AddSegment(); }

    // Variables go to the segment added last, and are addressed as local unless that is the global one.
    int AddSegment();

    template <class T>
    Operand Variable(T initial, TBasicType type = TBasicType::None) {
        return Add({.type = static_cast<std::uint16_t>(type), .classAndDirection = Underlying(TTypeClass::tcBasic)},
                   VmCell::Of(initial));
    }
    Operand Timer() { return Variable(0.0, TBasicType::Time); }
    Operand Input(TBasicType type, int pointId, int field = POINT_FIELD_VALUE);
    Operand Output(TBasicType type, int pointId, int field = POINT_FIELD_VALUE);
    Operand ArrayVariable(const Operand& array);
    Operand Add(const VmVarDescriptor& descriptor, const VmCell& cell);

    Operand Array(TBasicType type, std::uint32_t elements);

    // The address of the next command.
    std::int32_t Here() const { return static_cast<std::int32_t>(code_.size()); }

    void Emit(VmOpcode opcode, const Operand& src1 = {}, const Operand& src2 = {}, const Operand& dst = {});
    void Move(const Operand& from, const Operand& to) { Emit(VmOpcode::Mov, from, {}, to); }
    void Enter(int segment) { Emit(VmOpcode::SetDs, Const(kVmGlobalSegment), Const(segment)); }
    void Call(VmCallClass callClass, VmCallType type, std::int32_t number, VmCallParams params = {});
    const VmCommand& LastCommand() const { return code_.back(); }

    std::vector<std::byte> Build() const;

private:
    struct Segment {
        std::vector<VmVarDescriptor> vars;
        std::vector<VmCell> cells;
    };

    Operand Link(std::uint8_t direction, TBasicType type, int pointId, int field);

    std::vector<VmCommand> code_;
    std::vector<Segment> segments_;
    std::vector<VmArrayDescriptor> arrays_;
};

inline SicHeader& HeaderOf(std::span<std::byte> image) {
    return *reinterpret_cast<SicHeader*>(image.data());
}

}  // namespace velmora::test
