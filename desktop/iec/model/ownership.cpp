#include "desktop/iec/model/ownership.h"

#include "platform/base/guid.h"

namespace velmora {

void TModelItem::SetItemName(std::string_view name) {
    if (name == itemName_) return;
    const Pin pin{*this};
    itemName_ = name;
    NameChanged();
    SetChanged(true);
}

void TModelItem::Loaded() {
    Inherited::Loaded();
    if (ObjectMark().empty()) SetObjectMark(CreateGUIDText());
}

}  // namespace velmora
