// Every data type that one compilation may meet, found under its own number but described by its root type.
// The entries refer to the model's types, which do not change while a program is compiled.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "desktop/iec/model/types/data_type.h"
#include "platform/base/collation.h"

namespace velmora {

class TProgram;

struct TCompileType {
    const TDataType* root = nullptr;  // for the name, the bounds, the values and the shape
    IecTypeNo typeNo = kNoType;       // the root's
    TTypeClass typeClass = tcNone;
    IecTypeNo elementTypeNo = kNoType;  // of an array: a basic type
};

class TCompileTypes {
public:
    // The program's types hide the libraries', and those the basic ones. Reports every type that will not do.
    bool BuildTypeTable(const TProgram& program);

    // A miss gives null, kNoType, and a text that says so.
    const TCompileType* FindType(IecTypeNo typeNo) const;
    IecTypeNo GetRootTypeNo(IecTypeNo typeNo) const;
    std::string GetCompileTypeName(IecTypeNo typeNo) const;
    const TCompileType* FindTypeByName(std::string_view name) const;
    const TCompileType* FindEnumTypeOfValue(std::string_view name) const;

private:
    void AddType(const TDataType& type, const TProgram& program);

    std::unordered_map<IecTypeNo, TCompileType> byNumber_;
    CaselessMap<IecTypeNo> byName_;
    CaselessMap<IecTypeNo> byEnumValue_;
};

}  // namespace velmora
