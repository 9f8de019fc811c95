// The two PID controllers. Their time base is the start of the work cycle, so that jitter inside a cycle does not
// reach the integral and derivative terms.

#include <algorithm>

#include "core/numbers/floats.h"
#include "core/records/segment_header.h"
#include "core/time/date_time.h"
#include "runtime/plcvm/lib/functions/function_tables.h"
#include "runtime/plcvm/lib/machine/bound_machine.h"

namespace velmora::vm {
namespace {

enum class PidResult : Dint { Computed = 0, Initialised = 1, InvalidParameters = 2, CalledTwice = 3 };

double CycleStamp(const Call& call) {
    const SegmentHeader* header = call.Machine().segmentHeader;
    return header != nullptr ? header->cycleStamp : 0;
}

bool SameStamp(double a, double b) {
    constexpr double kTolerance = 0.001;  // ms
    return fisequal(a, b, kTolerance);
}

// The inputs that both controllers begin with.
struct PidInputs {
    Var<Lreal> measured, setPoint, kp, ki, kd;

    double Error() const { return setPoint - measured; }
    bool HasNegativeGain() const { return kp < 0 || ki < 0 || kd < 0; }
};

struct PidOutputs {
    Var<PidResult> result;
    Var<Lreal> control;

    void Give(PidResult newResult, double newControl) {
        result = newResult;
        control = newControl;
    }
};

struct Pid {
    static constexpr int kInputs = 5, kOutputs = 2;
    PidInputs in;
    PidOutputs out;
    Var<Lreal> lastTime, integral, lastError;

    void Run(const Call& call) {
        const double now = CycleStamp(call);
        if (in.HasNegativeGain()) return out.Give(PidResult::InvalidParameters, 0);
        if (SameStamp(now, lastTime)) return out.Give(PidResult::CalledTwice, 0);
        if (SameStamp(lastTime, 0)) {
            out.Give(PidResult::Initialised, 0);
        } else {
            out.Give(PidResult::Computed, Control((now - lastTime) / kMsPerSecond));
        }
        lastTime = now;
        lastError = in.Error();
    }

    double Control(double seconds) {
        const double error = in.Error();
        integral = integral + in.ki * error * seconds;
        return in.kp * error + integral + in.kd * (error - lastError) / seconds;
    }
};

// With limits, reverse action, a manual mode that it leaves without a bump, and the derivative of the measurement.
struct Pid2 {
    static constexpr int kInputs = 11, kOutputs = 2;
    PidInputs in;
    Var<Lreal> min, max;
    Var<Bool> reverse, manual;
    Var<Lreal> manualControl;
    Var<Bool> derivativeOnMeasured;
    PidOutputs out;
    Var<Lreal> lastTime, integral, lastError, lastMeasured;
    Var<Bool> wasAutomatic;

    void Run(const Call& call) {
        const double now = CycleStamp(call);
        if (in.HasNegativeGain() || min > max) return out.Give(PidResult::InvalidParameters, manualControl);
        if (manual) {
            wasAutomatic = false;
            return out.Give(PidResult::Computed, manualControl);
        }
        if (SameStamp(now, lastTime)) return out.Give(PidResult::CalledTwice, manualControl);
        if (wasAutomatic) {
            out.Give(PidResult::Computed, Control((now - lastTime) / kMsPerSecond));
        } else {
            integral = Limited(manualControl);
            out.Give(PidResult::Initialised, manualControl);
        }
        wasAutomatic = true;
        lastTime = now;
        lastError = in.Error();
        lastMeasured = in.measured;
    }

    double Control(double seconds) {
        const double direction = reverse ? -1 : 1;
        const double error = in.Error();
        const double change = derivativeOnMeasured ? lastMeasured - in.measured : error - lastError;
        integral = Limited(integral + direction * in.ki * error * seconds);
        return Limited(direction * in.kp * error + integral + direction * in.kd * change / seconds);
    }

    double Limited(double value) const { return min == 0 && max == 0 ? value : std::clamp<double>(value, min, max); }
};

constexpr bool kFillsSegment = true;

constexpr Function kBlocks[] = {
    DeclareBlock<Pid>(VmHostFunctionId::Pid, kFillsSegment),
    DeclareBlock<Pid2>(VmHostFunctionId::Pid2, kFillsSegment),
};

}  // namespace

std::span<const Function> PidBlocks() {
    return kBlocks;
}

}  // namespace velmora::vm
