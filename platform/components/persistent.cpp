#include "platform/components/persistent.h"

#include "platform/base/format.h"
#include "platform/components/class_info.h"

namespace velmora {

const ClassInfo& TPersistent::StaticClass() {
    static const ClassInfo info{"TPersistent", nullptr, nullptr};
    return info;
}

std::string_view TPersistent::ClassName() const {
    return Class().Name();
}

bool TPersistent::InheritsFrom(const ClassInfo& base) const {
    return Class().InheritsFrom(base);
}

void TPersistent::Assign(const TPersistent& source) {
    if (&source == this) return;
    const ClassInfo& shared = source.InheritsFrom(Class()) ? Class() : source.Class();
    if (!InheritsFrom(shared))
        throw EConvertError{Format("Cannot assign a %s to a %s", source.ClassName(), ClassName())};
    for (const PropertyInfo& property : shared.Properties()) {
        if (property.IsStorable()) property.SetValue(*this, property.GetValue(source));
    }
}

std::string TPersistent::GetNamePath() const {
    const std::string ownerPath = GetOwner() != nullptr ? GetOwner()->GetNamePath() : "";
    return (ownerPath.empty() ? "" : ownerPath + '.') + std::string{ClassName()};
}

void TPersistent::ClearRefs() {
    refsCleared_ = true;
    if (alive_) *alive_ = false;
}

const std::shared_ptr<bool>& TPersistent::Alive() const {
    if (!alive_) alive_ = std::make_shared<bool>(!refsCleared_);
    return alive_;
}

}  // namespace velmora
