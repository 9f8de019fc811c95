#include "desktop/iec/compiler/image/image_writer.h"

#include <cstring>
#include <limits>
#include <unordered_set>

#include "core/time/date_time.h"
#include "desktop/iec/compiler/image/debug_blocks.h"
#include "platform/base/exception.h"

namespace velmora {
namespace {

// The first byte of a variable's cell, where that is not a basic type's number.
constexpr std::uint8_t kArrayTag = 32;
constexpr std::uint8_t kEnumTag = 36;
constexpr std::uint8_t kSubrangeTag = 37;

VmCell Tagged(VmCell cell, int tag) {
    cell.state = static_cast<VmCellState>(tag);
    return cell;
}

VmCell CellOf(const TDataSegmentVar& variable) {
    switch (variable.typeClass) {
        case tcBasic: return Tagged(CanonicalValue(variable.value, variable.typeNo), variable.typeNo);
        case tcEnum: return Tagged(CanonicalValue(variable.value, kDintType), kEnumTag);
        case tcSubrange: return Tagged(CanonicalValue(variable.value, kDintType), kSubrangeTag);
        case tcArray: return Tagged(VmCell::Of(variable.value.Get<VmAddress>()), kArrayTag);
        default: return {};
    }
}

VmVarDescriptor DescriptorOf(const TDataSegmentVar& variable) {
    constexpr int kAccessShift = 4;
    VmVarDescriptor descriptor{};
    descriptor.type = variable.typeNo;
    descriptor.classAndDirection =
        static_cast<std::uint8_t>(Underlying(variable.typeClass) | variable.pointAccess << kAccessShift);
    descriptor.pointField = static_cast<std::uint8_t>(variable.pointField);
    descriptor.pointId = variable.pointId;
    return descriptor;
}

class TImageWriter {
public:
    explicit TImageWriter(const TCompiler& compiler) : compiler_{compiler}, types_{UsedTypes()} {
        for (const TSegmentInstance& instance : compiler.instances) {
            for (const TDebugArrayRecord& array : instance.arrayPool->Records()) arrays_.push_back(&array);
        }
    }

    Bytes Write() && {
        image_.reserve(ImageSize());
        out_.Zeros(sizeof(header_));
        WriteMachine();
        WriteCode();
        WriteSegments();
        WriteArrays();
        WriteReplicatedBlock();
        WriteUnits();
        WriteExecPositions();
        WriteVariableNames();
        WriteTypes();
        WriteHeader();
        return std::move(image_);
    }

private:
    std::uint32_t Here() const {
        if (image_.size() > std::numeric_limits<std::int32_t>::max()) throw Exception{"Out of memory"};
        return static_cast<std::uint32_t>(image_.size());
    }

    // Of the blocks below, so that a large program's image is neither grown nor copied on its way.
    std::size_t ImageSize() const {
        constexpr std::size_t kCount = sizeof(std::uint32_t);
        std::size_t size = sizeof(header_) + sizeof(VmMachine) + kVmDefaultCallStackSize * sizeof(VmCallStackEntry) +
                           kVmDefaultParamStackSize * sizeof(VmCell) + compiler_.code.size() * sizeof(VmCommand) +
                           sizeof(VmStateBlock) + 4 * kCount + compiler_.units.size() * sizeof(SicUnitRecord);
        for (const TSegmentInstance& instance : compiler_.instances) {
            const std::size_t count = instance.segment.Count();
            size += 3 * kCount + count * (sizeof(VmVarDescriptor) + sizeof(VmCell) + sizeof(SicVarRecord));
        }
        for (const TDebugArrayRecord* const array : arrays_) {
            size += sizeof(VmArrayDescriptor) + array->cells.size() * sizeof(VmCell);
        }
        for (const auto& unit : compiler_.units) size += kCount + unit->execInfo.entries.size() * sizeof(SicExecRecord);
        for (const TCompileType* const type : types_) {
            const TDataType& root = *type->root;
            size += sizeof(std::uint16_t) + 2 * kCount + root.TypeName().size();
            if (const TEnumDataTypeContainer* const enumeration = root.AsEnum()) {
                size += kCount + enumeration->GetValueNames().size() * sizeof(SicEnumValueName);
            } else if (root.AsSubrange() != nullptr) {
                size += 2 * sizeof(std::int32_t);
            }
        }
        return size;
    }

