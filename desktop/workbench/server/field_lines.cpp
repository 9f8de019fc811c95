#include "desktop/workbench/server/field_lines.h"

#include <charconv>

#include "desktop/workbench/server/workbench_routines.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/string_list.h"
#include "platform/base/strings.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

constexpr int kFirstPermission = 1;
constexpr int kLastPermission = 30;
constexpr TDelimiters kStrictCommas{.delimiter = ',', .quote = '"', .strict = true};

bool IsTextField(const TField& field) {
    return field.DataType() == FieldType::String || field.DataType() == FieldType::Memo;
}

// The shortest text that reads back as the same double.
std::string RoundTripText(double value) {
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return {text, end};
}

std::string LineName(std::string_view line) {
    return std::string{line.substr(0, line.find('='))};
}

}  // namespace

std::int32_t GetFieldAsInteger(const TDataSet& dataSet, std::string_view fieldName, std::int32_t fallback) {
    const TField* field = dataSet.FindField(fieldName);
    return field ? field->AsInteger() : fallback;
}

double GetFieldAsFloat(const TDataSet& dataSet, std::string_view fieldName, double fallback) {
    const TField* field = dataSet.FindField(fieldName);
    return field ? field->AsFloat() : fallback;
}

bool ClearFieldByName(TDataSet& dataSet, std::string_view fieldName) {
    TField* field = dataSet.FindField(fieldName);
    if (field) field->Clear();
    return field != nullptr;
}

std::int32_t IdentToFieldValue(std::string_view displayName, std::string_view text, std::span<const TIdentMapEntry> map,
                               bool required) {
    if (required && text.empty()) throw EDataSetError{Format("Поле \"%s\" должно иметь значение"_cp, displayName)};
    if (const auto value = IdentToIntEx(text, map)) return *value;
    throw EDataSetError{Format("\"%s\" - недопустимое значение для поля \"%s\""_cp, text, displayName)};
}

void CheckNonNegativeFieldText(const TField& field, std::string_view text) {
    const auto number = TryStrToInt(text);
    if (!number || *number >= 0) return;
    throw EDataSetError{Format("%g - недопустимое значение для поля \"%s\". Значение не может быть меньше %g"_cp,
                               static_cast<double>(*number),
                               field.DisplayLabel.empty() ? field.FieldName() : field.DisplayLabel, 0.0)};
}

std::int32_t PermissionTextToMask(std::string_view text) {
    std::string item;
    const std::int32_t mask = ParseNumberRanges(text, kFirstPermission, kLastPermission, kFirstPermission, item);
    if (mask == kBadNumber) {
        throw EDataSetError{
            Format("\"%s\" - недопустимый номер разрешения. Допустимы номера от 1 до 30 включительно"_cp, item)};
    }
    if (mask == kBadNumberRange) {
        throw EDataSetError{Format("\"%s\" - недопустимый диапазон номеров разрешений"_cp, item)};
    }
    return mask;
}

std::string StrToHexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

std::string HexTextToStr(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 0;
    };
    std::string bytes(text.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(digit(text[2 * i]) * 16 + digit(text[2 * i + 1]));
    }
    return bytes;
}

std::string TextToDelimited(std::string_view text) {
    if (text.empty()) return {};
    TStringList lines;
    lines.SetText(text);
    if (lines.Count() == 1 && lines[0].empty()) return "\"\"";
    return lines.DelimitedText(kStrictCommas);
}

std::string DelimitedToText(std::string_view text) {
    TStringList lines;
    lines.SetDelimitedText(text, kStrictCommas);
    return lines.Text();
}

void DataSetToStrings(const TDataSet& dataSet, FieldLines& lines) {
    for (const TField* field : dataSet.Fields()) {
        std::string value;
        if (IsTextField(*field)) {
            value = TextToDelimited(field->AsString());
        } else if (field->DataType() == FieldType::Blob) {
            value = StrToHexText(field->AsString());
        } else if (field->DataType() == FieldType::Float && !field->IsNull()) {
            value = RoundTripText(field->AsFloat());
        } else {
            value = field->IsNull() ? std::string{} : field->Value().AsString();
        }
        lines.push_back(field->FieldName() + '=' + value);
    }
}

void StringsToDataSet(TDataSet& dataSet, const FieldLines& lines) {
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        TField* field = dataSet.FindField(std::string_view{line}.substr(0, equals));
        if (!field) continue;
        const std::string_view value = std::string_view{line}.substr(equals + 1);
        switch (field->DataType()) {
            case FieldType::String: field->SetValue(std::string{TrimRight(DelimitedToText(value))}); break;
            case FieldType::Memo: field->SetValue(DelimitedToText(value)); break;
            case FieldType::Blob: field->SetValue(HexTextToStr(value)); break;
            case FieldType::Float:
                if (const auto number = TryStrToFloat(ReplaceChar(value, ',', '.'), InvariantFormatSettings())) {
                    field->SetValue(*number);
                } else {
                    field->SetText(std::string{value});
                }
                break;
            default: field->SetText(std::string{value});
        }
    }
}

std::string FieldLineValue(const FieldLines& lines, std::string_view fieldName) {
    std::string value;
    for (const std::string& line : lines) {
        if (EqualsNoCase(LineName(line), fieldName)) value = line.substr(line.find('=') + 1);
    }
    return value;
}

void SetFieldLine(FieldLines& lines, std::string_view fieldName, std::string_view value) {
    RemoveFieldLine(lines, fieldName);
    lines.push_back(std::string{fieldName} + '=' + std::string{value});
}

void RemoveFieldLine(FieldLines& lines, std::string_view fieldName) {
    std::erase_if(lines, [&](const std::string& line) { return EqualsNoCase(LineName(line), fieldName); });
}

}  // namespace velmora
