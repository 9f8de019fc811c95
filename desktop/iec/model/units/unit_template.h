// A callable unit as others see it: its identity, its declarations and its face on a diagram. A user's unit owns
// its template; a library unit is nothing but one.
#pragma once

#include <string>
#include <vector>

#include "desktop/iec/model/catalogue/description_file.h"
#include "desktop/iec/model/catalogue/unit_declaration.h"
#include "desktop/iec/model/declarations/constant.h"
#include "desktop/iec/model/declarations/object_group.h"
#include "desktop/iec/model/declarations/variable.h"
#include "desktop/iec/model/storage/debug_array_pool.h"
#include "desktop/iec/model/types/type_list.h"

namespace velmora {

class TCustomUnitTemplate : public TModelItem {
    VELMORA_CLASS(TCustomUnitTemplate, TModelItem)

    static constexpr int kDefaultWidth = 50;
    static constexpr int kDefaultHeight = 80;

    explicit TCustomUnitTemplate(TUnitClass unitClass = ucNone, TUnitKind kind = ukNone);

    // From a template of the same class; everything but the data types.
    void Assign(const TPersistent& source) override;
    void FillFromDecl(const TLibUnitDecl& declaration, const TLibUnitTexts& texts = {});
    void FillFace(const TLibUnitLook& look);

    std::int32_t UnitId() const { return unitId_; }
    void SetUnitId(std::int32_t id) { Change(unitId_, id); }
    const std::string& UnitName() const { return ItemName(); }
    void SetUnitName(std::string_view name) { SetItemName(name); }
    const std::string& UnitMark() const { return ObjectMark(); }  // empty until it is given one or loaded
    void SetUnitMark(std::string_view mark) { SetObjectMark(mark); }
    const std::string& UnitDescript() const { return texts_.description; }
    void SetUnitDescript(std::string_view text) { Change(texts_.description, text); }
    const std::string& Caption() const { return texts_.caption; }
    TUnitClass UnitClass() const { return unitClass_; }
    TUnitKind UnitKind() const { return unitKind_; }
    void SetUnitKind(TUnitKind kind) { Change(unitKind_, kind); }

    // A function's are those of its first output.
    virtual IecTypeNo FnDataTypeNo() const { return resultTypeNo_; }
    virtual TTypeClass FnDataTypeClass() const { return resultTypeClass_; }
    void SetResultType(IecTypeNo typeNo, TTypeClass typeClass);

    // A call of an extensible function has from InVarMin to InVarMax inputs.
    bool InputExtend() const { return inputExtend_; }
    void SetInputExtend(bool extend) { Change(inputExtend_, extend); }
    int InVarMin() const { return inVarMin_; }
    void SetInVarMin(int count) { Change(inVarMin_, count); }
    int InVarMax() const { return inVarMax_; }
    void SetInputCount(int count, const TCustomVar& prototype);

    TVarList& Inputs() const { return *inputs_; }
    TVarList& Outputs() const { return *outputs_; }
    TVarList& Locals() const { return *locals_; }
    TConstList& Consts() const { return *consts_; }
    TTypeList& Types() const { return *types_; }
    TObjGroup& VarGroup() const { return *group_; }
    TDebugArrayPool& ArrayPool() const { return *pool_; }
    // The inputs, the outputs and the locals; the second adds the constants.
    std::vector<TCustomVar*> Variables() const;
    std::vector<TCustomDeclaration*> Declarations() const;
    bool NameInUse(std::string_view name) const;
    void ClearLists();  // all but the types

    void BuildDebugArrays();
    // Maps the type numbers of an old text. True if any changed.
    virtual bool RenumberTypes();

    int UnitWidth() const { return width_; }
    void SetUnitWidth(int width) { Change(width_, width < 0 ? width_ : width); }
    int UnitHeight() const { return height_; }
    void SetUnitHeight(int height) { Change(height_, height < 0 ? height_ : height); }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { Change(color_, color); }
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor color) { Change(frameColor_, color); }
    bool ShowVarNames() const { return showVarNames_; }
    void SetShowVarNames(bool show) { Change(showVarNames_, show); }
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    const TCategoryEntry& Group() const { return overloadGroup_; }

    std::uint8_t stateFlags = 0;  // not stored; see TCustomContainer

    void SetObjectMark(std::string_view mark) override;  // counts no change
    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void MarkChanged() override;
    void NameChanged() override;

    IecTypeNo resultTypeNo_ = kNoType;
    TTypeClass resultTypeClass_ = tcBasic;

private:
    std::int32_t unitId_ = 0;
    TLibUnitTexts texts_;
    TUnitClass unitClass_;
    TUnitKind unitKind_;
    bool inputExtend_ = false;
    int inVarMin_ = 0;
    int inVarMax_ = kMaxUnitInputs;

    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    TColor color_ = clWhite;
    TColor frameColor_ = clBlack;
    bool showVarNames_ = true;
    TFont font_;
    TCategoryEntry overloadGroup_;

    ChildSlot<TInVarList> inputs_{*this};
    ChildSlot<TOutVarList> outputs_{*this};
    ChildSlot<TLocalVarList> locals_{*this};
    ChildSlot<TConstList> consts_{*this};
    ChildSlot<TTypeList> types_{*this};
    ChildSlot<TObjGroup> group_{*this};
    ChildSlot<TDebugArrayPool> pool_{*this};
};

// Publishes the properties.
class TUnitTemplate : public TCustomUnitTemplate {
    VELMORA_CLASS(TUnitTemplate, TCustomUnitTemplate)
    using TCustomUnitTemplate::TCustomUnitTemplate;
};

class TFunctionTemplate : public TUnitTemplate {
    VELMORA_CLASS(TFunctionTemplate, TUnitTemplate)
    TFunctionTemplate() : TUnitTemplate{ucFunction} { resultTypeNo_ = kLrealType; }

    IecTypeNo FnDataTypeNo() const override;
    TTypeClass FnDataTypeClass() const override;
    bool RenumberTypes() override;
};

class TBlockTemplate : public TUnitTemplate {
    VELMORA_CLASS(TBlockTemplate, TUnitTemplate)
    TBlockTemplate() : TUnitTemplate{ucBlock} {}
};

class TProgramTemplate : public TUnitTemplate {
    VELMORA_CLASS(TProgramTemplate, TUnitTemplate)
    TProgramTemplate() : TUnitTemplate{ucProgram, ukUser} {}
};

// A function's or a block's template, filled; any other unit class throws.
Owned<TCustomUnitTemplate> NewUnitTemplate(const TLibUnitDecl& declaration, const TLibUnitLook& look,
                                           const TLibUnitTexts& texts = {});

TCustomUnitTemplate* GetOwnerTemplate(const TComponent& component);
TCustomVar* FindUnitVar(const TCustomUnitTemplate& unit, std::string_view name);
TCustomConst* FindUnitConst(const TCustomUnitTemplate& unit, std::string_view name);
bool IsLibOrUserBlock(const TCustomUnitTemplate& unit);
bool UnitReadsPoints(const TCustomUnitTemplate& unit);
bool UnitWritesPoints(const TCustomUnitTemplate& unit);

}  // namespace velmora
