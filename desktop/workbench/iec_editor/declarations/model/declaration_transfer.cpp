#include "desktop/workbench/iec_editor/declarations/model/declaration_transfer.h"

#include <algorithm>

#include "desktop/designer/transfer/transfer_format.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "platform/base/collation.h"
#include "platform/base/exception.h"
#include "platform/base/format.h"
#include "platform/base/guid.h"
#include "platform/components/component_text.h"

namespace velmora {
namespace {

// The exchange description first, then the objects, under the origin's project and server.
std::string WriteTransfer(std::string_view format, std::span<TComponent* const> objects,
                          const TTransferOrigin& origin) {
    const Owned<TIecExchangeInfo> info = NewOwned<TIecExchangeInfo>();
    TComponentList exported{info.Get()};
    AddExportObjects(exported, objects, *info);
    const std::string header =
        MakeTransferHeader(origin.projectGuid, origin.serverName, format, static_cast<int>(exported.size()));
    return ComponentsToText(exported, header);
}

template <class Item>
std::string DeclarationsText(std::string_view format, std::span<Item* const> items, const TTransferOrigin& origin,
                             bool skipUnknown) {
    std::vector<TComponent*> blocks;
    TDataTypes types;
    std::vector<TComponent*> chosen;
    for (Item* const item : items) {
        TDataType* const type = item->FindType();
        if (type == nullptr) {
            if (skipUnknown) continue;
            throw Exception{Format("Неизвестный тип данных (%d)"_cp, item->TypeNo())};
        }
        if (TBlock* const block = FindBlockUnitOfType(*type)) {
            if (std::ranges::find(blocks, block) == blocks.end()) blocks.push_back(block);
        } else {
            AddTypeWithDeps(types, *type);
        }
        chosen.push_back(item);
    }
    SortTypesByDependency(types);
    std::vector<TComponent*> objects{blocks};
    objects.insert(objects.end(), types.begin(), types.end());
    objects.insert(objects.end(), chosen.begin(), chosen.end());
    return WriteTransfer(format, objects, origin);
}

// Of the four ways in which a pasted type can stand for a type that the program has.
bool Equivalent(const TDataType& existing, const TDataType& pasted) {
    const std::vector<IecTypeNo>& chain = pasted.ancestorNumbers;
    switch (CompareTypeDerivation(existing, pasted)) {
        case 0: return existing.TypeNo() == pasted.TypeNo();
        case 1: return existing.DerivesFromNo(pasted.TypeNo());
        case 2: return std::ranges::find(chain, existing.TypeNo()) != chain.end();
        default: return !chain.empty() && GetBasicTypeNo(existing) == chain.back();
    }
}

// Walks the objects of one transfer in their order. Every object is first renumbered, once, with the numbers that
// the program gave the types and blocks before it.
class TransferPaste {
public:
    TransferPaste(TProgram& program, bool sameProject, TPasteOutcome& outcome)
        : program_{program}, sameProject_{sameProject}, outcome_{outcome} {}

    bool Read(std::string_view text) {
        std::string projectGuid;
        if (!ReadTransferText(text, objects_, projectGuid) || objects_.empty()) return false;
        info_ = dynamic_cast<const TIecExchangeInfo*>(objects_.front().Get());
        if (info_ == nullptr) return false;
        textGuid_ = projectGuid;
        std::vector<TComponent*> all;
        for (const Owned<TComponent>& object : objects_) all.push_back(object.Get());
        for (int index = 1; index < std::ssize(all); ++index) {
            if (dynamic_cast<TDataType*>(all[index]) != nullptr) CollectTypeAncestors(all, index);
        }
        return true;
    }

    const std::string& TextGuid() const { return textGuid_; }
    void SetSameProject(bool same) { sameProject_ = same; }
    int Count() const { return static_cast<int>(objects_.size()); }
    TIecExchangeObjectType KindOf(int index) const { return info_->GetObjectType(index); }
    TComponent& Object(int index) const { return *objects_[index]; }

    // Gives the object up to the program.
    void Keep(int index) { objects_[index].Detach(); }

