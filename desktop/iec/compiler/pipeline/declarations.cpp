#include "desktop/iec/compiler/pipeline/declarations.h"

#include <initializer_list>

#include "desktop/common/point_fields/point_fields.h"
#include "desktop/iec/compiler/core/segments.h"
#include "desktop/iec/compiler/pipeline/unit_body.h"
#include "desktop/iec/model/catalogue/catalogue.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "desktop/iec/model/units/shared_points.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

using Container = TCustomContainer;
using Check = bool (Container::*)() const;

constexpr Check kTypeChecks[] = {&Container::CheckVarTypes, &Container::CheckEnumTypes, &Container::CheckParamTypes};
constexpr Check kNameChecks[] = {&Container::CheckTypeNames, &Container::CheckGlobalNames, &Container::CheckUnitNames,
                                 &Container::CheckUnitVarNames};

void WarnOfSharedPoints(std::initializer_list<Container*> containers, const TCompileEvents& events) {
    TSeveralVarsPoints points;
    for (const Container* const container : containers) container->CollectSharedPoints(points);
    for (int index = 0; index < points.GetCount(); ++index) {
        const TSeveralVarsPoint& point = points.GetItem(index);
        if (point.GetVarCount() < 2) continue;
        AddWarningMessage(Format(
            "Точка %s - Запись в поле \"%s\" из нескольких переменных: [%s], значение поля точки может быть неопределенным"_cp,
            events.onGetPointName ? events.onGetPointName(point.pointId) : std::to_string(point.pointId),
            PointFieldToIdent(point.pointField), point.GetVarNames()));
    }
}

TCompileUnitRec& NewUnitRec(TCompiler& compiler, const TCustomUnitTemplate& unitTemplate) {
    TCompileUnitRec& unit = *compiler.units.emplace_back(std::make_unique<TCompileUnitRec>());
    unit.unitTemplate = &unitTemplate;
    unit.name = unitTemplate.UnitName();
    unit.unitClass = unitTemplate.UnitClass();
    unit.unitKind = unitTemplate.UnitKind();
    unit.readsPoints = UnitReadsPoints(unitTemplate);
    unit.writesPoints = UnitWritesPoints(unitTemplate);
    unit.arrayPool = unitTemplate.ArrayPool().Clone();
    unit.arrayPool->unitName = unit.name;
    return unit;
}

// Library functions need no record: they are called by their IDs.
void AddLibraryBlocks(TCompiler& compiler, TemplatePageKind kind) {
    const TTemplateStore& store = GetTemplateStore();
    for (int pageIndex = 0; pageIndex < store.GetPageCount(); ++pageIndex) {
        const TTemplatePage& page = store.GetPage(pageIndex);
        if (page.Kind() != kind) continue;
        for (int index = 0; index < page.GetCount(); ++index) {
            const TCustomUnitTemplate& block = page.GetTemplate(index);
            if (block.UnitClass() != ucBlock) continue;
            TCompileUnitRec& unit = NewUnitRec(compiler, block);
            unit.libId = block.UnitId();
            unit.localDS = BuildLibUnitSegment(block);
            unit.localDS.SetName(unit.name);
        }
    }
}

bool DeclareUnit(TCompiler& compiler, TCustomUnitContainer& container) {
    const IecLangType language = container.LangType();
    if (container.Template() == nullptr) {
        AddErrorMessage(Format("Неизвестная единица исполнения (%s)"_cp, container.GetProgramName()));
        return false;
    }
    if (!CanCompileLanguage(language)) {
        AddErrorMessage(Format("Единица исполнения \"%s\" - неизвестный язык программирования (%d)"_cp,
                               container.GetProgramName(), language));
        return false;
    }
    TCompileUnitRec& unit = NewUnitRec(compiler, *container.Template());
    unit.container = &container;
    unit.unitId = container.GetUnitId();
    unit.language = language;
    return RunUnitStep(unit, [&] {
        TUnitScope{compiler, unit}.OwnSegment() = BuildUnitSegment(*unit.unitTemplate, compiler.types);
        return true;
    });
}

}  // namespace

bool CheckDeclarations(TProgram& program, const TCompileEvents& events) {
    const std::initializer_list<Container*> containers = {&GetLibraries(), &program};
    bool failed = false;
    for (const Check check : kTypeChecks) {
        for (const Container* const container : containers) failed |= (container->*check)();
    }
    for (const Container* const container : containers) {
        for (const Check check : kNameChecks) failed |= (container->*check)();
    }
    for (Container* const container : containers) {
        const bool badLinks = container->CheckPointLinks(events.onCheckPointField);
        failed |= badLinks && program.CompilerParams.Has(cpMakePointLinkErrors);
    }
    WarnOfSharedPoints(containers, events);
    return !failed;
}

bool DeclareUnits(TCompiler& compiler) {
    AddLibraryBlocks(compiler, TemplatePageKind::Standard);
    AddLibraryBlocks(compiler, TemplatePageKind::Host);
    bool ok = true;
    for (TCustomUnitContainer* const unit : compiler.program.Units()) ok &= DeclareUnit(compiler, *unit);
    return DeclareUnit(compiler, compiler.program) && ok;
}

}  // namespace velmora
