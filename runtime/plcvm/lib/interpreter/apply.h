// Applies a function of arithmetic.h to cells. The function's own signature tells which cells are read, and as what.
#pragma once

#include "runtime/plcvm/lib/interpreter/arithmetic.h"
#include "runtime/plcvm/lib/machine/program_log.h"

namespace velmora::vm {

template <class Result, class A>
Result ApplyTo(Result (*function)(A), const VmCell& src1, const VmCell& /*src2*/) {
    return function(src1.Get<A>());
}

template <class Result, class A, class B>
Result ApplyTo(Result (*function)(A, B), const VmCell& src1, const VmCell& src2) {
    return function(src1.Get<A>(), src2.Get<B>());
}

template <class T>
Fault Store(T result, VmCell& dst) {
    dst.Set(result);
    return {};
}

template <class T>
Fault Store(Checked<T> result, VmCell& dst) {
    dst.Set(result.value);
    return {result.error, result.parameter};
}

}  // namespace velmora::vm
