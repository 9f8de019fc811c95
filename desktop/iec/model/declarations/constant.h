// The named constants of units, and the embedded ones that every program may use without declaring them.
// A constant is of a basic type, and can only read the point that it is bound to.
#pragma once

#include "desktop/iec/model/declarations/declaration.h"

namespace velmora {

class TCustomConst : public TCustomDeclaration {
    VELMORA_CLASS(TCustomConst, TCustomDeclaration)

    // The type number is not looked up.
    explicit TCustomConst(TConstClass constClass = ccNone, IecTypeNo typeNo = kLrealType);

    // All but the two classes and the base.
    void Assign(const TPersistent& source) override;

    const std::string& ConstName() const { return ItemName(); }
    void SetConstName(std::string_view name) { SetItemName(name); }
    TConstClass ConstClass() const { return constClass_; }
    void SetConstClass(TConstClass constClass) { Change(constClass_, constClass); }

    void SetPointAccess(IecPointAccess access) override;  // ignores all but none and read
    std::string GetValueText() const override;

protected:
    bool IsEmbedded() const override { return constClass_ == ccEmbedded; }
    void CheckTypeIsAllowed(const TDataType& type) const override;
    void ReportClearedLinks() const override;

private:
    TConstClass constClass_;
};

class TEmbeddedConst : public TCustomConst {
    VELMORA_CLASS(TEmbeddedConst, TCustomConst)
    explicit TEmbeddedConst(IecTypeNo typeNo = kLrealType) : TCustomConst{ccEmbedded, typeNo} {}
};

class TGlobalConst : public TCustomConst {
    VELMORA_CLASS(TGlobalConst, TCustomConst)
    TGlobalConst() : TCustomConst{ccGlobal} {}
};

class TLocalConst : public TCustomConst {
    VELMORA_CLASS(TLocalConst, TCustomConst)
    TLocalConst() : TCustomConst{ccLocal} {}
};

// Empty for ccNone.
Owned<TCustomConst> NewConst(TConstClass constClass);
std::string ConstClassBaseName(TConstClass constClass);

class TConstList : public TDeclarationList<TCustomConst> {
    VELMORA_CLASS(TConstList, TDeclarationList<TCustomConst>)

    void Assign(const TPersistent& source) override;
    // Gives the new index, or -1 for ccNone. It sees library and basic types only; set a program's type afterwards.
    int AddNewConst(std::string_view name, IecTypeNo typeNo, TConstClass constClass);
    // Takes the constant over; gives its index, also if it was there.
    int AddConst(TCustomConst& constant);
};

// The embedded constants.
TConstList& GetConstList();
void CreateEmbeddedConsts();

}  // namespace velmora
