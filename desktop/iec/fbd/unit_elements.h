// The boxes that call a function or a function block: their pins are the called unit's parameters, taken from its
// template. A block call also keeps the instance variable whose state lasts between cycles. An element owns a
// template only when it made the copy itself, for a function whose number of inputs was changed.
#pragma once

#include <string>

#include "desktop/iec/fbd/exec_elements.h"

namespace velmora {

class TIecUnitElement : public TIecExecElement {
    VELMORA_CLASS(TIecUnitElement, TIecExecElement)

    static constexpr int kUnboundWidth = 91;

    TIecUnitElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::UnitBase; }
    // A unit, or for a block call an instance, dropped on the call binds it, as one undo step. The diagram passes on
    // the drops that land on the call.
    bool DragOver(TObject& dragged, TPoint position) override;
    void DragDrop(TObject& dragged, TPoint position) override;
    TCustomUnitTemplate* Template() const { return template_; }
    // Binds the element to a unit, or unbinds it.
    void SetTemplate(TCustomUnitTemplate* unitTemplate);
    bool PersonalTemplate() const { return static_cast<bool>(personal_); }
    void SetPersonalTemplate(bool personal);
    std::string GetFnName() const;
    // By name outside loading: the lookups of the class; an unknown name unbinds.
    void BindByName(std::string_view name);
    void RefreshFromTemplate();

    int GetInputCount() const override;
    int GetOutputCount() const override;
    std::optional<int> PinToDock(int pin, FbdPinSide side) const override;
    TPoint GetDockPoint(int dockIndex) override;
    void CreateDocks() override;
    bool HasFreshDocks() override { return dockedInputs_ == GetInputCount() && Inherited::HasFreshDocks(); }
    bool IsCallElement() const override { return true; }
    // The unit gives the box its size, which a load or a new binding takes again: no side is offered to drag.
    std::uint8_t GetSizeableSides() override { return 0; }
    bool GetPinType(int pin, FbdPinSide side, TTypeClass& typeClass, IecTypeNo& typeNo) override;
    bool IsPinAtPointFree(TPoint point, FbdPinSide side) override { return PinUnderPointIsFree(point, side); }

    std::uint32_t InvertedInputs() const { return invertedInputs_; }
    std::uint32_t InvertedOutputs() const { return invertedOutputs_; }
    void SetInvertedInputs(std::uint32_t pins);
    void SetInvertedOutputs(std::uint32_t pins);
    bool CanInvertInput(int pin) const;
    bool CanInvertOutput(int pin) const;
    bool IsInputInverted(int pin) const;
    // A library's or a user's unit, which has a source of its own.
    bool HasSourceUnit() const;
    bool IsOutputInverted(int pin) const;
    bool CompactView() const { return compactView_; }
    // Outside loading only where the template offers it: the box takes its compact width and caption.
    void SetCompactView(bool compact);
    bool CompactViewSupports() const;
    bool ShowArgNames() const { return showArgNames_; }
    void SetShowArgNames(bool show);
    bool Untemplated() const { return template_ == nullptr; }
    void SetUntemplated(bool untemplated);
    int SavedInputCount() const { return savedInputCount_; }

    virtual void ResolveAfterLoad() {}
    std::string GetHintTitle() override;
    void GetHintLines(TStringList& lines) override;
    TColor GetMarkBackColor() const override;
    TColor FrameColor() const override;
    // The pin mark that the parameter declares, with the element's negation applied.
    int PinMarkOf(int pin, FbdPinSide side) const;

    // The title row as it is drawn, in scaled coordinates: the caption, and in the compact view the name of the
    // result's type in small letters at the left. The caption is centred while the name leaves it the room, and
    // otherwise sits right of the name; a name that even then meets the caption is cut short. Each text's rect is
    // as wide as the text, except the caption of a box too narrow to hold it.
    struct TTitleLayout {
        std::string caption;
        TRect captionRect;
        std::string typeName;  // empty when none is shown
        TRect typeRect;
        TFontData typeFont;
    };
    TTitleLayout LayOutTitle();

protected:
    void DrawBody(TCanvas& canvas) override;
    void DrawTitle(TCanvas& canvas) override;
    void DrawInputPins(TCanvas& canvas) override;
    void DrawOutputPins(TCanvas& canvas) override;
    void DrawInstanceLine(TCanvas& canvas) override;
    virtual bool IsBlockCall() const { return false; }
    virtual TCustomUnitTemplate* FindTemplateByName(std::string_view /*name*/) const { return nullptr; }
    virtual std::string GetDefaultCaption() const;
    std::unique_ptr<TIecElementFace> NewFace() override;
    void Done() override;
    // A copy of the shared template with that many inputs, owned by the element; null after an error.
    TCustomUnitTemplate* MakePersonal(const TCustomUnitTemplate& shared, int inputs);
    int CompactWidth();
    // Restores the compact view that loading read, where the template offers it.
    void RestoreLoadedView(bool compact);
    // As read, whether or not the pins can be negated.
    void RestoreNegations(std::uint32_t inputs, std::uint32_t outputs);

