#include "desktop/workbench/iec_editor/declarations/model/type_names.h"

#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "platform/base/format.h"

namespace velmora {

std::optional<IecNameKind> GetTypeNameKind(std::string_view name, const TProgram* program) {
    if (program != nullptr) {
        if (const TDataType* const type = program->Types().FindByName(name)) {
            if (type->TypeClass() != tcBlock) return IecNameKind::GlobalType;
            return program->HasBlock(name) ? IecNameKind::GlobalBlock : IecNameKind::GlobalFunction;
        }
        if (program->Types().HasEnumValue(name)) return IecNameKind::GlobalEnumValue;
        if (program->HasBlock(name)) return IecNameKind::GlobalBlock;
    } else {
        const TTypeList& library = GetLibraries().Types();
        if (library.FindByName(name) != nullptr) return IecNameKind::LibraryType;
        if (library.HasEnumValue(name)) return IecNameKind::LibraryEnumValue;
        if (const std::optional<int> id = FindHostLibUnitId(name); id && IsHostLibBlockId(*id)) {
            return IecNameKind::LibraryBlock;
        }
    }
    return GetEmbeddedNameKind(name);
}

std::string NameCollisionText(std::string_view name, std::string_view objectText, IecNameKind kind) {
    if (kind == IecNameKind::ReservedWord) {
        return Format("Нельзя использовать имя \"%s\" для %s, так как \"%s\" является зарезервированным словом."_cp,
                      name, objectText, name);
    }
    return Format("Нельзя использовать имя \"%s\" для %s, так как уже существует %s с таким именем"_cp, name,
                  objectText, IdentKindToStr(kind));
}

}  // namespace velmora
