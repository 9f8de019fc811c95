// A program as the text that the project database stores (docs/reference/iec-model.md), and back.
// What this version cannot read in a well-formed text is skipped.
#pragma once

#include <string>
#include <string_view>

#include "desktop/iec/model/units/program.h"

namespace velmora {

std::string UnitToText(TCustomUnitContainer& unit);
// Reads into a new program. Broken text throws EParserError before anything is read.
TProgram& ProgramFromText(TProgram& program, std::string_view text);

// Both throw for a language other than Structured Text and FBD.
std::string GetProgramComponentName(IecLangType language);
std::string NewProgramText(IecLangType language, std::string_view name);

// Replaces the identifier after the first whole-word `keyword` outside comments. Gives that line's index, or -1.
int ReplaceUnitNameInSource(TStringList& lines, std::string_view keyword, std::string_view name);

}  // namespace velmora
