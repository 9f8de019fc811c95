// Prints a program's record and state, and what its compiled image holds: header, block map, machine and state
// blocks, code and data segments. An image is checked before each block is read, whatever its header claims.
#pragma once

#include "core/records/program.h"
#include "platform/os/bytes.h"
#include "tools/viewers/frame/selection.h"

namespace velmora {

inline constexpr TableTexts kProgramTexts{
    .missing = "%s SHM hasn't required Programs Area.\n",
    .notFound = "Program \"%s\" not found.\n",
    .found = "Found %d program(s).\n",
    .none = "No programs found.\n",
};

void PrintProgram(int number, const ProgramRecord& program, const Style& style);
void PrintProgramState(const ProgramRuntime& state, const Style& style);

void PrintProgramReportHeading();
void PrintProgramReportLine(int number, const ProgramRecord& program, const ProgramRuntime& state, const Style& style);

void PrintImageInfo(ByteView image, const Style& style);
void PrintImageCode(ByteView image);
void PrintImageData(ByteView image);

}  // namespace velmora
