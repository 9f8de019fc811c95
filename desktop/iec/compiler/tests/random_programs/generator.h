// Makes a program of functions, blocks and a main unit from a seed; the same seed gives the same program.
// It compiles without an error, and all its loops end after a few passes.
#pragma once

#include "desktop/iec/compiler/tests/random_programs/program.h"

namespace velmora::test::random_programs {

Program GenerateProgram(unsigned seed);

}  // namespace velmora::test::random_programs
