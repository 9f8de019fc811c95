// The flat records through which the condition dialogs and the element-value action dialog exchange an item's
// settings with the item, and the checks their OK runs, free of widgets. A check that finds something wrong names
// the field at fault and ends; one that finds something missing adds a line beginning "- " and goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/workbench/mimic_designer/dialogs/condition_checks.h"

namespace velmora {

// A state condition: enabled, pressed, checked, play and execution conditions.
struct TGetStateParams {
    bool hasOption = true;  // the condition offers DisableOwnerOnConfigError
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skPoint;
    std::int32_t srcPointId = 0;
    std::int32_t srcPointField = kFieldValue;
    std::string srcVarName;
    bool useIntMask = false;
    std::uint32_t intMask = 0xFFFFFFFF;
    TValueCompareType valueCompareType = TValueCompareType::vctAny;
    TStatusCompareType statusCompareType = TStatusCompareType::sctAny;
    TBasicType valueTypeNo = TBasicType::Lreal;
    TBasicValue value1;
    TBasicValue value2;
    std::uint32_t statuses = 0;
    bool disableOwnerOnConfigError = false;
};

// The source of an element's minimum or maximum.
struct TGetMinMaxParams {
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skConst;
    std::int32_t srcPointId = 0;
    std::int32_t srcPointField = kFieldValue;
    std::string srcVarName;
    TBasicValue value;
    TBasicType valueTypeNo = TBasicType::Lreal;    // the element's value type, also the constant's
    std::uint16_t acceptedTypes = kAllValueTypes;  // bit n: basic type code n
    bool disableOwnerOnConfigError = false;
};

// The source of an element's value, position or animation value.
struct TGetPositionParams {
    bool hasOption = true;
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skPoint;
    std::int32_t srcPointId = 0;
    std::int32_t srcPointField = kFieldValue;
    std::string srcVarName;
    bool useIntMask = false;
    std::uint32_t intMask = 0xFFFFFFFF;
    bool disableOwnerOnConfigError = false;
};

TGetStateParams GetStateParams(const TVelCustomGetStateExecItem& item);
// Through the item's setters in one update: the kind, field, point, variable, mask use, mask, both comparisons and
// the type; then both values, the status bits and the option as they stand.
void SetStateParams(TVelCustomGetStateExecItem& item, const TGetStateParams& params);
TGetMinMaxParams GetMinMaxParams(const TGetMinMaxExecItem& item);
void SetMinMaxParams(TGetMinMaxExecItem& item, const TGetMinMaxParams& params);
TGetPositionParams GetPositionParams(const TVelCustomGetStateExecItem& item);
void SetPositionParams(TVelCustomGetStateExecItem& item, const TGetPositionParams& params);

// What the state condition dialog holds when OK is pressed.
struct TStateConditionInput {
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skPoint;
    std::string srcPoint;
    std::int32_t srcField = 0;  // the hidden list's choice, 0 for none
    std::string srcVar;
    bool useIntMask = false;
    std::string maskText;
    TValueCompareType compare = TValueCompareType::vctAny;
    TStatusCompareType statusCompare = TStatusCompareType::sctAny;
    TBasicType dataType = TBasicType::Lreal;
    std::string value1;
    std::string value2;
    std::uint32_t statuses = 0;
    bool disableOwner = false;
};

bool CheckStateCondition(TConditionChecker& checker, const TStateConditionInput& input);
// Fields of parts that are switched off keep what the caller put in.
void StoreStateCondition(const TConditionChecker& checker, const TStateConditionInput& input, TGetStateParams& params);

struct TMinMaxInput {
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skConst;
    std::string srcPoint;
    std::int32_t srcField = 0;
    std::string srcVar;
    std::string constText;
    bool disableOwner = false;
};

bool CheckMinMaxSource(TConditionChecker& checker, const TMinMaxInput& input, TBasicType elementType);
void StoreMinMaxSource(const TConditionChecker& checker, const TMinMaxInput& input, TGetMinMaxParams& params);

// What the value source reads, and whether it is checked against the element's type.
enum class TValueSourceVariant { AnimationValue, Position, ViewValue };

struct TPositionInput {
    TValueSourceVariant variant = TValueSourceVariant::Position;
    TSchemeDataSourceKind srcKind = TSchemeDataSourceKind::skPoint;
    std::string srcPoint;
    std::int32_t srcField = 0;
    std::string srcVar;
    bool useIntMask = false;
    std::string maskText;
    bool disableOwner = false;
};

// `elementType` is the owner's value type when it tells one.
bool CheckValueSource(TConditionChecker& checker, const TPositionInput& input, std::optional<TBasicType> elementType);
void StoreValueSource(const TConditionChecker& checker, const TPositionInput& input, TGetPositionParams& params);

struct TElementValueInput {
    TSchemeDataDestKind dstKind = TSchemeDataSourceKind::skPoint;
    std::string dstPoint;
    std::string dstVar;
    TSetValueType setValueType = TSetValueType::vtLevel;
    bool disableOwner = false;
    bool stopOnError = false;
};

bool CheckElementValueDest(TConditionChecker& checker, const TElementValueInput& input, TBasicType elementType);
void StoreElementValueDest(const TConditionChecker& checker, const TElementValueInput& input,
                           TElementValueParamsRec& params);

}  // namespace velmora
