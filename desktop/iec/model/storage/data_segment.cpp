#include "desktop/iec/model/storage/data_segment.h"

#include <algorithm>

#include "desktop/iec/model/language/identifiers.h"
#include "desktop/iec/model/values/operations.h"
#include "platform/base/format.h"
#include "platform/base/sequence.h"

namespace velmora {
namespace {

int autoVarCounter = 0;
int loopVarCounter = 0;

TVarRange FindVars(const TDataSegment& segment, TVarClass varClass) {
    const auto matches = [varClass](const TDataSegmentVar& variable) { return variable.varClass == varClass; };
    return {IndexWhere(segment, matches), static_cast<int>(std::ranges::count_if(segment, matches))};
}

}  // namespace

TDataSegment::TDataSegment(int count, std::string_view name) {
    SetName(name);
    Resize(count);
}

void TDataSegment::SetName(std::string_view name) {
    name_ = name.substr(0, kMaxMemberNameLength);
}

TDataSegmentVar& TDataSegment::operator[](int index) {
    CheckModelIndex(index, Count());
    return vars_[index];
}

const TDataSegmentVar& TDataSegment::operator[](int index) const {
    CheckModelIndex(index, Count());
    return vars_[index];
}

int TDataSegment::Add(TDataSegmentVar variable) {
    vars_.push_back(std::move(variable));
    return Count() - 1;
}

void TDataSegment::Replace(int index, TDataSegmentVar variable) {
    (*this)[index] = std::move(variable);
    if (index < indexedCount_) ForgetIndex();
}

void TDataSegment::Delete(int index) {
    CheckModelIndex(index, Count());
    vars_.erase(vars_.begin() + index);
    if (index < indexedCount_) ForgetIndex();
}

void TDataSegment::Resize(int count) {
    if (count < 0) throw Exception{Format("Для сегмента данных указано недопустимое число переменных (%d)"_cp, count)};
    vars_.resize(count);
    if (count < indexedCount_) ForgetIndex();
}

int TDataSegment::IndexOf(std::string_view name) const {
    // The index stops at a record without a name, which may still get one.
    for (; indexedCount_ < Count() && !vars_[indexedCount_].name.empty(); ++indexedCount_) {
        index_.emplace(vars_[indexedCount_].name, indexedCount_);
    }
    if (const auto found = index_.find(name); found != index_.end()) return found->second;
    for (int index = indexedCount_; index < Count(); ++index) {
        if (EqualsNoCase(vars_[index].name, name)) return index;
    }
    return -1;
}

void TDataSegment::ForgetIndex() {
    index_.clear();
    indexedCount_ = 0;
}

TDataSegmentVar InitDataSegmentVar(TVarClass varClass, std::string_view name, IecTypeNo typeNo, TTypeClass typeClass) {
    return {.typeNo = typeNo,
            .typeClass = typeClass,
            .name = std::string{name.substr(0, kMaxMemberNameLength)},
            .varClass = varClass};
}

void GrowDataSegment(TDataSegment& segment, int count) {
    segment.Resize(segment.Count() + std::max(count, 0));
}

int AddTypedVar(TDataSegment& segment, std::string_view name, IecTypeNo typeNo) {
    return segment.Add(InitDataSegmentVar(vcLocal, name, typeNo, tcBasic));
}

int AddBoolVar(TDataSegment& segment, std::string_view name, bool value) {
    const int index = AddTypedVar(segment, name, kBoolType);
    segment[index].value = MakeBoolValue(value);
    return index;
}

int AddAutoVar(TDataSegment& segment, TVarClass varClass) {
    return segment.Add(InitDataSegmentVar(varClass, MakeAutoVarDefaultName(), kNoType, tcNone));
}

TVarRange FindInputVars(const TDataSegment& segment) {
    return FindVars(segment, vcIn);
}

TVarRange FindOutputVars(const TDataSegment& segment) {
    return FindVars(segment, vcOut);
}

IecTypeNo GetDataSegmentVarType(int index, const TDataSegment& segment, bool resolve) {
    if (index < 0 || index >= segment.Count()) return kNoType;
    const TDataSegmentVar& variable = segment[index];
    return resolve ? ResolveOperandType(variable.typeClass, variable.typeNo) : variable.typeNo;
}

void ResetAutoVarCounter() {
    autoVarCounter = 0;
}

int NextAutoVarNo() {
    return ++autoVarCounter;
}

void ResetLoopVarCounter() {
    loopVarCounter = 0;
}

int NextLoopVarNo() {
    return ++loopVarCounter;
}

std::string MakeAutoVarName(std::string_view prefix) {
    return Format("%s%d", prefix, NextAutoVarNo());
}

std::string MakeAutoVarDefaultName() {
    return MakeAutoVarName("%A_");
}

}  // namespace velmora