    void Renumber(int index) { ReplaceTypeNos(Object(index), numbers_); }

    void Type(int index) {
        auto& type = static_cast<TDataType&>(Object(index));
        const IecTypeNo oldNo = type.TypeNo();
        if (!MustInsert(type)) return;
        // An array's values are sized again before the type joins the program, so a shape that cannot be held
        // leaves this type out like any other failure instead of ending the paste.
        try {
            if (TArrayDataTypeContainer* const array = type.AsArray()) array->RefreshElementType();
            AddTypeWithNewNo(type, MakeUniqueTypeName(type.TypeName(), &program_), program_.Types(),
                             kFirstProgramTypeNo);
        } catch (const std::exception& error) {
            outcome_.failures.push_back(Format("%s: %s", type.TypeName(), error.what()));
            return;
        }
        Keep(index);
        type.ancestorNumbers.clear();
        numbers_[oldNo] = type.TypeNo();
        outcome_.types.push_back(&type);
    }

    void Block(int index) {
        auto* const block = dynamic_cast<TBlock*>(&Object(index));
        TCustomUnitTemplate* const face = block != nullptr ? block->Template() : nullptr;
        if (face == nullptr) throw Exception{"Вставляемая переменная ссылается на неизвестный тип блока"_cp};
        switch (face->UnitKind()) {
            case ukStd:
            case ukVelLib:
                if (IsStdBlockId(face->UnitId()) || IsHostLibBlockId(face->UnitId())) return;
                break;
            case ukLib: return;
            case ukUser: {
                if (sameProject_ && program_.HasBlockMark(block->GetUnitMark())) return;
                const IecTypeNo oldId = static_cast<IecTypeNo>(face->UnitId());
                face->SetUnitId(program_.Types().GetFreeTypeNo(kFirstUserUnitId));
                block->SetProgramName(MakeUniqueUnitName(block->GetProgramName(), &program_));
                block->SetUnitMark(CreateGUIDText());
                Keep(index);
                program_.AddBlock(*block);
                numbers_[oldId] = static_cast<IecTypeNo>(face->UnitId());
                outcome_.blocks.push_back(block);
                return;
            }
            default: break;  // no external library is ever loaded here
        }
        throw Exception{"Вставляемая переменная ссылается на неизвестный тип блока"_cp};
    }

private:
    bool MustInsert(const TDataType& type) const {
        if (GetTypeList().FindByMark(type.ObjectMark()) != nullptr) return false;
        if (type.Import_RequareInsert || !sameProject_) return true;
        const TDataType* const existing = FindTypeByMark(type.ObjectMark(), &program_);
        return existing == nullptr || existing->TypeClass() != type.TypeClass() || !Equivalent(*existing, type);
    }

