// The standard function blocks: bistables, edge detectors, counters and timers. Their state is their instance's cells.

#include "runtime/plcvm/lib/functions/function_tables.h"

namespace velmora::vm {
namespace {

using Id = VmStdBlockId;

// Whether `input` has just become true; remembers it for the next call.
bool RisingEdge(bool input, Var<Bool>& memory) {
    const bool rose = input && !memory;
    memory = input;
    return rose;
}

bool FallingEdge(bool input, Var<Bool>& memory) {
    const bool fell = !input && memory;
    memory = input;
    return fell;
}

struct SetDominant {
    static constexpr int kInputs = 2, kOutputs = 1;
    Var<Bool> set, reset;
    Var<Bool> q;

    void Run(Call&) { q = set || (!reset && q); }
};

struct ResetDominant {
    static constexpr int kInputs = 2, kOutputs = 1;
    Var<Bool> set, reset;
    Var<Bool> q;

    void Run(Call&) { q = !reset && (set || q); }
};

template <bool (*kEdge)(bool, Var<Bool>&)>
struct Trigger {
    static constexpr int kInputs = 1, kOutputs = 1;
    Var<Bool> clock;
    Var<Bool> q;
    Var<Bool> memory;

    void Run(Call&) { q = kEdge(clock, memory); }
};

template <class T>
void CountUp(Var<T>& count, T max) {
    if (count < max) count = static_cast<T>(count + 1);
}

template <class T>
void CountDown(Var<T>& count, T min) {
    if (count > min) count = static_cast<T>(count - 1);
}

template <class T>
struct UpCounter {
    static constexpr int kInputs = 3, kOutputs = 2;
    Var<Bool> up, reset;
    Var<T> preset;
    Var<Bool> q;
    Var<T> count;
    Var<T> max;
    Var<Bool> upMemory;

    void Run(Call&) {
        if (RisingEdge(up, upMemory)) CountUp<T>(count, max);
        if (reset) count = 0;
        q = count >= preset;
    }
};

template <class T>
struct DownCounter {
    static constexpr int kInputs = 3, kOutputs = 2;
    Var<Bool> down, load;
    Var<T> preset;
    Var<Bool> q;
    Var<T> count;
    Var<T> min;
    Var<Bool> downMemory;

    void Run(Call&) {
        if (RisingEdge(down, downMemory)) CountDown<T>(count, min);
        if (load) count = preset;
        q = count <= 0;
    }
};

template <class T>
struct UpDownCounter {
    static constexpr int kInputs = 5, kOutputs = 3;
    Var<Bool> up, down, reset, load;
    Var<T> preset;
    Var<Bool> reachedPreset, reachedZero;
    Var<T> count;
    Var<T> max, min;
    Var<Bool> upMemory, downMemory;

    void Run(Call&) {
        const bool upEdge = RisingEdge(up, upMemory);
        const bool downEdge = RisingEdge(down, downMemory);
        if (upEdge && !downEdge) CountUp<T>(count, max);
        if (downEdge && !upEdge) CountDown<T>(count, min);
        if (load) count = preset;
        if (reset) count = 0;
        reachedPreset = count >= preset;
        reachedZero = count <= 0;
    }
};

// The timer cell only advances between runs, so `elapsed` may pass `preset` by up to a cycle.
struct TimerBlock {
    static constexpr int kInputs = 2, kOutputs = 2;
    Var<Bool> in;
    Var<Time> preset;
    Var<Bool> q;
    Var<Time> elapsed;
    Var<Time> presetAtStart, timer;
    Var<Bool> memory;

    bool Expired() const { return preset <= timer; }

    void Start() {
        presetAtStart = preset;
        timer.StartTimer();
    }

    void Clear() {
        timer.StopTimer();
        timer = 0;
    }
};

struct Pulse : TimerBlock {
    void Run(Call&) {
        const bool rose = RisingEdge(in, memory);
        if (timer.TimerRunning()) {
            if (Expired()) timer.StopTimer();
        } else if (rose) {
            Clear();
            Start();
        }
        q = timer.TimerRunning();
        if (!q && !in) Clear();
        elapsed = timer;
    }
};

struct OnDelay : TimerBlock {
    void Run(Call&) {
        if (!in) Clear();
        if (RisingEdge(in, memory)) Start();
        if (Expired()) timer.StopTimer();
        q = in && Expired();
        elapsed = timer;
    }
};

struct OffDelay : TimerBlock {
    void Run(Call&) {
        if (in) Clear();
        // A new instance's memory is TRUE, so an edge alone does not prove that the input has ever been on.
        if (FallingEdge(in, memory) && q) Start();
        q = in || (timer.TimerRunning() && timer < preset);
        if (!q) timer.StopTimer();
        elapsed = timer;
    }
};

constexpr Function kBlocks[] = {
    DeclareBlock<SetDominant>(Id::Sr),
    DeclareBlock<ResetDominant>(Id::Rs),
    DeclareBlock<Trigger<RisingEdge>>(Id::RTrig),
    DeclareBlock<Trigger<FallingEdge>>(Id::FTrig),
    DeclareBlock<UpCounter<Int>>(Id::CtuInt),
    DeclareBlock<UpCounter<Dint>>(Id::CtuDint),
    DeclareBlock<DownCounter<Int>>(Id::CtdInt),
    DeclareBlock<DownCounter<Dint>>(Id::CtdDint),
    DeclareBlock<UpDownCounter<Int>>(Id::CtudInt),
    DeclareBlock<UpDownCounter<Dint>>(Id::CtudDint),
    DeclareBlock<Pulse>(Id::Tp),
    DeclareBlock<OnDelay>(Id::Ton),
    DeclareBlock<OffDelay>(Id::Tof),
};

}  // namespace

std::span<const Function> StandardBlocks() {
    return kBlocks;
}

}  // namespace velmora::vm
