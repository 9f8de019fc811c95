// Checks that every block of an image lies inside it, and binds a machine to the blocks.

#include <limits>
#include <new>
#include <string>

#include "core/errors/errors.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/point_links.h"
#include "runtime/plcvm/lib/machine/program_log.h"
#include "runtime/plcvm/lib/machine/timers.h"

namespace velmora {
namespace {

using vm::Log;

// Offsets inside an image are 32-bit numbers.
constexpr std::size_t kMaxImageSize = std::numeric_limits<std::int32_t>::max();

struct Block {
    std::string name;
    std::uint64_t offset;
    std::uint64_t count;
    const char* outside = "outsize";  // the journal's word for it, which differs from block to block
};

class Loader {
public:
    Loader(std::span<std::byte> image, BoundMachine& machine)
        : image_{image}, machine_{machine}, header_{*reinterpret_cast<SicHeader*>(image.data())} {
        machine_.image = image.data();
        machine_.header = &header_;
    }

    bool BindBlocks() {
        Log(header_, kLogDebug, ": Header Block (%d:%d) init successful\n", 0, sizeof(SicHeader));
        return BindOne({"Machine Block", header_.machineOffset, 1, "outside"}, machine_.machineBlock) &&
               BindFilled({"Call Stack", header_.callStackOffset, header_.callStackSize, "outside"},
                          machine_.callStack) &&
               BindFilled({"Param Stack", header_.paramStackOffset, header_.paramStackSize, "outside"},
                          machine_.paramStack) &&
               BindFilled({"Code Segment", header_.codeOffset, header_.commandCount, "outside"}, machine_.code) &&
               BindSegments() && BindArrays() && BindOne({"State Block", header_.stateOffset, 1}, machine_.state) &&
               BindSegmentCells() && BindArrayCells() && CheckReplicationBlock();
    }

private:
    template <class Record>
    bool Fits(std::uint64_t offset, std::uint64_t count) const {
        return offset >= sizeof(SicHeader) && offset <= image_.size() &&
               count <= (image_.size() - offset) / sizeof(Record);
    }

    bool Conclude(const Block& block, std::uint64_t length, bool inside) const {
        const auto offset = static_cast<int>(block.offset);
        if (inside) {
            Log(header_, kLogDebug, ": %s (%d:%d) init successful\n", block.name, offset, static_cast<int>(length));
        } else {
            Log(header_, kLogError, " error: %s (%d:%d) is %s of SIC (0:%d)\n", block.name, offset,
                static_cast<int>(length), block.outside, image_.size());
        }
        return inside;
    }

    template <class Record>
    Record* At(std::uint64_t offset) const {
        return reinterpret_cast<Record*>(image_.data() + offset);
    }

    template <class Record>
    bool Bind(const Block& block, std::span<Record>& records) const {
        const bool inside = Fits<Record>(block.offset, block.count);
        if (inside) records = {At<Record>(block.offset), block.count};
        return Conclude(block, block.count * sizeof(Record), inside);
    }

    template <class Record>
    bool BindOne(const Block& block, Record*& record) const {
        std::span<Record> records;
        const bool bound = Bind(block, records);
        record = records.data();
        return bound;
    }

    template <class Record>
    bool BindFilled(const Block& block, std::span<Record>& records) const {
        return block.count == 0 ? Refuse(block.name + " is empty", 0) : Bind(block, records);
    }

    bool Refuse(const std::string& reason, std::uint32_t value) const {
        Log(header_, kLogError, " error: %s (%d)\n", reason, value);
        return false;
    }

    bool BindSegments() {
        if (header_.dsCount == 0) return Refuse("No Data Segments", 0);
        std::span<std::uint32_t> table;
        if (!Bind({"Data Segment Table", header_.dsTableOffset, header_.dsCount}, table)) return false;

        std::uint64_t offset = header_.dsBlockOffset;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (!BindSegment(StrPrintf("Data Segment %d", i), offset)) return false;
            offset += sizeof(VmDataSegment) + machine_.segments.back().vars.size_bytes();
        }
        return true;
    }

    bool BindSegment(const std::string& name, std::uint64_t offset) {
        const Block block{name, offset, 1};
        if (!Fits<VmDataSegment>(offset, 1)) return Conclude(block, sizeof(VmDataSegment), false);
        const std::uint64_t count = At<VmDataSegment>(offset)->varCount;
        if (count == 0) return Refuse(name + " is empty", 0);

        const std::uint64_t varsOffset = offset + sizeof(VmDataSegment);
        const bool inside = Fits<VmVarDescriptor>(varsOffset, count);
        if (inside) machine_.segments.push_back({.vars = {At<VmVarDescriptor>(varsOffset), count}});
        return Conclude(block, sizeof(VmDataSegment) + count * sizeof(VmVarDescriptor), inside);
    }

