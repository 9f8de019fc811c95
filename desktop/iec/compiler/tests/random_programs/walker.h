// Runs a generated program straight from its tree: the language's meaning, written down a second time.
// It uses nothing of the compiler or of the virtual machine.
#pragma once

#include <map>

#include "desktop/iec/compiler/tests/random_programs/program.h"

namespace velmora::test::random_programs {

// The variables of the program, of one call of a function, or of one instance of a block.
struct Frame {
    explicit Frame(const Unit& unit);

    std::map<const Variable*, std::vector<double>> values;
    std::map<std::string, Frame> instances;
};

// One work cycle; `globals` is the frame of the main unit.
void RunCycle(const Program& program, Frame& globals);

}  // namespace velmora::test::random_programs
