// The polymorphic root of objects that are handed around without their type: the objects of a string list,
// the sender of a notice. The receiver recovers the type with dynamic_cast or As.
#pragma once

#include "platform/base/exception.h"

namespace velmora {

class TObject {
public:
    virtual ~TObject() = default;
};

// A checked cast; throws EInvalidCast.
template <class T>
T& As(TObject& object) {
    auto* typed = dynamic_cast<T*>(&object);
    if (typed == nullptr) throw EInvalidCast{};
    return *typed;
}

}  // namespace velmora
