// Records as lines of FIELD=value, the form in which new and copied objects travel inside the workbench, and the
// small field conversions that the grids and the server module share.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ident_map.h"
#include "platform/data/data_set.h"

namespace velmora {

// Read in order, so a later line for the same field wins.
using FieldLines = std::vector<std::string>;

std::int32_t GetFieldAsInteger(const TDataSet& dataSet, std::string_view fieldName, std::int32_t fallback);
double GetFieldAsFloat(const TDataSet& dataSet, std::string_view fieldName, double fallback);
// False when the data set has no such field.
bool ClearFieldByName(TDataSet& dataSet, std::string_view fieldName);

// The value of a name of the map, or of a number that is one of its values. Throws EDataSetError otherwise.
std::int32_t IdentToFieldValue(std::string_view displayName, std::string_view text, std::span<const TIdentMapEntry> map,
                               bool required);
// Refuses a negative integer; other texts are left to the field's own conversion.
void CheckNonNegativeFieldText(const TField& field, std::string_view text);
// Permission n is bit n-1, for n from 1 to 30.
std::int32_t PermissionTextToMask(std::string_view text);

std::string StrToHexText(std::string_view bytes);
std::string HexTextToStr(std::string_view text);
// A multi-line text as one comma-separated line, and back; each line read back ends with a line break.
std::string TextToDelimited(std::string_view text);
std::string DelimitedToText(std::string_view text);

// Numbers are written with "." at round-trip precision and read with either separator.
void DataSetToStrings(const TDataSet& dataSet, FieldLines& lines);
void StringsToDataSet(TDataSet& dataSet, const FieldLines& lines);

// The value of FIELD in the lines, the last one winning; empty when there is none.
std::string FieldLineValue(const FieldLines& lines, std::string_view fieldName);
// Replaces every line of the field by one with the value, or removes them for a null value.
void SetFieldLine(FieldLines& lines, std::string_view fieldName, std::string_view value);
void RemoveFieldLine(FieldLines& lines, std::string_view fieldName);

}  // namespace velmora
