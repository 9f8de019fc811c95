#include "runtime/plcvm/lib/machine/point_links.h"

#include <unordered_map>

#include "core/numbers/floats.h"
#include "core/points/point_fields.h"
#include "core/points/point_io.h"
#include "runtime/plcvm/lib/image/conversions.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"
#include "runtime/plcvm/lib/machine/point_access.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora {
namespace vm {
namespace {

void StoreAs(TBasicType type, double value, VmCell& cell) {
    switch (type) {
        case TBasicType::Bool: return cell.Set(VmFloat64ToBool(value));
        case TBasicType::Dint: return cell.Set(VmFloat64ToInt32(fround(value)));
        case TBasicType::Int: return cell.Set(VmFloat64ToInt16(value));
        case TBasicType::Real: return cell.Set(VmFloat64ToFloat32(value));
        default: return cell.Set(value);
    }
}

double ValueAs(TBasicType type, const VmCell& cell) {
    switch (type) {
        case TBasicType::Bool: return cell.Get<bool>() ? 1 : 0;
        case TBasicType::Dint: return cell.Get<std::int32_t>();
        case TBasicType::Int: return cell.Get<std::int16_t>();
        case TBasicType::Real: return cell.Get<float>();
        default: return cell.Get<double>();
    }
}

void DropLink(BoundMachine& machine, VmVarDescriptor& descriptor, const Variable& variable) {
    Log(*machine.header, kLogWarning, ": Variable %u:%05u point ID %d deleted, link deleted\n", variable.segment,
        variable.index, descriptor.pointId);
    descriptor.pointIndex = 0;
    machine.state->flags.Set(VmStateFlags::LinkDropped);
}

using PointsById = std::unordered_map<std::int32_t, std::uint32_t>;

PointsById IndexPoints(std::span<const PointRecord> points) {
    PointsById index;
    for (std::uint32_t i = 0; i < points.size(); ++i) {
        if (points[i].pointNo != 0) index.emplace(std::int32_t{points[i].pointId}, i);
    }
    return index;
}

void LinkSegment(BoundMachine& machine, std::uint32_t segment, const PointsById& points) {
    int linked = 0;
    machine.ForEachVariable(segment, [&](VmVarDescriptor& descriptor, const Variable& variable) {
        descriptor.pointIndex = 0;
        const std::int32_t pointId = descriptor.pointId;
        if (pointId == 0) return;
        const auto found = points.find(pointId);
        if (found == points.end()) return DropLink(machine, descriptor, variable);
        descriptor.pointIndex = found->second;
        ++linked;
    });
    Log(*machine.header, kLogDebug, ": Data segment %u point links (%d) init successful\n", segment, linked);
}

bool LinkHolds(const BoundMachine& machine, const VmVarDescriptor& descriptor) {
    if (descriptor.pointIndex >= machine.pointConfigs.size()) return false;
    const PointRecord& point = machine.pointConfigs[descriptor.pointIndex];
    return point.pointNo != 0 && point.pointId == descriptor.pointId;
}

}  // namespace

void CollectPointLinks(BoundMachine& machine) {
    machine.inputs.clear();
    machine.outputs.clear();
    machine.ForEachVariable([&](const VmVarDescriptor& descriptor, const Variable& variable) {
        if (descriptor.Class() != TTypeClass::tcBasic || descriptor.pointIndex == 0) return;
        const PointLink link{.variable = variable,
                             .point = static_cast<std::int32_t>(descriptor.pointIndex),
                             .type = static_cast<TBasicType>(descriptor.type),
                             .field = descriptor.pointField};
        if (descriptor.IsInput()) machine.inputs.push_back(link);
        if (descriptor.IsOutput()) machine.outputs.push_back(link);
    });
}

void LoadLinkedInputs(BoundMachine& machine) {
    for (const PointLink& link : machine.inputs) {
        double value = 0;
        const bool read = VmGetPointFieldValue(machine, link.point, link.field, value) != -1;
        if (!read) RaisePointFault(machine, link.point, link.field);
        StoreAs(link.type, value, *link.variable.cell);
        if (machine.tracing) [[unlikely]] {
            Log(*machine.header, kLogDump, ": Load point %d field %d value %g to var %u:%05u - %s", link.point,
                link.field, value, link.variable.segment, link.variable.index, OutcomeText(read));
        }
    }
}

void SaveLinkedOutputs(BoundMachine& machine) {
    for (const PointLink& link : machine.outputs) {
        const double value = ValueAs(link.type, *link.variable.cell);
        const bool written = VmSetPointFieldValue(machine, link.point, link.field, value) != -1;
        if (!written) RaisePointFault(machine, link.point, link.field);
        if (machine.tracing) [[unlikely]] {
            Log(*machine.header, kLogDump, ": Save var %u:%05u value %g to point %d field %d - %s",
                link.variable.segment, link.variable.index, value, link.point, link.field, OutcomeText(written));
        }
    }
}

}  // namespace vm

void VmInitVarLinks(BoundMachine& machine) {
    if (machine.state->flags.Has(VmStateFlags::Links)) {
        vm::Log(*machine.header, kLogWarning, ": Data segment points links already initialized\n");
        return;
    }
    if (machine.pointConfigs.empty()) {
        vm::Log(*machine.header, kLogWarning, ": No external points specified, variables links will be disabled\n");
        return;
    }
    const vm::PointsById points = vm::IndexPoints(machine.pointConfigs);
    for (std::uint32_t segment = 0; segment < machine.segments.size(); ++segment) {
        vm::LinkSegment(machine, segment, points);
    }
    machine.state->flags.Set(VmStateFlags::Links);
    vm::CollectPointLinks(machine);
}

void VmAwaitLinkedOutputs(BoundMachine& machine) {
    for (const vm::PointLink& link : machine.outputs) {
        if (link.field != POINT_FIELD_VALUE || link.point < 1 || link.point >= std::ssize(machine.pointValues))
            continue;
        if (machine.pointConfigs[link.point].ioType != IoType::Virtual) continue;
        ShmAwaitComputedPoint(machine.pointValues[link.point]);
    }
}

void VmNoteComputedPoints(const BoundMachine& machine, std::vector<bool>& computed) {
    for (const vm::PointLink& link : machine.outputs) {
        if (link.field == POINT_FIELD_VALUE && link.point >= 0 && link.point < std::ssize(computed))
            computed[link.point] = true;
    }
}

void VmUpdateVarLinks(BoundMachine& machine) {
    if (machine.pointConfigs.empty()) return;
    machine.ForEachVariable([&](VmVarDescriptor& descriptor, const vm::Variable& variable) {
        if (descriptor.pointIndex == 0 || vm::LinkHolds(machine, descriptor)) return;
        vm::DropLink(machine, descriptor, variable);
    });
    vm::CollectPointLinks(machine);
}

}  // namespace velmora
