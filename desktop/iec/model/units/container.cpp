#include "desktop/iec/model/units/container.h"

#include <limits>

#include "platform/components/class_builder.h"

namespace velmora {
namespace {

// Nothing for a flag that does not exist.
std::uint8_t FlagBit(int flag) {
    return flag >= 0 && flag < std::numeric_limits<std::uint8_t>::digits ? 1U << flag : 0;
}

}  // namespace

VELMORA_DESCRIBE(TCustomContainer) {
    c.Property("ContainerType", &TCustomContainer::ContainerType);
    c.Property("Descript", &TCustomContainer::Descript, &TCustomContainer::SetDescript);
    c.Property("LangType", &TCustomContainer::LangType, &TCustomContainer::SetLangType);
}

void TCustomContainer::SetStateFlag(int flag) {
    SetStateFlags(GetStateFlags() | FlagBit(flag));
}

void TCustomContainer::ClearStateFlag(int flag) {
    SetStateFlags(GetStateFlags() & ~FlagBit(flag));
}

VELMORA_DESCRIBE(TLibraries) {
    c.Field("CompilerParams", &TLibraries::CompilerParams).Default(kDefaultCompilerParams);
}

TLibraries::TLibraries() : TCustomContainer{TContainerType::ctLibraries, "Библиотеки функций и блоков"_cp} {}

void TLibraries::Notification(TComponent& component, TOperation operation) {
    types_.Notice(component, operation);
    consts_.Notice(component, operation);
    vars_.Notice(component, operation);
}

TLibraries& GetLibraries() {
    static const Owned<TLibraries> libraries = NewOwned<TLibraries>();
    return *libraries;
}

}  // namespace velmora