    int savedInputCount_ = 0;
    bool personalRequested_ = false;

private:
    bool CanInvert(const TVarList& pins, int pin) const;
    void SetInverted(std::uint32_t& field, std::uint32_t pins, const TVarList* parameters);
    void Rebind();

    Ref<TCustomUnitTemplate> template_;
    Owned<TCustomUnitTemplate> personal_;
    bool showArgNames_ = true;
    std::uint32_t invertedInputs_ = 0;
    std::uint32_t invertedOutputs_ = 0;
    bool compactView_ = false;
    // The inputs that the pins had when the docks were made: a dock stands for the same pin while they stay.
    int dockedInputs_ = 0;
};

class TIecFunctionElement : public TIecUnitElement {
    VELMORA_CLASS(TIecFunctionElement, TIecUnitElement)

    TIecFunctionElement() = default;

    FbdElementKind ElementKind() const override { return FbdElementKind::Function; }
    bool IsFunctionCall() const override;
    void SetFnName(std::string_view name);
    TUnitKind FnKind() const;
    void SetFnKind(TUnitKind kind);
    std::string FnMark() const;
    void SetFnMark(std::string_view mark);
    int InputCount() const { return GetInputCount(); }
    // Within the template's least and most inputs, for a template that extends its inputs.
    void SetInputCount(int count);
    void ResolveAfterLoad() override;
    TElementParamKinds GetParamKinds() override;
    // Showing the source for a library's or user's unit, else choosing the function.
    TElementParamKinds GetParamKinds2() override;

protected:
    TCustomUnitTemplate* FindTemplateByName(std::string_view name) const override;
    std::string GetDefaultCaption() const override;

private:
    std::string loadName_;
    TUnitKind loadKind_ = ukNone;
    std::string loadMark_;
};

class TIecBlockElement : public TIecUnitElement {
    VELMORA_CLASS(TIecBlockElement, TIecUnitElement)

    TIecBlockElement();

    FbdElementKind ElementKind() const override { return FbdElementKind::Block; }
    const std::string& Identifier() const { return identifier_; }
    void SetBlockName(std::string_view name);
    TUnitKind BlockKind() const;
    void SetBlockKind(TUnitKind kind);
    std::string BlockMark() const;
    void SetBlockMark(std::string_view mark);
    const std::string& BlockVarName() const { return blockVarName_; }
    void SetBlockVarName(std::string_view name);
    TVarClass BlockVarClass() const { return blockVarClass_; }
    void SetBlockVarClass(TVarClass varClass);
    const std::string& BlockVarMark() const { return blockVarMark_; }
    void SetBlockVarMark(std::string_view mark);
    bool ShowBlockVarName() const { return showBlockVarName_; }
    void SetShowBlockVarName(bool show);
    bool HasInstanceName() const override { return !blockVarName_.empty(); }
    // The instance name's width in the scaled font, centred in the title row and no wider than it.
    bool GetInstanceNameRect(TRect& rect) override;
    TPoint GetOrderPoint() override;

    // Binds the block of the instance's type and the instance; anything but a block instance is ignored.
    void BindInstance(const TCustomVar& variable);
    void ClearInstance();
    bool RefersToInstance(std::string_view name, TVarClass varClass) const;
    void ResolveAfterLoad() override;
    TElementParamKinds GetParamKinds() override;
    TElementParamKinds GetParamKinds2() override;

protected:
    bool IsBlockCall() const override { return true; }
    void InitAllowedTypeClasses() override { allowedTypeClasses_ = {tcBlock}; }
    TCustomUnitTemplate* FindTemplateByName(std::string_view name) const override;
    std::string GetDefaultCaption() const override;

private:
    std::string identifier_;
    std::string blockVarName_;
    TVarClass blockVarClass_ = vcNone;
    std::string blockVarMark_;
    bool showBlockVarName_ = true;
    std::string loadName_;
    TUnitKind loadKind_ = ukNone;
    std::string loadMark_;
    std::string loadVarName_;
    TVarClass loadVarClass_ = vcNone;
    std::string loadVarMark_;
};

void AssignBlockVarElementName(TIecBlockElement& element, std::string_view name, TVarClass varClass);

}  // namespace velmora
