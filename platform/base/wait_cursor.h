// Shows that the program is busy for as long as a WaitCursor lives. Code without a window may use it too: it does
// nothing until the user interface installs a hook, and the hook is the installing thread's alone.
#pragma once

#include <functional>
#include <utility>

namespace velmora {

class WaitCursor {
public:
    // Called with true and then with false; the pairs may nest. It must not throw.
    using Hook = std::function<void(bool busy)>;
    static void SetHook(Hook hook) { TheHook() = std::move(hook); }

    WaitCursor() { Show(true); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { Show(false); }

private:
    static Hook& TheHook() {
        thread_local Hook hook;
        return hook;
    }

    static void Show(bool busy) {
        if (TheHook()) TheHook()(busy);
    }
};

}  // namespace velmora
