// Writes a generated program as Structured Text, with no more parentheses than the dialect's precedence needs,
// and declares it to the compiler.
#pragma once

#include "desktop/iec/compiler/tests/random_programs/program.h"

namespace velmora::test {
class ProgramBuilder;
}

namespace velmora::test::random_programs {

std::string LiteralText(Type type, double value);

// The main unit's variables write to points if they can, so that no store to them is dead.
void Declare(const Program& program, ProgramBuilder& builder);

// For the reader of a failure.
std::string Listing(const Program& program);

}  // namespace velmora::test::random_programs
