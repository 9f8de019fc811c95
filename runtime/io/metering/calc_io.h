// The heat and gas calculator tasks: a calculator hangs on a serial line, behind the line's gate, or behind an
// interface of another calculator, and its parameters lie in groups (common, pipes, mains). Both tasks are this class
// with a CalcProgram; heatcalcio and gascalcio hold their own tables.
#pragma once

#include <cstring>
#include <span>

#include "runtime/io/metering/meter_task.h"

namespace velmora {

inline constexpr int kCalcCommonGroup = 0;
inline constexpr int kCalcMaxAddress = 29;

struct CalcGroup {
    int hwType = 0;
    NumberRange sections = {1};         // the numbers of pipes or mains
    std::string_view sectionName = {};  // "pipe": "Device 7 disabled: 13 - invalid pipe number"
    NumberRange parameters = {1};
    int selectionMask = -1;  // the mask with a bit for each section that is polled, or none
};

// Levels are known by their address, so a program is a constant of static storage.
struct CalcProgram {
    ChainLevel meter;                              // the calculator's hardware types
    ChainLevel remoteMeter;                        // the same, behind another's interface
    ChainLevel group;                              // the hardware types of all groups
    std::span<const CalcGroup> groups;             // by the BlockMeter's group numbers, the common group first
    int (*maskOf)(int group, int word) = nullptr;  // the mask that asks for a bit of that group's quality word
    int (*modelOf)(int hwType) = nullptr;
    std::size_t blockSize = 0;
    std::uint32_t commonMask = 0;  // the index of the common parameter mask
};

template <class Exports>
class CalcIo : public MeterTask<Exports> {
public:
    using Base = MeterTask<Exports>;
    using typename Base::Device;
    using typename Base::Line;

    CalcIo(const TaskFrame& frame, const CalcProgram& program, const BlockMeter& meter, bool diagnosticNamesDevice)
        : Base{frame, Chains(program), "SPG", meter, diagnosticNamesDevice}, program_{program} {}

protected:
    static constexpr int kGateHw = 2079;
    static constexpr int kInterfaceHw = 2080;
    static constexpr std::uint32_t kGateTypeBit = 0x2;
    static constexpr std::uint32_t kGateBits = 0x3;

    // 1 when a configured common parameter other than the gate's own was read in the last poll.
    bool DeviceHealthy(const Device& device) const {
        const std::uint32_t quality = this->Meter().Quality(device.data, kCalcCommonGroup, 1);
        return (quality & device.masks[program_.commonMask] & ~kGateBits) != 0;
    }

    bool IsHealthy(const MeterAddress& address) const override {
        if (address.device) return DeviceHealthy(*address.device);
        const MeterIoDevice* first = address.line->gateDevices[0];
        return first && (this->Meter().Quality(first->data, kCalcCommonGroup, 1) & kGateTypeBit) != 0;
    }

    void Invalidate(Bytes& data) const override {
        for (int group = 0; group < std::ssize(program_.groups); ++group) {
            const BlockSection& where = this->Meter().SectionOf(group);
            for (int section = 0; section < where.count; ++section) {
                const std::size_t at = where.first + where.stride * section;
                std::uint32_t kept = 0;
                if (group == kCalcCommonGroup) std::memcpy(&kept, data.data() + at, sizeof kept);
                kept &= kGateTypeBit;
                std::memcpy(data.data() + at, &kept, sizeof kept);
                if (group != kCalcCommonGroup && program_.maskOf(group, 1) >= 0) {
                    std::memset(data.data() + at + sizeof kept, 0, sizeof kept);
                }
            }
        }
    }

    // The gate lines of a dump: those of the last device fetched on gate 1 and on gate 2.
    void DumpGates(const Line& line, int gateValueOffset, int gateAddressOffset, int gateTypeOffset) const {
        for (int gate = 1; gate <= 2; ++gate) {
            const Device* device = line.gateDevices[gate - 1];
            if (!device) continue;
            const std::uint32_t quality = this->Meter().Quality(device->data, kCalcCommonGroup, 1);
            const auto good = [&](std::uint32_t bit) { return (quality & bit) != 0 ? "GOOD" : "BAD"; };
            const std::string_view code = gate == 1 ? "003" : "004";
            std::int32_t value = 0;
            std::int16_t address = 0;
            char type[17] = {};
            std::memcpy(&value, device->data.data() + gateValueOffset, sizeof value);
            std::memcpy(&address, device->data.data() + gateAddressOffset, sizeof address);
            std::memcpy(type, device->data.data() + gateTypeOffset, sizeof type - 1);
            LogPrintf(kLogRuntime, "  SPNet Gate %d: state %s\n", gate, (quality & 1) != 0 ? "ONLINE" : "OFFLINE");
            LogPrint(kLogRuntime, "    Common Data:\n");
            LogPrintf(kLogRuntime, "      DeviceID       099   %s\t\t%s\n", std::string_view{type}, good(kGateTypeBit));
            LogPrintf(kLogRuntime, "      Specification  %s   %d\t\t%s\n", code, value, good(1));
            LogPrintf(kLogRuntime, "      NetAddr        %s   %d\t\t%s\n", code, address, good(1));
        }
    }

