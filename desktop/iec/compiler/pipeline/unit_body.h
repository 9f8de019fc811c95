// The front end for one unit: from its text or diagram to a checked syntax tree.
// Diagrams are translated by code that lies above the compiler and installs itself here.
#pragma once

#include <functional>

#include "desktop/iec/compiler/core/compiler.h"

namespace velmora {

// Gives the root of the tree, which need not be typed yet, or null after an error.
using TDiagramTranslator = std::function<TNodePtr(TUnitScope scope)>;
TDiagramTranslator& DiagramTranslator();

bool CanCompileLanguage(IecLangType language);

// The unit keeps its tree on success only.
bool CompileUnitBody(TUnitScope scope);

// Meanwhile messages name the unit as their place, and an exception becomes an error.
bool RunUnitStep(const TCompileUnitRec& unit, const std::function<bool()>& step);

// Names the unit in the messages that are reported while this lives.
class TMessageLocation {
public:
    explicit TMessageLocation(const TCompileUnitRec& unit) {
        SetMessageLocationSource([&unit] { return unit.name; });
    }
    ~TMessageLocation() { SetMessageLocationSource({}); }
    TMessageLocation(const TMessageLocation&) = delete;
    TMessageLocation& operator=(const TMessageLocation&) = delete;
};

}  // namespace velmora
