#include "desktop/iec/compiler/core/compile_types.h"

#include "desktop/iec/model/language/messages.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"

namespace velmora {

bool TCompileTypes::BuildTypeTable(const TProgram& program) {
    bool ok = true;
    for (const TTypeList* const list : {&program.Types(), &GetLibraries().Types(), &GetTypeList()}) {
        for (const TDataType* const type : list->Items()) {
            try {
                AddType(*type, program);
            } catch (const Exception& error) {
                FailWithError(error.Message(), ok);
            }
        }
    }
    return ok;
}

// Of two types with one number, name or value, the first stays.
void TCompileTypes::AddType(const TDataType& type, const TProgram& program) {
    const TDataType& root = GetRootType(type);
    if (root.HasParentType()) {
        throw Exception{Format("Не удается получить родительский тип для типа данных %s"_cp, type.TypeName())};
    }
    TCompileType entry{.root = &root, .typeNo = root.TypeNo(), .typeClass = root.TypeClass()};
    if (const TArrayDataTypeContainer* const array = root.AsArray()) {
        const TDataType* const element = FindTypeByNo(array->GetElementTypeNo(), &program);
        if (element == nullptr) {
            throw Exception{Format("Тип данных %s использует неизвестный тип данных"_cp, root.TypeName())};
        }
        entry.elementTypeNo = GetBasicTypeNo(*element);
    }
    if (!byNumber_.emplace(type.TypeNo(), entry).second) return;

    byName_.emplace(type.TypeName(), type.TypeNo());
    if (const TEnumDataTypeContainer* const enumeration = root.AsEnum()) {
        for (const std::string& value : enumeration->GetValueNames()) byEnumValue_.emplace(value, type.TypeNo());
    }
}

const TCompileType* TCompileTypes::FindType(IecTypeNo typeNo) const {
    const auto found = byNumber_.find(typeNo);
    return found == byNumber_.end() ? nullptr : &found->second;
}

IecTypeNo TCompileTypes::GetRootTypeNo(IecTypeNo typeNo) const {
    const TCompileType* const type = FindType(typeNo);
    return type == nullptr ? kNoType : type->typeNo;
}

std::string TCompileTypes::GetCompileTypeName(IecTypeNo typeNo) const {
    const TCompileType* const type = FindType(typeNo);
    return type == nullptr ? std::string{"(неизвестно)"_cp} : type->root->TypeName();
}

const TCompileType* TCompileTypes::FindTypeByName(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : FindType(found->second);
}

const TCompileType* TCompileTypes::FindEnumTypeOfValue(std::string_view name) const {
    const auto found = byEnumValue_.find(name);
    return found == byEnumValue_.end() ? nullptr : FindType(found->second);
}

}  // namespace velmora
