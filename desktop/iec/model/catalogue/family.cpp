#include "desktop/iec/model/catalogue/family.h"

#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/iec/model/values/literals.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

// The trimmed text up to the separator, which is dropped too.
std::string_view TakeField(std::string_view& text, std::string_view separator) {
    const std::string_view field = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(field.size() + separator.size(), text.size()));
    return Trim(field);
}

IecTypeNo TypeNoOf(std::string_view word) {
    if (word == "DT") return kDateTimeType;
    for (const TBasicTypeEntry& type : GetBasicTypeTable()) {
        if (type.name == word || (IsGenericType(type.typeNo) && type.name.ends_with(word))) return type.typeNo;
    }
    throw EInvalidOperation{"A library member has the unknown type " + std::string{word}};
}

class Member {
public:
    Member(const TLibUnitName& entry, const TFamily& family) : entry_{entry}, family_{family} {}

    TLibUnitDecl Declare(TUnitClass unitClass, TUnitKind kind) const {
        TLibUnitDecl unit{.unitId = entry_.unitId,
                          .unitName = std::string{entry_.unitName},
                          .unitMark = std::string{entry_.unitMark},
                          .unitClass = unitClass,
                          .unitKind = kind,
                          .inputExtend = family_.lastInput == TLastInput::Extends,
                          .inputs = Parameters(family_.inputs),
                          .outputs = Parameters(family_.outputs),
                          .locals = Parameters(family_.locals),
                          .group = Group()};
        unit.inVarMin = static_cast<int>(unit.inputs.size());
        unit.inVarMax = unit.inputExtend ? kMaxUnitInputs : unit.inVarMin;
        if (family_.lastInput != TLastInput::Plain) unit.inputs.back().repeats = true;
        if (unitClass == ucFunction) {
            unit.resultTypeNo = unit.outputs.front().typeNo;
            unit.resultTypeClass = tcBasic;
        }
        return unit;
    }

private:
    std::string_view FirstWord() const { return entry_.unitName.substr(0, entry_.unitName.find('_')); }
    std::string_view LastWord() const { return entry_.unitName.substr(entry_.unitName.rfind('_') + 1); }
    std::string_view Operation() const { return entry_.unitName.substr(0, entry_.unitName.rfind('_')); }

    IecTypeNo Resolve(std::string_view type) const {
        if (type == "S") return TypeNoOf(FirstWord());
        return TypeNoOf(type == "T" ? LastWord() : type);
    }

    // "BOOL R_EDGE" or "INT := 32767"
    TLibParamDecl Prototype(std::string_view text) const {
        std::string_view type = TakeField(text, ":=");
        TLibParamDecl parameter{.typeNo = Resolve(TakeField(type, " "))};
        parameter.pinFlags = StrToPinNegation(type).value();
        parameter.defaultValue = ClearTypedValue(parameter.typeNo);
        if (!text.empty()) StrToTypedValue(text, parameter.typeNo, parameter.defaultValue);
        return parameter;
    }

    std::vector<TLibParamDecl> Parameters(std::string_view text) const {
        std::vector<TLibParamDecl> parameters;
        while (!text.empty()) {
            std::string_view clause = TakeField(text, ";");
            std::string_view names = TakeField(clause, ":");
            const TLibParamDecl prototype = Prototype(clause);
            while (!names.empty()) parameters.emplace_back(prototype).name = TakeField(names, ",");
        }
        return parameters;
    }

    TCategoryEntry Group() const {
        const TGroup& group = family_.group;
        if (group.name.empty()) return {};
        std::string_view name = group.name;
        if (name == kOperationName) name = Operation();
        if (name == kTypeName) name = LastWord();
        return {.groupName = std::string{name},
                .groupTypeNo = group.typeNo != kNoType ? group.typeNo : Resolve("T"),
                .compactViewSupports = true,
                .compactView = true,
                .compactWidth = group.compactWidth};
    }

    const TLibUnitName& entry_;
    const TFamily& family_;
};

}  // namespace

std::vector<TUnitCategory> BuildCategories(std::span<const TCategoryTable> tables, std::span<const TLibUnitName> names,
                                           TUnitKind kind, TColor background) {
    std::vector<TUnitCategory> categories;
    for (const TCategoryTable& table : tables) {
        TUnitCategory category{std::string{table.caption}};
        for (const TFamily& family : table.families) {
            const TLibUnitLook look{.unitWidth = family.face.width,
                                    .color = background,
                                    .frameColor = FbdColors().standardFrame,
                                    .showVarNames = family.face.showVarNames};
            for (const TLibUnitName& entry : names) {
                if (entry.unitId < family.firstId || entry.unitId > family.lastId) continue;
                category.items.push_back({Member{entry, family}.Declare(table.unitClass, kind), look});
            }
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

}  // namespace velmora
