// A unit with a source: a function, a function block, or (program.h) a program. Its name, ID, mark and declarations
// live in its template, which it owns. A function or block that was read without one declares nothing.
#pragma once

#include <string>

#include "desktop/iec/model/units/container.h"
#include "desktop/iec/model/units/unit_template.h"

namespace velmora {

class TProgram;

enum class TTypeChangeKind : std::uint8_t {
    Deleted = 1,
    Renamed = 2,
    InitValueChanged = 3,
    DefinitionChanged = 4,
    ClassChanged = 5,
};

struct TypeChangeNotice {
    TTypeChangeKind kind;
    const TDataType* type;
    const TDataType* oldType = nullptr;              // a copy, for DefinitionChanged
    const TCustomInitValue* oldInitValue = nullptr;  // for InitValueChanged
};

class TCustomUnitContainer : public TCustomContainer {
    VELMORA_CLASS(TCustomUnitContainer, TCustomContainer)

    // The language, description, parameters, template and source; not a program's units.
    void Assign(const TPersistent& source) override;
    virtual void Clear();

    TCustomUnitTemplate* Template() const { return template_; }
    // Takes it over and frees the present one; a template of another unit class is ignored.
    void SetTemplate(TCustomUnitTemplate& unitTemplate);
    std::string GetUnitMark() const;
    void SetUnitMark(std::string_view mark);

    std::string GetProgramName() const override;
    void SetProgramName(std::string_view name) override;  // also in the header of a Structured Text source
    std::string GetNamePath() const override;
    std::int32_t GetUnitId() const override;
    std::uint8_t GetStateFlags() const override;
    void SetStateFlags(std::uint8_t flags) override;

    // Structured Text, or the stored text of a diagram. The last three act only for their own language.
    const TStringList& SourceText() const { return source_; }
    void SetSourceText(const TStringList& lines);
    std::string GetStText() const;
    void SetStSourceText(std::string_view text);
    void SetFbdSourceText(std::string_view text);

    // The diagram that edits this unit. It is freed with the unit, unless it has gone before.
    TComponent* FbdContainer() const { return diagram_; }
    void SetFbdContainer(TComponent* diagram) { diagram_ = diagram; }

    // Converts an old source; true if a type number changed. A diagram needs the upgrader of diagram.h.
    virtual bool UpgradeSource();
    // Brings the variables and constants into line with a type that was edited.
    virtual void DataTypeChanged(const TypeChangeNotice& notice);

    bool CheckVarTypes() const override;
    bool CheckEnumTypes() const override;
    bool CheckParamTypes() const override;
    bool CheckPointLinks(const TPointFieldTest& fieldSuits) override;
    void CollectSharedPoints(TSeveralVarsPoints& points) const override;

    // The template's name or mark has changed.
    void TemplateChanged();

    void SetChanged(bool value) override;
    void GetChildren(TComponentList& children, const TComponent* root) override;

protected:
    TCustomUnitContainer(TContainerType type, TUnitClass unitClass, std::string_view description)
        : TCustomContainer{type, description}, unitClass_{unitClass} {}

    void Done() override;
    void Loaded() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    void RenameInSource(std::string_view name);
    void UpgradeDiagram();

    const TUnitClass unitClass_;
    Ref<TCustomUnitTemplate> template_;
    TStringList source_;
    Ref<TComponent> diagram_;
};

class TFunction : public TCustomUnitContainer {
    VELMORA_CLASS(TFunction, TCustomUnitContainer)

    TFunction();

    void UpdateResultType();
    bool CheckParamTypes() const override;
    bool CheckPointLinks(const TPointFieldTest& fieldSuits) override;
    bool ClearPointLinks(bool report) override;
};

class TBlock : public TCustomUnitContainer {
    VELMORA_CLASS(TBlock, TCustomUnitContainer)

    TBlock();
};

// The nearest owner of that kind, or null; never the component itself.
TCustomUnitContainer* GetOwnerUnit(const TComponent& component);
TProgram* GetOwnerProgram(const TComponent& component);

}  // namespace velmora
