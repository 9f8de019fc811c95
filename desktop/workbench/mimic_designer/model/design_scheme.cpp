#include "desktop/workbench/mimic_designer/model/design_scheme.h"

#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/editor/component_container.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/workbench/mimic_designer/model/scheme_editors.h"
#include "platform/components/class_builder.h"
#include "platform/os/cp1251.h"

namespace velmora {

// Stored as a plain scheme: the operator station and the server know no design class.
VELMORA_DESCRIBE(TDesignScheme) {
    c.StoredAs<TScheme>();
}

void TDesignScheme::Init() {
    TScheme::Init();
    SetShowHint(false);
    SetParentShowHint(false);
}

bool FindDesignSchemeOf(const TComponent* component, TDesignScheme*& scheme) {
    for (const TComponent* owner = component; owner != nullptr; owner = owner->Owner()) {
        if (auto* const found = dynamic_cast<const TDesignScheme*>(owner)) {
            scheme = const_cast<TDesignScheme*>(found);
            return true;
        }
    }
    scheme = nullptr;
    return false;
}

TDesignScheme* DesignSchemeOf(const TComponent* component) {
    TDesignScheme* scheme = nullptr;
    FindDesignSchemeOf(component, scheme);
    return scheme;
}

bool DesignerDesignScheme(IVelDesigner* designer, TDesignScheme*& scheme) {
    scheme = nullptr;
    if (designer == nullptr) return false;
    TComponent* const root = designer->GetRoot();
    if (root == nullptr) return false;
    if ((scheme = dynamic_cast<TDesignScheme*>(root)) != nullptr) return true;
    for (TComponent* const owned : root->Components()) {
        if ((scheme = dynamic_cast<TDesignScheme*>(owned)) != nullptr) return true;
    }
    return false;
}

bool IsInheritedElement(std::string_view key, const TComponent& component) {
    TDesignScheme* const scheme = DesignSchemeOf(&component);
    if (scheme == nullptr || scheme->TemplateId() == 0) return false;
    TSchemeEditors* registry = nullptr;
    if (!FindSchemeEditors(key, registry)) return false;
    TDesignScheme* templateScheme = nullptr;
    if (!registry->FindScheme(scheme->TemplateId(), templateScheme) || templateScheme == scheme) return false;
    return templateScheme->HasNestedComponent(component.Name());
}

void RegisterDesignSchemeClasses() {
    RegisterElementClass(TDesignScheme::StaticClass(), "Scheme", "Мнемосхема"_cp);
    RegisterComponentImage(TMsContextMenu::StaticClass(), "MS_CONTEXT_MENU");
    RegisterComponentImage(TMsSound::StaticClass(), "MS_SOUND");
    RegisterComponentImage(TMsAction::StaticClass(), "MS_ACTION");
}

Owned<TDesignScheme> ISchemeTreeItem::LoadStoredScheme(std::int32_t /*schemeId*/) {
    return {};
}

}  // namespace velmora