    TProgram& program_;
    bool sameProject_;
    TPasteOutcome& outcome_;
    std::vector<Owned<TComponent>> objects_;
    const TIecExchangeInfo* info_ = nullptr;
    std::string textGuid_;
    TTypeNoMap numbers_;
};

bool SameProject(std::string_view textGuid, std::string_view projectGuid) {
    return EqualsNoCase(textGuid, projectGuid);
}

void PasteVariable(const TCustomVar& pasted, TProgram& program, const TDeclarationTarget& target,
                   TPasteOutcome& outcome) {
    if (FindTypeByNo(pasted.TypeNo(), &program) == nullptr) {
        throw Exception{Format("Для вставляемой переменной не удается найти тип данных \"%s\"."_cp, pasted.TypeNo())};
    }
    Owned<TCustomVar> variable = NewVar(target.varClass);
    variable->Assign(pasted);
    variable->SetVarName(MakeUniqueVarName(pasted.VarName(), target.varClass, *target.scope));
    variable->SetObjectMark(CreateGUIDText());
    TCustomVar& added = *variable;
    target.variables->AddVarObject(*variable.Detach());
    outcome.items.push_back(&added);
}

void PasteConstant(const TCustomConst& pasted, TProgram& program, const TDeclarationTarget& target,
                   TPasteOutcome& outcome) {
    if (FindTypeByNo(pasted.TypeNo(), &program) == nullptr) {
        throw Exception{Format("Для вставляемой константы не удается найти тип данных \"%s\"."_cp, pasted.TypeNo())};
    }
    Owned<TCustomConst> constant = NewConst(target.constClass);
    constant->Assign(pasted);
    constant->SetConstName(MakeUniqueConstName(pasted.ConstName(), *target.scope));
    constant->SetObjectMark(CreateGUIDText());
    TCustomConst& added = *constant;
    target.constants->AddConst(*constant.Detach());
    outcome.items.push_back(&added);
}

}  // namespace

std::string TypesTransferText(std::span<TDataType* const> chosen, const TTransferOrigin& origin) {
    const TDataTypes marked(chosen.begin(), chosen.end());
    SetTypesRequireInsert(marked, true);
    try {
        TDataTypes types;
        for (TDataType* const type : chosen) AddTypeWithDeps(types, *type);
        SortTypesByDependency(types);
        const std::vector<TComponent*> objects(types.begin(), types.end());
        std::string text = WriteTransfer(transfer_format::kIecType, objects, origin);
        SetTypesRequireInsert(marked, false);
        return text;
    } catch (...) {
        SetTypesRequireInsert(marked, false);
        throw;
    }
}

std::string VariablesTransferText(std::span<TCustomVar* const> variables, const TTransferOrigin& origin,
                                  bool skipUnknown) {
    return DeclarationsText(transfer_format::kIecVar, variables, origin, skipUnknown);
}

std::string ConstantsTransferText(std::span<TCustomConst* const> constants, const TTransferOrigin& origin,
                                  bool skipUnknown) {
    return DeclarationsText(transfer_format::kIecConst, constants, origin, skipUnknown);
}

TPasteOutcome ImportTypes(std::string_view text, TProgram& program, std::string_view projectGuid) {
    TPasteOutcome outcome;
    TransferPaste paste{program, false, outcome};
    if (!paste.Read(text)) return outcome;
    paste.SetSameProject(SameProject(paste.TextGuid(), projectGuid));
    for (int index = 1; index < paste.Count(); ++index) {
        if (paste.KindOf(index) != TIecExchangeObjectType::eoType) continue;
        paste.Renumber(index);
        paste.Type(index);
    }
    return outcome;
}

void PasteDeclarations(std::string_view text, TProgram& program, std::string_view projectGuid,
                       const TDeclarationTarget& target, TPasteOutcome& outcome) {
    const bool constants = target.constants != nullptr;
    int capacity = target.capacity;
    if (!constants && capacity <= 0) return;
    TransferPaste paste{program, false, outcome};
    if (!paste.Read(text)) return;
    paste.SetSameProject(SameProject(paste.TextGuid(), projectGuid));
    for (int index = 1; index < paste.Count(); ++index) {
        paste.Renumber(index);
        switch (paste.KindOf(index)) {
            case TIecExchangeObjectType::eoType: paste.Type(index); break;
            case TIecExchangeObjectType::eoBlock:
                if (constants) {
                    throw Exception{
                        Format("Неизвестный класс объекта для вставки: %s"_cp, paste.Object(index).ClassName())};
                }
                paste.Block(index);
                break;
            case TIecExchangeObjectType::eoVar:
                if (constants) {
                    throw Exception{
                        Format("Неизвестный класс объекта для вставки: %s"_cp, paste.Object(index).ClassName())};
                }
                if (capacity > 0) {
                    PasteVariable(static_cast<const TCustomVar&>(paste.Object(index)), program, target, outcome);
                    --capacity;
                }
                break;
            case TIecExchangeObjectType::eoConst:
                if (constants)
                    PasteConstant(static_cast<const TCustomConst&>(paste.Object(index)), program, target, outcome);
                break;
            default:
                if (constants) {
                    throw Exception{
                        Format("Неизвестный класс объекта для вставки: %s"_cp, paste.Object(index).ClassName())};
                }
                break;
        }
    }
}

}  // namespace velmora
