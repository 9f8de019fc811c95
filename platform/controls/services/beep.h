// The system's short warning sound, as for a refused key. platform/ui installs the real one and a test may count
// them; without any, nothing sounds.
#pragma once

#include <functional>
#include <utility>

namespace velmora {

using TBeepHook = std::function<void()>;

inline TBeepHook& BeepHook() {
    static TBeepHook hook;
    return hook;
}

// Returns the one before. Null uninstalls.
inline TBeepHook SetBeepHook(TBeepHook hook) {
    return std::exchange(BeepHook(), std::move(hook));
}

inline void Beep() {
    if (const TBeepHook& hook = BeepHook()) hook();
}

}  // namespace velmora
