#include "desktop/iec/model/units/shared_points.h"

#include "platform/base/sequence.h"
#include "platform/base/strings.h"

namespace velmora {

void TSeveralVarsPoint::AddVar(const TCustomVar& variable) {
    const bool bound =
        variable.HasPointAccess(access) && variable.PointId() == pointId && variable.PointField() == pointField;
    if (bound && IndexOfElement(vars, &variable) < 0) vars.push_back(&variable);
}

std::string TSeveralVarsPoint::GetVarNames() const {
    std::vector<std::string> names;
    for (const TCustomVar* const variable : vars) names.push_back(variable->GetNamePath());
    return JoinTexts(names, ", ");
}

TSeveralVarsPoint& TSeveralVarsPoints::FindOrAdd(std::int32_t pointId, std::int32_t pointField, IecPointAccess access) {
    const auto [entry, added] = index_.try_emplace({pointId, pointField, access}, GetCount());
    if (added) points_.push_back({pointId, pointField, access});
    return points_[entry->second];
}

const TSeveralVarsPoint& TSeveralVarsPoints::GetItem(int index) const {
    CheckIndex(index, GetCount());
    return points_[index];
}

}  // namespace velmora