    void WriteCount(std::size_t count) { out_.U32Le(static_cast<std::uint32_t>(count)); }
    IecTypeNo ElementType(const TDebugArrayRecord& array) const {
        return compiler_.types.GetRootTypeNo(array.elementTypeNo);
    }

    void WriteHeader() {
        kSicLabel.copy(header_.label, sizeof(header_.label));
        header_.version = kSicVersion;
        header_.sourceVersion = compiler_.program.SourceVersion;
        header_.timeStamp = DtGetUtcTime();
        std::memcpy(image_.data(), &header_, sizeof(header_));
    }

    void WriteMachine() {
        VmMachine machine{};
        machine.commandLimit = kVmDefaultCommandLimit;
        header_.machineOffset = Here();
        out_.Write(machine);
        header_.callStackOffset = Here();
        header_.callStackSize = kVmDefaultCallStackSize;
        out_.Zeros(kVmDefaultCallStackSize * sizeof(VmCallStackEntry));
        header_.paramStackOffset = Here();
        header_.paramStackSize = kVmDefaultParamStackSize;
        out_.Zeros(kVmDefaultParamStackSize * sizeof(VmCell));
    }

    void WriteCode() {
        header_.codeOffset = Here();
        header_.commandCount = static_cast<std::uint32_t>(compiler_.code.size());
        for (const TCommand& command : compiler_.code) out_.Write(ToVmCommand(command));
    }

    void WriteSegments() {
        header_.dsTableOffset = Here();
        header_.dsCount = static_cast<std::uint32_t>(compiler_.instances.size());
        out_.Zeros(header_.dsCount * sizeof(std::uint32_t));
        header_.dsBlockOffset = Here();
        for (const TSegmentInstance& instance : compiler_.instances) {
            WriteCount(instance.segment.Count());
            for (const TDataSegmentVar& variable : instance.segment) out_.Write(DescriptorOf(variable));
            header_.dsVars += instance.segment.Count();
        }
    }

    void WriteArrays() {
        header_.arraysOffset = Here();
        header_.arrayCount = static_cast<std::uint32_t>(arrays_.size());
        for (const TDebugArrayRecord* const array : arrays_) {
            VmArrayDescriptor descriptor{};
            descriptor.elementType = static_cast<TBasicType>(ElementType(*array));
            descriptor.elementSize = array->elementSize;
            descriptor.elementCount = array->ElementCount();
            descriptor.dimensions = array->dimCount;
            for (int axis = 0; axis < std::min(array->dimCount, kMaxDimCount); ++axis) {
                descriptor.bounds[axis] = array->bounds[axis];
            }
            out_.Write(descriptor);
            header_.arrayVars += array->ElementCount();
        }
    }

    void WriteReplicatedBlock() {
        header_.replicateOffset = Here();
        header_.stateOffset = Here();
        out_.Zeros(sizeof(VmStateBlock));
        header_.dsVarsOffset = Here();
        for (const TSegmentInstance& instance : compiler_.instances) {
            for (const TDataSegmentVar& variable : instance.segment) out_.Write(CellOf(variable));
        }
        header_.arrayVarsOffset = Here();
        for (const TDebugArrayRecord* const array : arrays_) {
            const IecTypeNo typeNo = ElementType(*array);
            for (const TIecValue& cell : array->cells) out_.Write(Tagged(CanonicalValue(cell, typeNo), typeNo));
        }
        header_.replicateSize = Here() - header_.replicateOffset;
    }