    void DumpParameters(const Device& device, int group, int section, std::span<const int> numbers,
                        int labelWidth) const {
        for (const int number : numbers) {
            if (const BlockParameter* parameter = this->Meter().Find(group, number)) {
                this->Meter().DumpLine(device.data, *parameter, section, labelWidth);
            }
        }
    }

private:
    static constexpr ChainLevel kGate{.types = {kGateHw}};
    static constexpr ChainLevel kInterface{.types = {kInterfaceHw}};
    static constexpr ChainLevel kParameter{.types = {kHwParameter}, .givesDirection = true};

    static ChainMatcher Chains(const CalcProgram& program) {
        const ChainLevel& meter = program.meter;
        const ChainLevel& remote = program.remoteMeter;
        const ChainLevel& group = program.group;
        return {kIoChains,
                {{kSerialPortLevel, kGate},
                 {kSerialPortLevel, Maybe(kGate), meter},
                 {kSerialPortLevel, Maybe(kGate), meter, group, kParameter},
                 {kSerialPortLevel, meter, kInterface, remote},
                 {kSerialPortLevel, meter, kInterface, remote, group, kParameter}}};
    }

    int GroupOf(const DeviceRecord& row) const {
        for (int group = 0; group < std::ssize(program_.groups); ++group) {
            if (program_.groups[group].hwType == row.hwType) return group;
        }
        return kCalcCommonGroup;
    }

    MeterAddress Resolve(DeviceChain& chain) override {
        const DeviceRecord* interface = chain.Find(kInterface);
        const DeviceRecord* meterRow = chain.Find(interface ? program_.remoteMeter : program_.meter);
        if (!meterRow) return chain.Usable() ? MeterAddress{.line = &this->AddLine(chain.Top())} : MeterAddress{};
        const DeviceRecord* groupRow = chain.Find(program_.group);
        const DeviceRecord* parameterRow = chain.Find(kParameter);
        const int gate = interface ? interface->nIndex : 1;
        if (interface) chain.Require(interface->nIndex, {1, 2}, "SPNet interface");
        const bool direct = !interface && !chain.Find(kGate);
        const int address = meterRow->nIndex;
        if (!(address == 255 && direct)) chain.Require(address, {0, kCalcMaxAddress}, "device address");

        const int group = groupRow ? GroupOf(*groupRow) : kCalcCommonGroup;
        const CalcGroup& groupKind = program_.groups[group];
        const int section = group == kCalcCommonGroup ? 1 : groupRow->nIndex;
        if (groupRow && group != kCalcCommonGroup) chain.Require(section, groupKind.sections, groupKind.sectionName);
        if (parameterRow) chain.Require(parameterRow->nIndex, groupKind.parameters, "param number");
        if (!chain.Usable()) return {};

        Line& line = this->AddLine(chain.Top());
        Device& device = this->Lines().AddDevice(line, {address, gate}, [&](Device& added) {
            added.Configure(*meterRow, program_.blockSize);
            added.model = program_.modelOf ? program_.modelOf(meterRow->hwType) : 0;
        });
        MeterAddress found{.line = &line, .device = &device, .section = section};
        if (!parameterRow) return found;
        found.parameter = this->Meter().Find(group, parameterRow->nIndex);
        if (found.parameter && found.parameter->bit >= 0) {
            device.masks[program_.maskOf(group, found.parameter->word)] |= 1U << found.parameter->bit;
        }
        if (groupKind.selectionMask >= 0) device.masks[groupKind.selectionMask] |= 1U << (section - 1);
        return found;
    }

    const CalcProgram& program_;
};

}  // namespace velmora
