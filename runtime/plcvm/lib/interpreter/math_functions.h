// The mathematical library as the commands see it: a domain or range error comes back as a math error whose
// parameter is the error word. Also the hooks by which a host changes how such errors are reported.
#pragma once

#include <cstdint>

#include "platform/os/export.h"
#include "runtime/plcvm/lib/interpreter/value_types.h"

namespace velmora {

enum class VmMathErrorType : std::int32_t {
    Domain = 1,
    Singularity = 2,
    Overflow = 3,
    Underflow = 4,
    TotalLoss = 5,
    PartialLoss = 6,
};

struct VmMathError {
    VmMathErrorType type;
};

// In mode 0 the error word is 33 for a domain error or a pole and 34 for any other; in any other mode it is errno,
// which counts a pole as a range error. Gives the previous mode.
VELMORA_API int VmSetFpemode(int mode);

// Lets an external procedure report a math error of the running command. Gives 1.
VELMORA_API int VmMatherr(const VmMathError& error);

namespace vm {

enum class MathFunction { Sqrt, Ln, Log, Exp, Log2, Sin, Cos, Tan, Asin, Acos, Atan };

Checked<double> ComputeMath(MathFunction function, double x);
Checked<double> ComputePower(double base, double exponent);

// Around foreign code: the error word that it left, or 0.
void ClearMathError();
std::int32_t MathErrorWord();

}  // namespace vm
}  // namespace velmora
