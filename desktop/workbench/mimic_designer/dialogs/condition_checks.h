// The checks behind the send and condition dialogs, free of widgets: look-ups of points, variables and input fields
// of the edited element's scheme, and the check of a send-value or send-status action. An error names the field at
// fault and ends the check; findings that only leave the action inoperative are gathered as lines beginning "- ".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/mimic/actions/exec_items.h"

namespace velmora {

class TComponent;
class TDesignScheme;
class TSchemeVar;

// The fields of a dialog an error can point at.
enum class TCheckField {
    None,
    SrcGroup,
    SrcPoint,
    SrcPointField,
    SrcVar,
    SrcDataType,
    SrcValue,
    SrcEdit,
    SrcValue2,
    IntMask,
    DstPoint,
    DstVar,
};

class TConditionChecker {
public:
    explicit TConditionChecker(TDesignScheme* scheme = nullptr) : scheme_{scheme} {}

    TDesignScheme* Scheme() const { return scheme_; }
    void SetScheme(TDesignScheme* scheme) { scheme_ = scheme; }

    // Clears the error and the findings before a check.
    void Reset();
    // Always false, for `return SetError(...)`. When the field is disabled, `fallback` takes the focus.
    bool SetError(std::string text, TCheckField field, TCheckField fallback = TCheckField::None);
    void AddWarning(std::string line) { warnings_.push_back(std::move(line)); }
    const std::string& ErrorText() const { return errorText_; }
    TCheckField ErrorField() const { return errorField_; }
    TCheckField ErrorFallback() const { return errorFallback_; }
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // By name, then by the point's number. False for an empty text or without a scheme.
    bool FindPointId(std::string_view name, std::int32_t& pointId) const;
    bool GetPointDataType(std::int32_t pointId, std::int32_t& dataType) const;
    std::string PointIdToText(std::int32_t pointId) const;
    TSchemeVar* FindVar(std::string_view name) const;
    TComponent* FindEdit(std::string_view name) const;
    // The names of the scheme's input, then local variables.
    std::vector<std::string> VarNames(bool leaveOutConstants) const;
    // The names of the scheme's input fields, depth first.
    std::vector<std::string> EditNames() const;

    // An empty name is accepted as no point (0), no variable or no input field (null).
    bool CheckPointName(std::string_view name, bool source, TCheckField field, std::int32_t& pointId);
    bool CheckVarName(std::string_view name, bool source, TCheckField field, TSchemeVar*& var);
    bool CheckEditName(std::string_view name, bool source, TCheckField field, TComponent*& edit);
    bool CheckIntEdit(std::string_view text, TCheckField field, std::int32_t& value);
    bool CheckPointFieldType(std::int32_t pointId, std::int32_t field, bool source, TCheckField control,
                             std::int32_t& type);
    bool CheckVarType(const TSchemeVar& var, std::int32_t field, bool source, TCheckField control, std::int32_t& type);

private:
    TDesignScheme* scheme_;
    std::string errorText_;
    TCheckField errorField_ = TCheckField::None;
    TCheckField errorFallback_ = TCheckField::None;
    std::vector<std::string> warnings_;
};

// Decimal, or hexadecimal after "$" or "0x"; the text is trimmed first.
bool TextToInt32(std::string_view text, std::int32_t& value);

// Entry i is the i-th set bit of the mask, lowest first; the count of bits.
int MaskToBitList(std::uint32_t mask, std::array<std::uint32_t, 32>& bits);
// "%s - %s": the bit's short name and its description.
std::string StatusBitItemText(std::uint32_t bit);

// What a send dialog holds when OK is pressed.
struct TSendActionInput {
    bool sendValue = true;
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skConst;
    std::string srcPoint;
    std::int32_t srcField = 0;  // 0: none chosen
    std::string srcVar;
    TBasicType constType = TBasicType::None;  // the chosen type; None keeps the loaded one
    std::string constText;
    std::string srcEdit;
    std::uint32_t statusMask = 0;
    TSchemeDataDestKind dstKind = TSchemeDataSourceKind::skPoint;
    std::string dstPoint;
    std::string dstVar;
};

// The check that OK runs. `srcType` enters as the loaded constant type and leaves as the source's type.
bool CheckSendAction(TConditionChecker& checker, const TSendActionInput& input, std::int32_t& srcType,
                     std::int32_t& dstType);
// Writes what the dialog holds into the record after a successful check; fields of kinds not chosen keep theirs.
void StoreSendAction(const TConditionChecker& checker, const TSendActionInput& input, TSendActionParamsRec& params);
// The warning question, or empty when there is nothing to ask.
std::string WarningQuestion(std::string_view prefix, std::string_view name, const std::vector<std::string>& warnings);
// Record strings keep at most 255 characters.
std::string CutRecordText(std::string_view text);

}  // namespace velmora
