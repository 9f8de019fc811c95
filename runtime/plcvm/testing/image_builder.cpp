#include "runtime/plcvm/testing/image_builder.h"

namespace velmora::test {
namespace {

// Gives the offset at which the records begin.
template <class Record>
std::uint32_t Append(std::vector<std::byte>& image, const std::vector<Record>& records) {
    const auto offset = static_cast<std::uint32_t>(image.size());
    const std::span<const std::byte> bytes = std::as_bytes(std::span{records});
    image.insert(image.end(), bytes.begin(), bytes.end());
    return offset;
}

}  // namespace

int ImageBuilder::AddSegment() {
    segments_.emplace_back();
    for (int i = 0; i < kFirstVariable; ++i) Variable(0, TBasicType::Dint);
    return static_cast<int>(segments_.size()) - 1;
}

Operand ImageBuilder::Add(const VmVarDescriptor& descriptor, const VmCell& cell) {
    Segment& segment = segments_.back();
    const auto index = static_cast<int>(segment.vars.size());
    segment.vars.push_back(descriptor);
    segment.cells.push_back(cell);
    return segments_.size() == 1 ? Global(index) : Local(index);
}

Operand ImageBuilder::Link(std::uint8_t direction, TBasicType type, int pointId, int field) {
    return Add({.type = static_cast<std::uint16_t>(type),
                .classAndDirection = static_cast<std::uint8_t>(Underlying(TTypeClass::tcBasic) | direction),
                .pointField = static_cast<std::uint8_t>(field),
                .pointId = pointId},
               {});
}

Operand ImageBuilder::Input(TBasicType type, int pointId, int field) {
    return Link(VmVarDescriptor::kInput, type, pointId, field);
}

Operand ImageBuilder::Output(TBasicType type, int pointId, int field) {
    return Link(VmVarDescriptor::kOutput, type, pointId, field);
}

Operand ImageBuilder::ArrayVariable(const Operand& array) {
    return Add({.classAndDirection = Underlying(TTypeClass::tcArray)}, array.cell);
}

Operand ImageBuilder::Array(TBasicType type, std::uint32_t elements) {
    arrays_.push_back({.elementType = type, .elementSize = 1, .elementCount = elements, .dimensions = 1});
    return GlobalArray(static_cast<int>(arrays_.size()) - 1);
}

void ImageBuilder::Emit(VmOpcode opcode, const Operand& src1, const Operand& src2, const Operand& dst) {
    code_.push_back({.opcodeWord = Underlying(opcode),
                     .src1Kind = src1.kind,
                     .src2Kind = src2.kind,
                     .dstKind = dst.kind,
                     .src1 = src1.cell,
                     .src2 = src2.cell,
                     .dst = dst.cell});
}

void ImageBuilder::Call(VmCallClass callClass, VmCallType type, std::int32_t number, VmCallParams params) {
    Emit(VmOpcode::Call, Const(VmCallTarget{number, VmCallKind::Of(callClass, type)}), Const(params));
}

std::vector<std::byte> ImageBuilder::Build() const {
    SicHeader header{.label = {'S', 'I', 'C', '4'},
                     .version = kSicVersion,
                     .name = "Test",
                     .callStackSize = kVmDefaultCallStackSize,
                     .paramStackSize = kVmDefaultParamStackSize,
                     .commandCount = static_cast<std::uint32_t>(code_.size()),
                     .dsCount = static_cast<std::uint32_t>(segments_.size()),
                     .arrayCount = static_cast<std::uint32_t>(arrays_.size())};
    for (const Segment& segment : segments_) header.dsVars += segment.vars.size();
    for (const VmArrayDescriptor& array : arrays_) header.arrayVars += array.elementCount;

    std::vector<std::byte> image(sizeof(SicHeader));
    header.machineOffset = Append(image, std::vector{VmMachine{.commandLimit = kVmDefaultCommandLimit}});
    header.callStackOffset = Append(image, std::vector<VmCallStackEntry>(header.callStackSize));
    header.paramStackOffset = Append(image, std::vector<VmCell>(header.paramStackSize));
    header.codeOffset = Append(image, code_);
    header.dsTableOffset = Append(image, std::vector<std::uint32_t>(segments_.size()));
    header.dsBlockOffset = image.size();
    for (const Segment& segment : segments_) {
        Append(image, std::vector{VmDataSegment{static_cast<std::uint32_t>(segment.vars.size())}});
        Append(image, segment.vars);
    }
    header.arraysOffset = Append(image, arrays_);
    header.stateOffset = Append(image, std::vector<VmStateBlock>(1));
    header.dsVarsOffset = image.size();
    for (const Segment& segment : segments_) Append(image, segment.cells);
    header.arrayVarsOffset = Append(image, std::vector<VmCell>(header.arrayVars));
    header.replicateOffset = header.stateOffset;
    header.replicateSize = image.size() - header.stateOffset;
    HeaderOf(image) = header;
    return image;
}

}  // namespace velmora::test
