#include "runtime/plcvm/lib/interpreter/math_functions.h"

#include <cerrno>
#include <cmath>
#include <numbers>
#include <utility>

namespace velmora {
namespace {

constexpr std::int32_t kDomainWord = 33;
constexpr std::int32_t kRangeWord = 34;
static_assert(EDOM == kDomainWord && ERANGE == kRangeWord);

int errorMode = 0;
std::int32_t errorWord = 0;

int MathErrno() {
    return errno == EDOM || errno == ERANGE ? errno : 0;
}

using Unary = double (*)(double);

struct Function {
    Unary compute;
    bool poleAtZero = false;
};

double BinaryLogarithm(double x) {
    return std::log(x) / std::numbers::ln2;
}

// In the order of MathFunction. Calling through the table also keeps the compiler from assuming that sin, cos and
// tan leave errno alone.
const Function kFunctions[] = {
    {std::sqrt}, {std::log, true}, {std::log10, true}, {std::exp},  {BinaryLogarithm, true}, {std::sin}, {std::cos},
    {std::tan},  {std::asin},      {std::acos},        {std::atan},
};

vm::Checked<double> WithMathError(double result, bool atPole) {
    const int error = MathErrno();
    if (error == 0) return {result};
    return {result, VmErrorCode::Math, atPole && errorMode == 0 ? kDomainWord : error};
}

}  // namespace

int VmSetFpemode(int mode) {
    return std::exchange(errorMode, mode);
}

int VmMatherr(const VmMathError& error) {
    const bool domain = error.type == VmMathErrorType::Domain || error.type == VmMathErrorType::Singularity;
    errorWord = domain ? kDomainWord : kRangeWord;
    return 1;
}

namespace vm {

Checked<double> ComputeMath(MathFunction function, double x) {
    const auto& [compute, poleAtZero] = kFunctions[Underlying(function)];
    errno = 0;
    return WithMathError(compute(x), poleAtZero && x == 0);
}

Checked<double> ComputePower(double base, double exponent) {
    errno = 0;
    return WithMathError(std::pow(base, exponent), base == 0);
}

void ClearMathError() {
    errorWord = 0;
    errno = 0;
}

std::int32_t MathErrorWord() {
    return errorMode == 0 ? errorWord : MathErrno();
}

}  // namespace vm
}  // namespace velmora
