// Who calls whom, read from the callee lists that code generation leaves: which units are reached, how deep, and
// what storage the running program needs. A unit is visited once, however many paths lead to it.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

class TCallTree {
public:
    // Throws for a unit that calls itself, directly or not.
    explicit TCallTree(TCompileUnitRec& root);

    // 0 for a program that calls nothing.
    int GetDepth() const { return visits_.at(&root_).depth; }
    bool Reaches(const TCompileUnitRec& unit) const { return visits_.contains(&unit); }

    // Makes the compiler's instances: the program's, one for each function, one for each instance of a block. The
    // code then selects segments and names arrays by number. Throws if there would be too many.
    void LayOutStorage(TCompiler& compiler) const;

private:
    struct Visit {
        bool finished = false;
        int depth = 0;
        std::int64_t blockInstances = 0;  // below one instance of this unit; it stops growing at the limit
    };

    Visit Build(TCompileUnitRec& unit);
    void AddFunctionSegments(TCompiler& compiler) const;

    TCompileUnitRec& root_;
    std::unordered_map<const TCompileUnitRec*, Visit> visits_;
    std::vector<TCompileUnitRec*> reached_;  // depth first, each before those it calls
};

}  // namespace velmora
