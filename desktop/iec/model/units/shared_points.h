// Which variables write which point fields, collected so that the compiler can report a field with several writers.
// The variables are only referred to; the list lives for one compilation.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "desktop/iec/model/declarations/variable.h"

namespace velmora {

struct TSeveralVarsPoint {
    std::int32_t pointId = 0;
    std::int32_t pointField = 0;
    IecPointAccess access = 0;
    std::vector<const TCustomVar*> vars;

    // Takes it once, and only if it is bound to this field with this access.
    void AddVar(const TCustomVar& variable);
    int GetVarCount() const { return static_cast<int>(vars.size()); }
    std::string GetVarNames() const;
};

class TSeveralVarsPoints {
public:
    TSeveralVarsPoint& FindOrAdd(std::int32_t pointId, std::int32_t pointField, IecPointAccess access);
    int GetCount() const { return static_cast<int>(points_.size()); }
    const TSeveralVarsPoint& GetItem(int index) const;
    void Clear() { *this = {}; }

private:
    std::deque<TSeveralVarsPoint> points_;
    std::map<std::tuple<std::int32_t, std::int32_t, IecPointAccess>, int> index_;
};

}  // namespace velmora
