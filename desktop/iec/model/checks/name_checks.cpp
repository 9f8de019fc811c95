// The declaration checks of names: clashes with the language's own, the libraries' and the program's global ones.
#include "desktop/iec/model/checks/findings.h"
#include "desktop/iec/model/editing/names.h"
#include "desktop/iec/model/units/program.h"

namespace velmora {
namespace {

// Messages name the subject in the genitive.
constexpr std::string_view kOfType = "типа данных"_cp;
constexpr std::string_view kOfUnit = "функции/блока"_cp;
constexpr std::string_view kOfVariable = "переменной"_cp;
constexpr std::string_view kOfConstant = "константы"_cp;

constexpr std::string_view kLibraryTypeClash =
    "%s - повторное объявление: имя %s совпадает с именем библиотечного типа даных"_cp;
constexpr std::string_view kGlobalTypeClash =
    "%s - повторное объявление: имя %s совпадает с именем глобального типа данных"_cp;
constexpr std::string_view kGlobalVarClash =
    "%s - повторное объявление:, имя %s совпадает с именем глобальной переменной"_cp;
constexpr std::string_view kGlobalConstClash =
    "%s - повторное объявление: имя %s совпадает с именем глобальной константы"_cp;
constexpr std::string_view kLibraryValueClash =
    "%s - повторное объявление: элемент %s уже есть в библиотечном типе данных"_cp;
constexpr std::string_view kGlobalValueClash =
    "%s - повторное объявление: элемент %s уже есть в глобальном типе данных"_cp;

class NameChecker {
public:
    explicit NameChecker(const TProgram& program) : program_{program} {}

    void CheckType(const TDataType& type) {
        const std::string& name = type.TypeName();
        const std::string path = CheckReserved(name, kOfType);
        if (library_.ContainsName(name)) findings_.Warning(kLibraryTypeClash, path, kOfType);
        if (type.AsEnum() == nullptr) return;
        for (const std::string& value : type.AsEnum()->Enums()) {
            if (library_.HasEnumValue(value)) findings_.Warning(kLibraryValueClash, path, value);
        }
    }

    void CheckUnit(const std::string& name) {
        const std::string path = CheckReserved(name, kOfUnit);
        if (NamesADataType(name)) findings_.Error(kGlobalTypeClash, path, kOfUnit);
        if (program_.Types().HasEnumValue(name)) findings_.Error(kGlobalValueClash, path, ToUpper(name));
        if (program_.Template()->Locals().ContainsName(name)) findings_.Error(kGlobalVarClash, path, kOfUnit);
        if (program_.Template()->Consts().ContainsName(name)) findings_.Error(kGlobalConstClash, path, kOfUnit);
        if (library_.ContainsName(name)) findings_.Warning(kLibraryTypeClash, path, kOfUnit);
        if (library_.HasEnumValue(name)) findings_.Warning(kLibraryValueClash, path, ToUpper(name));
    }

    void CheckMembers(const std::vector<TCustomVar*>& variables, const TConstList& constants) {
        for (const TCustomVar* const variable : variables) CheckMember(variable->VarName(), kOfVariable);
        for (const TCustomConst* const constant : constants.Items()) CheckMember(constant->ConstName(), kOfConstant);
    }

    bool HasError() const { return findings_.HasError(); }

private:
    void CheckMember(const std::string& name, std::string_view subject) {
        const std::string path = CheckReserved(name, subject);
        if (library_.ContainsName(name)) findings_.Error(kLibraryTypeClash, path, subject);
        if (library_.HasEnumValue(name)) findings_.Error(kLibraryValueClash, path, ToUpper(name));
        if (program_.Types().ContainsName(name)) findings_.Error(kGlobalTypeClash, path, subject);
        if (program_.Types().HasEnumValue(name)) findings_.Error(kGlobalValueClash, path, ToUpper(name));
    }

    // Against the language's names and the program's own. Gives the qualified name.
    std::string CheckReserved(const std::string& name, std::string_view subject) {
        const std::string path = program_.GetProgramName() + '.' + name;
        CheckNameKind(name, path);
        if (EqualsNoCase(name, program_.GetProgramName())) {
            findings_.Warning("%s - имя %s совпадает с именем программы"_cp, path, subject);
        }
        return path;
    }

    void CheckNameKind(const std::string& name, const std::string& path) {
        const auto kind = GetEmbeddedNameKind(name);
        if (kind == IecNameKind::ReservedWord) {
            findings_.Error("%s - %s является зарезервированным словом"_cp, path, ToUpper(name));
        } else if (kind) {
            findings_.Error("%s - повторное объявление: уже существует %s с именем %s"_cp, path, IdentKindToStr(*kind),
                            ToUpper(name));
        }
    }

    // Every unit has a type of its own name, which is no clash.
    bool NamesADataType(const std::string& name) const {
        return std::ranges::any_of(program_.Types().Items(), [&](const TDataType* type) {
            return type->TypeClass() != tcBlock && EqualsNoCase(type->TypeName(), name);
        });
    }

    const TProgram& program_;
    const TTypeList& library_ = GetLibraries().Types();
    Findings findings_;
};

}  // namespace

bool TProgram::CheckTypeNames() const {
    NameChecker checker{*this};
    for (const TDataType* const type : Types().Items()) checker.CheckType(*type);
    return checker.HasError();
}

bool TProgram::CheckGlobalNames() const {
    NameChecker checker{*this};
    checker.CheckMembers(Template()->Locals().Items(), Template()->Consts());
    return checker.HasError();
}

bool TProgram::CheckUnitNames() const {
    NameChecker checker{*this};
    for (const TCustomUnitContainer* const unit : Units()) checker.CheckUnit(unit->GetProgramName());
    return checker.HasError();
}

bool TProgram::CheckUnitVarNames() const {
    NameChecker checker{*this};
    for (const TCustomUnitContainer* const unit : Units()) {
        if (unit->Template() != nullptr)
            checker.CheckMembers(unit->Template()->Variables(), unit->Template()->Consts());
    }
    return checker.HasError();
}

}  // namespace velmora
