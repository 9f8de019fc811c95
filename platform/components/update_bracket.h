// Runs some work between an object's BeginUpdate and EndUpdate. It is no scope guard, because EndUpdate fires
// handlers that may throw.
#pragma once

namespace velmora {

template <class Updatable, class Work>
void WithUpdate(Updatable& object, Work work) {
    object.BeginUpdate();
    try {
        work();
    } catch (...) {
        object.EndUpdate();
        throw;
    }
    object.EndUpdate();
}

}  // namespace velmora