    bool BindArrays() {
        if (!Bind({"Arrays Block", header_.arraysOffset, header_.arrayCount}, machine_.arrayDescriptors)) return false;
        for (std::size_t i = 0; i < machine_.arrayDescriptors.size(); ++i) {
            const VmArrayDescriptor& array = machine_.arrayDescriptors[i];
            if (array.elementCount == 0) return Refuse(StrPrintf("Array %d is empty", i), 0);
            if (array.elementSize == 0) return Refuse(StrPrintf("Invalid Array %d element size", i), 0);
            if (array.dimensions < 1 || array.dimensions > kVmMaxDimensions) {
                return Refuse(StrPrintf("Invalid Array %d dimension", i), array.dimensions);
            }
        }
        return true;
    }

    bool BindSegmentCells() {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < machine_.segments.size(); ++i) {
            vm::Segment& segment = machine_.segments[i];
            const std::uint64_t offset = header_.dsVarsOffset + total * sizeof(VmCell);
            if (!Bind({StrPrintf("Data Segment %d vars", i), offset, segment.vars.size()}, segment.cells)) return false;
            segment.cellsOffset = static_cast<std::uint32_t>(offset);
            segment.extent = vm::LocalsNeeded(static_cast<std::uint32_t>(segment.cells.size())) | segment.cellsOffset;
            total += segment.cells.size();
        }
        header_.dsVars = CorrectedCount("Data Segment", header_.dsVars, total);
        return true;
    }

    bool BindArrayCells() {
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < machine_.arrayDescriptors.size(); ++i) {
            const VmArrayDescriptor& descriptor = machine_.arrayDescriptors[i];
            const std::uint64_t offset = header_.arrayVarsOffset + total * sizeof(VmCell);
            const std::uint64_t count = std::uint64_t{descriptor.elementSize} * descriptor.elementCount;
            vm::Array& array = machine_.arrays.emplace_back();
            if (!Bind({StrPrintf("Array %d vars", i), offset, count}, array.cells)) return false;
            array.elementCount = descriptor.elementCount;
            total += count;
        }
        header_.arrayVars = CorrectedCount("Arrays", header_.arrayVars, total);
        return true;
    }

    std::uint32_t CorrectedCount(const char* what, std::uint32_t stated, std::uint64_t found) const {
        if (stated != found) {
            Log(header_, kLogWarning, ": %s vars count mismatch (compiler %d, found %d)\n", what, stated, found);
        }
        return static_cast<std::uint32_t>(found);
    }

    bool CheckReplicationBlock() const {
        std::span<std::byte> bytes;
        return Bind({"Replication Block", header_.replicateOffset, header_.replicateSize}, bytes);
    }

    std::span<std::byte> image_;
    BoundMachine& machine_;
    SicHeader& header_;
};

BoundMachinePtr Load(std::span<std::byte> image) {
    BoundMachinePtr machine{std::make_unique<BoundMachine>().release()};
    if (!Loader{image, *machine}.BindBlocks()) return nullptr;
    machine->global = &machine->segments.front();
    machine->segmentCount = static_cast<std::uint32_t>(machine->segments.size());
    machine->arrayCount = static_cast<std::uint32_t>(machine->arrays.size());
    vm::DecodeProgram(*machine);
    vm::CollectPointLinks(*machine);
    vm::CollectTimers(*machine);
    VmResetMachine(*machine);
    return machine;
}

}  // namespace

int VmInitHeader(std::span<const std::byte> image) {
    if (image.size() < sizeof(SicHeader)) return Fail(kEINVAL);
    const auto& header = *reinterpret_cast<const SicHeader*>(image.data());
    const std::string_view label{header.label, sizeof(header.label)};
    if (label != kSicLabel) {
        Log(header, kLogWarning, " fatal error: SIC label error (found \"%s\", required \"%s\")\n",
            label.substr(0, label.find('\0')), kSicLabel);
        return -1;
    }
    if (header.version != kSicVersion) {
        Log(header, kLogWarning, " fatal error: Unsupported SIC version (found %d, required %d)\n", header.version,
            kSicVersion);
        return -1;
    }
    return 0;
}

int VmInitMachine(std::span<std::byte> image, BoundMachinePtr& machine) {
    machine.reset();
    if (image.size() < kSicMinSize || image.size() > kMaxImageSize) return Fail(kEINVAL);
    if (VmInitHeader(image) != 0) return -1;
    try {
        machine = Load(image);
    } catch (const std::bad_alloc&) {
        return Fail(kENOMEM);
    }
    return machine ? 0 : -1;
}

}  // namespace velmora
