// The declaration checks of the bindings of variables and constants to points.
#include "core/points/point_fields.h"
#include "desktop/iec/model/checks/findings.h"
#include "desktop/iec/model/types/type_lookup.h"
#include "desktop/iec/model/units/program.h"
#include "desktop/iec/model/units/shared_points.h"

namespace velmora {
namespace {

struct Wording {
    std::string_view subject;
    std::string_view ofSubject;
    std::string_view notBasic;
};

constexpr Wording kVariable{"Переменная"_cp, "переменной"_cp,
                            "%s - переменная типа %s не может быть связана с точкой"_cp};
constexpr Wording kConstant{"Константа"_cp, "константы"_cp,
                            "%s - константа типа %s не может быть связана с полем точки"_cp};

class LinkChecker {
public:
    explicit LinkChecker(const TPointFieldTest& fieldSuits) : fieldSuits_{fieldSuits} {}

    bool CheckAll(const std::vector<TCustomVar*>& variables, const TConstList& constants) {
        for (const TCustomVar* const variable : variables) Check(*variable, kVariable);
        for (const TCustomConst* const constant : constants.Items()) Check(*constant, kConstant);
        return findings_.HasError();
    }

private:
    void Check(const TCustomDeclaration& object, const Wording& wording) {
        using enum TPointLinkState;
        if (object.GetPointLinkState() == None) return;
        const std::string who = Format("%s %s", wording.subject, object.GetNamePath());
        switch (object.GetPointLinkState()) {
            case NoPoint: return findings_.Error("%s - не указана точка привязки"_cp, who);
            case NoField: return findings_.Error("%s - не указано поле точки привязки"_cp, who);
            case NoAccess: return findings_.Error("%s - не указан тип доступа к точке привязки"_cp, who);
            case PointDeleted: return findings_.Warning("%s - точка привязки удалена"_cp, who);
            default: return CheckComplete(object, wording, who);
        }
    }

    void CheckComplete(const TCustomDeclaration& object, const Wording& wording, const std::string& who) {
        if (object.TypeClass() != tcBasic) findings_.Error(wording.notBasic, who, TypeClassToStr(object.TypeClass()));
        // A number that is no field allows nothing.
        const IecPointAccess allowed = std::max(ShmGetPointFieldAccess(object.PointField()), 0);
        if ((object.PointAccess() & ~allowed) != 0) {
            findings_.Error("%s - тип доступа не допустим для выбранного поля точки привязки"_cp, who);
        }
        if (!fieldSuits_) return;
        const TDataType* const type = FindTypeSeenFrom(object, object.TypeNo());
        if (type == nullptr) {
            findings_.Error("Неизвестный тип данных %s %s"_cp, wording.ofSubject, object.GetNamePath());
        } else if (!fieldSuits_(GetBasicTypeNo(*type), object.PointId(), object.PointField())) {
            findings_.Error("%s - тип поля точки привязки несовместим с типом %s"_cp, who, wording.ofSubject);
        }
    }

    const TPointFieldTest& fieldSuits_;
    Findings findings_;
};

}  // namespace

bool TCustomUnitContainer::CheckPointLinks(const TPointFieldTest& fieldSuits) {
    return template_ && LinkChecker{fieldSuits}.CheckAll(template_->Variables(), template_->Consts());
}

bool TFunction::CheckPointLinks(const TPointFieldTest&) {
    ClearPointLinks(true);
    return false;
}

bool TProgram::CheckPointLinks(const TPointFieldTest& fieldSuits) {
    bool failed = false;
    for (TCustomUnitContainer* const unit : Units()) failed |= unit->CheckPointLinks(fieldSuits);
    return LinkChecker{fieldSuits}.CheckAll(Template()->Locals().Items(), Template()->Consts()) || failed;
}

void TCustomUnitContainer::CollectSharedPoints(TSeveralVarsPoints& points) const {
    if (!template_) return;
    for (const TCustomVar* const variable : template_->Variables()) {
        if (!variable->HasPointAccess(kPointAccessWrite)) continue;
        points.FindOrAdd(variable->PointId(), variable->PointField(), kPointAccessWrite).AddVar(*variable);
    }
}

void TProgram::CollectSharedPoints(TSeveralVarsPoints& points) const {
    Inherited::CollectSharedPoints(points);
    for (const TCustomUnitContainer* const unit : Units()) unit->CollectSharedPoints(points);
}

}  // namespace velmora
