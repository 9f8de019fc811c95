// The inspector's editors of the FBD element properties that need more than a plain text or number: names chosen
// from the program's declarations, the inputs of a call, the negated pins, the order of execution. A change made
// here or through an editor's dialog is one undo step of the designer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/properties/property_editors.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/model/language/enumerations.h"

namespace velmora {

class TIecExecElement;

class TVelIecVarNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecVarNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect; }
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void Edit() override;

protected:
    virtual EnumSet<TTypeClass> TypeClasses() const { return {tcBasic, tcEnum, tcSubrange, tcArray}; }
};

class TVelIecBlockVarNameProperty : public TVelIecVarNameProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecBlockVarNameProperty, TVelIecVarNameProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog; }
    void Edit() override;

protected:
    EnumSet<TTypeClass> TypeClasses() const override { return {tcBlock}; }
};

class TVelIecConstNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecConstNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect; }
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void Edit() override;
};

class TVelIecGotoLabelNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecGotoLabelNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect; }
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void Edit() override;
};

class TVelIecLabelNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecLabelNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override {
        return TVelStringProperty::GetAttributes() & static_cast<TPropertyAttributes>(~attrMultiSelect);
    }
    // A name that breaks the rules or that another label has is refused with a message.
    void SetValue(std::string_view text) override;
};

// Functions (1), blocks (2) or both; with the keyword an entry reads "function NAME".
class TVelIecUnitNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecUnitNameProperty, TVelStringProperty)
    static constexpr int kFunctions = 1;
    static constexpr int kBlocks = 2;
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog; }
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    // A leading keyword is dropped: only what follows the first blank is kept.
    void SetValue(std::string_view text) override;

protected:
    virtual int Filter() const { return kFunctions | kBlocks; }
    virtual bool Keyword() const { return true; }
};

class TVelIecFunctionNameProperty : public TVelIecUnitNameProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecFunctionNameProperty, TVelIecUnitNameProperty)
    void Edit() override;

protected:
    int Filter() const override { return kFunctions; }
    bool Keyword() const override { return false; }
};

class TVelIecBlockNameProperty : public TVelIecUnitNameProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecBlockNameProperty, TVelIecUnitNameProperty)
    void Edit() override;

protected:
    int Filter() const override { return kBlocks; }
    bool Keyword() const override { return false; }
};

class TVelIecFunctionInCountProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecFunctionInCountProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    // A count outside the function's least and greatest number of inputs is ignored.
    void SetValue(std::string_view text) override;
    bool IsDefaultValue() override;
};

class TVelIecUnitUserInverseProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecUnitUserInverseProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrDialog | attrReadOnly; }
    void Edit() override;
    void SetValue(std::string_view /*text*/) override {}
    // The names of the negated pins, joined by ", "; "(Нет)" for none.
    std::string GetValue() override;

protected:
    virtual bool Inputs() const = 0;
};

class TVelIecUnitUserInInverseProperty : public TVelIecUnitUserInverseProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecUnitUserInInverseProperty, TVelIecUnitUserInverseProperty)

protected:
    bool Inputs() const override { return true; }
};

class TVelIecUnitUserOutInverseProperty : public TVelIecUnitUserInverseProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecUnitUserOutInverseProperty, TVelIecUnitUserInverseProperty)

protected:
    bool Inputs() const override { return false; }
};

class TVelIecUnitCompactViewSupportsProperty : public TVelEnumProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecUnitCompactViewSupportsProperty, TVelEnumProperty)
    TPropertyAttributes GetAttributes() override { return attrSortList | attrReadOnly | attrDisplayReadOnly; }
};

class TVelExecKindProperty : public TVelIdentMapEntryProperty {
    VELMORA_PROPERTY_EDITOR(TVelExecKindProperty, TVelIdentMapEntryProperty)
    TVelExecKindProperty(IVelDesigner* designer, int count);
    TPropertyAttributes GetAttributes() override { return TVelIdentMapEntryProperty::GetAttributes() | attrDialog; }
    void Edit() override;
    void SetValue(std::string_view text) override;
};

class TVelIecExecIndexProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecExecIndexProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    // Moves the element in the user's order; nothing in the automatic one.
    void SetValue(std::string_view text) override;
};

class TVelIecTypeNoViewProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelIecTypeNoViewProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrReadOnly | attrDisplayReadOnly; }
    // The name of a basic type, else the number.
    std::string GetValue() override;
    bool AllEqual() override;
    void SetValue(std::string_view /*text*/) override {}
};

// The names of the order kinds: "Автоматический выбор", "Ручная настройка".
TIdentMap ExecKindIdentMap();

// The executable elements in the order of the diagram's kind: by number in the user's order, else top first and, at
// equal height, left first.
std::vector<TIecExecElement*> ExecElementsInOrder(const TFbdContainer& diagram);
// The order the execution order dialog returned, as one undo step of the designer: the kind, and the numbers 1..n
// in the list's order when the order is the user's.
void ApplyExecOrder(TFbdContainer& diagram, IVelDesigner* designer, const std::vector<TIecExecElement*>& elements,
                    bool userOrder);
// The execution order dialog of the diagram, with the element of that name shown first. True after OK.
bool ShowExecOrderDialog(TFbdContainer& diagram, IVelDesigner* designer, std::string_view elementName = {});

}  // namespace velmora
