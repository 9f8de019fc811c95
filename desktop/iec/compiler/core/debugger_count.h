// How many debuggers exist, which the editor window of the workbench asks. Every debugger holds a
// TDebuggerPresence. Main thread only.
#pragma once

namespace velmora {

class TDebuggerPresence {
public:
    TDebuggerPresence() { ++count_; }
    TDebuggerPresence(const TDebuggerPresence&) = delete;
    TDebuggerPresence& operator=(const TDebuggerPresence&) = delete;
    ~TDebuggerPresence() { --count_; }

    static int GetDebuggerCount() { return count_; }

private:
    static inline int count_ = 0;
};

}  // namespace velmora
