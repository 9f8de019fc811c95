// The base of programs, functions, function blocks and the libraries, with the declaration checks that the compiler
// runs first. Each check reports to the compiler's messages and is true if it found an error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/types/type_list.h"

namespace velmora {

class TSeveralVarsPoints;

VELMORA_ENUM(TContainerType, ctNone, ctEmbedded, ctExternal, ctLibrary, ctLibraries, ctFunction, ctFunctions, ctBlock,
             ctBlocks, ctProgram, ctPrograms);

// The state flags that loading sets; the other six are the editor's and the compiler's.
inline constexpr int kStateTypesConverted = 0;
inline constexpr int kStateSourceUpgraded = 1;

// Whether that field of that point suits a value of the basic type.
using TPointFieldTest = std::function<bool(IecTypeNo basicTypeNo, std::int32_t pointId, std::int32_t pointField)>;

class TCustomContainer : public TChangeComponent {
    VELMORA_CLASS(TCustomContainer, TChangeComponent)

    TContainerType ContainerType() const { return containerType_; }
    const std::string& Descript() const { return description_; }
    void SetDescript(std::string_view description) { Change(description_, description); }
    IecLangType LangType() const { return langType_; }
    void SetLangType(IecLangType language) { Change(langType_, language); }

    // Setting these counts no change.
    TCompilerParams CompilerParams = kDefaultCompilerParams;
    bool InheritedCompilerParams = false;  // a function or block takes the program's

    // The name of the unit, whatever its kind.
    virtual std::string GetProgramName() const { return {}; }
    virtual void SetProgramName(std::string_view /*name*/) {}
    virtual std::int32_t GetUnitId() const { return 0; }

    virtual std::uint8_t GetStateFlags() const { return 0; }
    virtual void SetStateFlags(std::uint8_t /*flags*/) {}
    bool HasStateFlags() const { return GetStateFlags() != 0; }
    void SetStateFlag(int flag);
    void ClearStateFlag(int flag);

    virtual bool CheckVarTypes() const { return false; }
    virtual bool CheckEnumTypes() const { return false; }
    virtual bool CheckParamTypes() const { return false; }
    virtual bool CheckTypeNames() const { return false; }
    virtual bool CheckGlobalNames() const { return false; }
    virtual bool CheckUnitNames() const { return false; }
    virtual bool CheckUnitVarNames() const { return false; }
    // The test may be empty. A function loses its bindings instead. Whether a finding fails the compilation
    // (cpMakePointLinkErrors) is the caller's to decide.
    virtual bool CheckPointLinks(const TPointFieldTest& /*fieldSuits*/) { return false; }
    virtual bool ClearPointLinks(bool /*report*/) { return false; }
    virtual void CollectSharedPoints(TSeveralVarsPoints& /*points*/) const {}

    TComponent* GetChildOwner() override { return this; }

protected:
    TCustomContainer(TContainerType type, std::string_view description)
        : containerType_{type}, description_{description} {}

private:
    TContainerType containerType_;
    std::string description_;
    IecLangType langType_ = IecLangType::None;
};

// The declarations that all programs share.
class TLibraries : public TCustomContainer {
    VELMORA_CLASS(TLibraries, TCustomContainer)

    TLibraries();

    TTypeList& Types() const { return *types_; }
    TConstList& Consts() const { return *consts_; }
    TVarList& Vars() const { return *vars_; }

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    ChildSlot<TTypeList> types_{*this};
    ChildSlot<TConstList> consts_{*this};
    ChildSlot<TVarList> vars_{*this};
};

TLibraries& GetLibraries();

}  // namespace velmora
