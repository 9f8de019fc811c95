// A compiled program in a virtual machine of its own, without points, whose global variables are reached by name.
// It needs an image with the debugger's blocks. What the verifier refuses, and a name that is not there, throw.
#pragma once

#include <span>
#include <string_view>

#include "platform/base/collation.h"
#include "platform/os/bytes.h"
#include "runtime/plcvm/lib/machine/machine.h"

namespace velmora::test {

class RunningProgram {
public:
    explicit RunningProgram(Bytes image);

    // One work cycle. Throws unless the program comes to its end.
    void Run();

    // A variable that no statement uses is not in the image.
    bool Has(std::string_view name) const { return indexes_.contains(name); }
    VmCell& Cell(std::string_view name) const;
    std::span<VmCell> Elements(std::string_view array) const;

    template <class T>
    T Get(std::string_view name) const {
        return Cell(name).Get<T>();
    }
    template <class T>
    void Set(std::string_view name, T value) {
        Cell(name).Set(value);
    }

    BoundMachine& Machine() const { return *machine_; }

private:
    void ReadGlobalNames();

    Bytes image_;
    BoundMachinePtr machine_;
    CaselessMap<std::size_t> indexes_;
};

}  // namespace velmora::test