    void WriteUnits() {
        header_.debugUnitsOffset = Here();
        WriteCount(compiler_.units.size());
        for (const auto& unit : compiler_.units) {
            out_.Write(SicUnitRecord{unit->unitId, decltype(SicUnitRecord::name)::Of(unit->name), unit->language,
                                     unit->codeBase});
        }
    }

    void WriteExecPositions() {
        header_.debugExecOffset = Here();
        WriteCount(compiler_.units.size());
        for (const auto& unit : compiler_.units) {
            WriteCount(unit->execInfo.entries.size());
            for (const TExecEntry& entry : unit->execInfo.entries) {
                out_.Write(SicExecRecord{entry.sourcePos, entry.firstAddress, entry.count, {}});
            }
        }
    }

    void WriteVariableNames() {
        header_.debugVarsOffset = Here();
        WriteCount(compiler_.instances.size());
        for (const TSegmentInstance& instance : compiler_.instances) {
            WriteCount(instance.segment.Count());
            for (const TDataSegmentVar& variable : instance.segment) {
                out_.Write(
                    SicVarRecord{decltype(SicVarRecord::name)::Of(variable.name), variable.typeNo, variable.typeClass});
            }
        }
    }

    // The supported basic types, then those of moved values, then those of variables; each once.
    std::vector<const TCompileType*> UsedTypes() const {
        std::vector<const TCompileType*> used;
        std::unordered_set<IecTypeNo> seen;
        const auto use = [&](IecTypeNo typeNo) {
            if (!seen.insert(typeNo).second) return;
            if (const TCompileType* const type = compiler_.types.FindType(typeNo)) used.push_back(type);
        };
        for (IecTypeNo typeNo = kBoolType; typeNo <= kAnyStructType; ++typeNo) {
            if (IsSupportedType(typeNo)) use(typeNo);
        }
        for (const TCommand& command : compiler_.code) {
            if (command.opcode == VmOpcode::Mov) use(command.src2.value.Get<IecTypeNo>());
        }
        for (const TSegmentInstance& instance : compiler_.instances) {
            for (const TDataSegmentVar& variable : instance.segment) use(variable.typeNo);
        }
        return used;
    }

    void WriteTypes() {
        header_.debugRttiOffset = Here();
        WriteCount(types_.size());
        for (const TCompileType* const type : types_) WriteType(*type->root);
    }

    void WriteType(const TDataType& type) {
        out_.U16Le(type.TypeNo());
        WriteCount(type.TypeName().size());
        out_.Text(type.TypeName()).U32Le(Underlying(type.TypeClass()));
        if (const TEnumDataTypeContainer* const enumeration = type.AsEnum()) {
            WriteCount(enumeration->GetEnumValueCount());
            for (const std::string& name : enumeration->GetValueNames()) out_.Write(SicEnumValueName::Of(name));
        } else if (const TSubrangeDataTypeContainer* const subrange = type.AsSubrange()) {
            out_.I32Le(subrange->Min()).I32Le(subrange->Max());
        }
    }

    const TCompiler& compiler_;
    std::vector<const TCompileType*> types_;
    std::vector<const TDebugArrayRecord*> arrays_;  // in the order of their numbers
    SicHeader header_{};
    Bytes image_;
    ByteWriter out_{image_};
};

}  // namespace

Bytes WriteSicImage(const TCompiler& compiler) {
    return TImageWriter{compiler}.Write();
}

void TrimSicImage(Bytes& image) {
    SicHeader header;
    if (image.size() < sizeof(header)) return;
    std::memcpy(&header, image.data(), sizeof(header));
    if (header.debugUnitsOffset < sizeof(header) || header.debugUnitsOffset >= image.size()) return;

    image.resize(header.debugUnitsOffset);
    header.debugUnitsOffset = 0;
    header.debugExecOffset = 0;
    header.debugVarsOffset = 0;
    header.debugRttiOffset = 0;
    std::memcpy(image.data(), &header, sizeof(header));
}

}  // namespace velmora
