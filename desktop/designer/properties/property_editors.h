// The standard property editors, by the kind of a property's type, and the special ones that the designer registers
// for names, positions, fonts, colours, zoom and references. RegisterStandardPropertyEditors puts them in place.
#pragma once

#include <string>
#include <vector>

#include "desktop/designer/properties/property_editor.h"
#include "platform/base/ident_map.h"

namespace velmora {

#define VELMORA_PROPERTY_EDITOR(Self, Base)               \
public:                                                   \
    static constexpr std::string_view kClassName = #Self; \
    using Base::Base;

class TVelOrdinalProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelOrdinalProperty, TVelPropertyEditor)
    bool AllEqual() override;
    int GetEditLimit() override { return 63; }
    // The text as a number within the type's range (unsigned for an unsigned type); else a property error.
    std::int64_t ParseValue(std::string_view text) const;
};

class TVelIntegerProperty : public TVelOrdinalProperty {
    VELMORA_PROPERTY_EDITOR(TVelIntegerProperty, TVelOrdinalProperty)
    std::string GetValue() override;
    void SetValue(std::string_view text) override;
};

class TVelEnumProperty : public TVelOrdinalProperty {
    VELMORA_PROPERTY_EDITOR(TVelEnumProperty, TVelOrdinalProperty)
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
};

class TVelBoolProperty : public TVelEnumProperty {
    VELMORA_PROPERTY_EDITOR(TVelBoolProperty, TVelEnumProperty)
    static std::string FalseText();
    static std::string TrueText();
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
};

class TVelFloatProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelFloatProperty, TVelPropertyEditor)
    bool AllEqual() override;
    std::string GetValue() override;
    void SetValue(std::string_view text) override;
};

class TVelStringProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelStringProperty, TVelPropertyEditor)
    bool AllEqual() override;
    std::string GetValue() override { return GetStrValue(); }
    void SetValue(std::string_view text) override;
};

// One member of a set, as a child row of the set's row.
class TVelSetElementProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelSetElementProperty, TVelPropertyEditor)
    void SetElement(int bit, std::string name) {
        bit_ = bit;
        name_ = std::move(name);
    }
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    std::string GetName() const override { return name_; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
    bool IsDefaultValue() override;

private:
    bool Bit(std::int64_t value) const { return ((value >> bit_) & 1) != 0; }
    int bit_ = 0;
    std::string name_;
};

class TVelSetProperty : public TVelOrdinalProperty {
    VELMORA_PROPERTY_EDITOR(TVelSetProperty, TVelOrdinalProperty)
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void GetProperties(const TPropertyEditorProc& proc) override;
};

// A sub-object: its properties are child rows.
class TVelClassProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelClassProperty, TVelPropertyEditor)
    TPropertyAttributes GetAttributes() override { return attrSubProperties | attrMultiSelect | attrReadOnly; }
    std::string GetValue() override { return {}; }
    void GetProperties(const TPropertyEditorProc& proc) override;
};

// A reference to another component of the document, chosen by name.
class TVelComponentProperty : public TVelPropertyEditor {
    VELMORA_PROPERTY_EDITOR(TVelComponentProperty, TVelPropertyEditor)
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override;
    int GetEditLimit() override { return 127; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
    void ValueChanged() override;
    // Ctrl with the left button selects the referenced component; otherwise the next name of the list.
    void Edit() override;
    void GetProperties(const TPropertyEditorProc& proc) override;
    virtual TComponent* GetComponentReference() const;
    virtual bool ReferenceOwnedByRoot() const;
    virtual std::vector<TPersistent*> GetReferences();
};

class TVelComponentLinkProperty : public TVelComponentProperty {
    VELMORA_PROPERTY_EDITOR(TVelComponentLinkProperty, TVelComponentProperty)
    TPropertyAttributes GetAttributes() override {
        return TVelComponentProperty::GetAttributes() & static_cast<TPropertyAttributes>(~attrSubProperties);
    }
};

// Without the multi-select attribute, so that it is not shown for several components.
// A designed component is found, stored and referred to by its name: an empty, malformed or taken one is refused.
class TVelComponentNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelComponentNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return 0; }
    int GetEditLimit() override { return 63; }
    void SetValue(std::string_view text) override;
};

class TVelColorProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelColorProperty, TVelIntegerProperty)
    static constexpr std::string_view kCustomColorsFile = "colors.cfg";
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
    // The colour dialog; its write is one undo step.
    void Edit() override;
    bool GetValueImageIndex(std::string_view text, int& index) override;
    void MeasureValueWidth(std::string_view value, TCanvas& canvas, int& width) override;
    void DrawValueText(std::string_view value, TCanvas& canvas, const TRect& rect, bool selected) override;
    void DrawValue(TCanvas& canvas, const TRect& rect, bool selected) override;
};

class TVelFontNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelFontNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect | attrSortList; }
    void GetValues(const std::function<void(const std::string&)>& proc) override;
};

// A character set by its identifier, else by its number.
class TVelFontCharsetProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelFontCharsetProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect | attrSortList; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
};

class TVelFontProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TVelFontProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    void Edit() override;
};

class TVelOrigFontProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TVelOrigFontProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    std::string GetValue() override;
    void Edit() override;
};

class TVelOrigFontOrientationProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelOrigFontOrientationProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect | attrReadOnly; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
};

// Left, Top, Width and Height in original units, through the element's original rectangle.
class TVelOrigSizeProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelOrigSizeProperty, TVelIntegerProperty)
    enum class Side { Left, Top, Width, Height };
    std::string GetValue() override;
    void SetValue(std::string_view text) override;

protected:
    virtual Side GetSide() const = 0;

private:
    TRect OrigSizeRect(int index) const;
};

class TVelLeftProperty : public TVelOrigSizeProperty {
    VELMORA_PROPERTY_EDITOR(TVelLeftProperty, TVelOrigSizeProperty)
    Side GetSide() const override { return Side::Left; }
};
class TVelTopProperty : public TVelOrigSizeProperty {
    VELMORA_PROPERTY_EDITOR(TVelTopProperty, TVelOrigSizeProperty)
    Side GetSide() const override { return Side::Top; }
};
class TVelWidthProperty : public TVelOrigSizeProperty {
    VELMORA_PROPERTY_EDITOR(TVelWidthProperty, TVelOrigSizeProperty)
    Side GetSide() const override { return Side::Width; }
};
class TVelHeightProperty : public TVelOrigSizeProperty {
    VELMORA_PROPERTY_EDITOR(TVelHeightProperty, TVelOrigSizeProperty)
    Side GetSide() const override { return Side::Height; }
};

class TVelScaleProperty : public TVelFloatProperty {
    VELMORA_PROPERTY_EDITOR(TVelScaleProperty, TVelFloatProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrReadOnly; }
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    void SetValue(std::string_view text) override;
};

class TVelHexIntProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelHexIntProperty, TVelIntegerProperty)
    std::string GetValue() override;
};

// An integer written by the names of a map: an integer type's identifiers, or a map that a descendant installs.
class TVelIdentMapEntryProperty : public TVelEnumProperty {
    VELMORA_PROPERTY_EDITOR(TVelIdentMapEntryProperty, TVelEnumProperty)
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    void GetValues(const std::function<void(const std::string&)>& proc) override;
    // One undo step; a text that no entry has is a property error.
    void SetValue(std::string_view text) override;
    void ValueChanged() override;
    void SetIdentMap(TIdentMap map);
    std::optional<std::int64_t> TextToValue(std::string_view text);

private:
    const TIdentMap& Map();
    std::optional<TIdentMap> map_;
    bool mapChanged_ = false;
};

// The editor of a type kind, of "TColor" integers and of Booleans, when nothing is registered.
const TPropertyEditorClass* DefaultEditorClass(const TypeInfo& type);

// The registrations of the designer's own editors and of the font's display names. Safe to call again.
void RegisterStandardPropertyEditors();

}  // namespace velmora
