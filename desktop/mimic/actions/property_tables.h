// The published properties that action item classes share, declared in one place so that every class stores them
// alike. Only the action sources include this.
#pragma once

#include "desktop/mimic/actions/action_item.h"
#include "platform/components/class_builder.h"

namespace velmora {

struct ActionItemProperties {
    using Item = TVelCustomActionItem;

    template <class T>
    static void Destination(ClassBuilder<T>& c) {
        c.Property("DstKind", &Item::DstKind, &Item::SetDstKind).Default(TSchemeDataSourceKind::skPoint);
        c.Property("DstPointId", &Item::DstPointId, &Item::SetDstPointId).Default(0);
        c.Property("DstVarName", &Item::DstVarName, &Item::SetDstVarName);
    }

    template <class T>
    static void Edit(ClassBuilder<T>& c) {
        c.Property("SrcEdit", &Item::SrcEdit, &Item::SetSrcEdit);
    }

    template <class T>
    static void Point(ClassBuilder<T>& c, TSchemeDataSourceKind kind, std::int32_t field) {
        c.Property("SrcKind", &Item::SrcKind, &Item::SetSrcKind).Default(kind);
        c.Property("SrcPointField", &Item::SrcPointField, &Item::SetSrcPointField).Default(field);
        c.Property("SrcPointId", &Item::SrcPointId, &Item::SetSrcPointId).Default(0);
    }

    template <class T>
    static void Value(ClassBuilder<T>& c) {
        c.Property("SrcValueTypeNo", &Item::StoredSrcValueType, &Item::SetStoredSrcValueType).Default(3);
        c.Property("SrcValue", &Item::StoredSrcValue, &Item::SetStoredSrcValue);
    }

    template <class T>
    static void VarName(ClassBuilder<T>& c) {
        c.Property("SrcVarName", &Item::SrcVarName, &Item::SetSrcVarName);
    }

    template <class T>
    static void StopOnError(ClassBuilder<T>& c) {
        c.Property("StopOnError", &Item::StopOnError, &Item::SetStopOnError).Default(false);
    }

    static void ResetStatus(Item& item) {
        item.srcKind_ = TSchemeDataSourceKind::skPoint;
        item.SetSrcEdit(nullptr);
        item.srcPointId_ = 0;
        item.srcPointField_ = kFieldStatus;
        item.srcValueTypeNo_ = TBasicType::Dint;
        item.srcValue_ = {};
        item.srcVarName_.clear();
        item.dstKind_ = TSchemeDataSourceKind::skPoint;
        item.dstPointId_ = 0;
        item.dstPointField_ = kFieldStatus;
        item.dstVarName_.clear();
    }

    static void ResetScheme(Item& item, std::int32_t schemeId) {
        item.srcValueTypeNo_ = TBasicType::Dint;
        item.srcValue_ = TBasicValue::FromInt32(schemeId);
    }
};

template <class T>
void DescribeDestination(ClassBuilder<T>& c) {
    ActionItemProperties::Destination(c);
}

template <class T>
void DescribeValueSource(ClassBuilder<T>& c, TSchemeDataSourceKind kind, std::int32_t field) {
    ActionItemProperties::Edit(c);
    ActionItemProperties::Point(c, kind, field);
    ActionItemProperties::Value(c);
    ActionItemProperties::VarName(c);
}

// SrcStatus and SrcVarName follow, declared by the class.
template <class T>
void DescribeStatusSource(ClassBuilder<T>& c, TSchemeDataSourceKind kind, bool withEdit) {
    if (withEdit) ActionItemProperties::Edit(c);
    ActionItemProperties::Point(c, kind, kFieldStatus);
}

template <class T>
void DescribeStopOnError(ClassBuilder<T>& c) {
    ActionItemProperties::StopOnError(c);
}

inline void ResetStatusProperties(TVelCustomActionItem& item) {
    ActionItemProperties::ResetStatus(item);
}

inline void ResetSchemeProperties(TVelCustomActionItem& item, std::int32_t schemeId) {
    ActionItemProperties::ResetScheme(item, schemeId);
}

}  // namespace velmora
