// The scheme class of design time: every scheme and template open in the workbench is one. It knows the project
// tree item that loaded it and the source build it was read at; property editors, dialogs and verbs find the design
// scheme of an element through the functions below.
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/mimic/scheme/scheme.h"

namespace velmora {

class IVelDesigner;
class ISchemeTreeItem;

class TDesignScheme : public TScheme {
    VELMORA_CLASS(TDesignScheme, TScheme)

    // Not owned: the item outlives every window of its scheme. Null for a scheme bound to no tree.
    ISchemeTreeItem* TreeItem() const { return treeItem_; }
    void SetTreeItem(ISchemeTreeItem* item) { treeItem_ = item; }
    // SRC_BUILD of the stored record when the scheme was read or last saved.
    std::int32_t SourceBuild() const { return sourceBuild_; }
    void SetSourceBuild(std::int32_t build) { sourceBuild_ = build; }

protected:
    void Init() override;

private:
    ISchemeTreeItem* treeItem_ = nullptr;
    std::int32_t sourceBuild_ = 0;
};

// Through the owner chain, the component itself first.
bool FindDesignSchemeOf(const TComponent* component, TDesignScheme*& scheme);
TDesignScheme* DesignSchemeOf(const TComponent* component);
// The design scheme among the designer's root and what the root owns.
bool DesignerDesignScheme(IVelDesigner* designer, TDesignScheme*& scheme);
// The component's scheme has a template, the project `key` has that template loaded, and the template has a
// component of the same name.
bool IsInheritedElement(std::string_view key, const TComponent& component);

// The designer's class registrations: the design scheme and the pictures of the non-visual elements.
void RegisterDesignSchemeClasses();

}  // namespace velmora
