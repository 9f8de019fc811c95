// The variables of programs, functions and function blocks, and the lists in which a unit's template keeps them.
// A program's locals are its global variables.
#pragma once

#include "desktop/iec/model/declarations/declaration.h"

namespace velmora {

class TCustomVar : public TCustomDeclaration {
    VELMORA_CLASS(TCustomVar, TCustomDeclaration)

    explicit TCustomVar(TVarClass varClass = vcNone) : varClass_{varClass} {}

    // All but the class and the base.
    void Assign(const TPersistent& source) override;

    const std::string& VarName() const { return ItemName(); }
    void SetVarName(std::string_view name) { SetItemName(name); }
    TVarClass VarClass() const { return varClass_; }
    void SetVarClass(TVarClass varClass) { Change(varClass_, varClass); }
    TPinParam PinParam() const { return pinParam_; }
    void SetPinParam(TPinParam param) { Change(pinParam_, param); }

    std::string GetValueText() const override;

protected:
    bool IsEmbedded() const override { return varClass_ == vcEmbedded; }
    void ReportClearedLinks() const override;

private:
    TVarClass varClass_;
    TPinParam pinParam_ = TPinParam::None;
};

class TEmbeddedVar : public TCustomVar {
    VELMORA_CLASS(TEmbeddedVar, TCustomVar)
    TEmbeddedVar() : TCustomVar{vcEmbedded} {}
};

class TGlobalVar : public TCustomVar {
    VELMORA_CLASS(TGlobalVar, TCustomVar)
    TGlobalVar() : TCustomVar{vcGlobal} {}
};

class TLocalVar : public TCustomVar {
    VELMORA_CLASS(TLocalVar, TCustomVar)
    TLocalVar() : TCustomVar{vcLocal} {}
};

class TInVar : public TCustomVar {
    VELMORA_CLASS(TInVar, TCustomVar)
    TInVar() : TCustomVar{vcIn} {}
};

class TOutVar : public TCustomVar {
    VELMORA_CLASS(TOutVar, TCustomVar)
    TOutVar() : TCustomVar{vcOut} {}
};

// Empty for vcNone.
Owned<TCustomVar> NewVar(TVarClass varClass);
std::string VarClassBaseName(TVarClass varClass);

class TVarList : public TDeclarationList<TCustomVar> {
    VELMORA_CLASS(TVarList, TDeclarationList<TCustomVar>)

    void Assign(const TPersistent& source) override;
    // Gives the new index, or -1 for vcNone. A number that no type has throws.
    int AddVar(std::string_view name, TVarClass varClass, IecTypeNo typeNo);
    // Takes the variable over; -1 if it is here already.
    int AddVarObject(TCustomVar& variable);
};

class TInVarList : public TVarList {
    VELMORA_CLASS(TInVarList, TVarList)
};

class TOutVarList : public TVarList {
    VELMORA_CLASS(TOutVarList, TVarList)
};

class TLocalVarList : public TVarList {
    VELMORA_CLASS(TLocalVarList, TVarList)
};

}  // namespace velmora
