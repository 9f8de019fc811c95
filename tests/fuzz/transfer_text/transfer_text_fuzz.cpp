// Any bytes are a transfer text or not; the elements they hold load whatever their docks and nodes say, and are
// written again.
#include <cstdint>

#include "desktop/designer/elements/design_field.h"
#include "desktop/designer/elements/docking.h"
#include "desktop/designer/transfer/transfer_format.h"
#include "platform/components/class_info.h"
#include "platform/components/component_text.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterClasses<TVelDesignField, TVelCustomRect, TVelCustomText, TVelCustomLine, TVelCustomDockingRect,
                    TVelCustomDockingText, TVelCustomDockingLine>();
    const std::string_view text{reinterpret_cast<const char*>(data), size};
    IsTransferText(text, transfer_format::kMnemoElement);
    std::vector<Owned<TComponent>> objects;
    std::string guid;
    ReadTransferText(text, objects, guid);
    const auto field = NewOwned<TVelDesignField>();
    TDockNameList list;
    for (Owned<TComponent>& object : objects) {
        auto* const control = dynamic_cast<TControl*>(object.Get());
        if (control == nullptr || object->Name().empty() || field->FindComponent(object->Name()) != nullptr) continue;
        field->InsertComponent(*object.Detach());
        try {
            control->SetParent(field.Get());
            list.Add(control->Name(), *control);
        } catch (const Exception&) {
            // A control that cannot lie on a surface, such as another surface.
        }
    }
    RelinkDocksByName(list, list);
    field->SetScale(0.5);
    ComponentToText(*field);
    return 0;
}
