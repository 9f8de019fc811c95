#include <algorithm>

#include "desktop/common/point_fields/point_fields.h"
#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/fbd_container.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/catalogue/template_store.h"
#include "platform/base/format.h"
#include "platform/base/strings.h"

namespace velmora {
namespace {

// A description of a unit up to its first empty line, in one line of at most 127 characters.
constexpr std::size_t kDescriptionLimit = 127;

std::string ShortDescription(std::string_view text) {
    text = text.substr(0, text.find("\r\n\r\n"));
    std::string line;
    bool inBreak = false;
    for (const char character : text) {
        if (character == '\r' || character == '\n') {
            if (!inBreak) line.push_back(' ');
            inBreak = true;
            continue;
        }
        inBreak = false;
        line.push_back(character);
        if (line.size() >= kDescriptionLimit) break;
    }
    return line;
}

// Where the called unit is declared: a library's page, or the program or unit that owns it, with the kind of unit.
std::string DeclarationPlace(const TCustomUnitTemplate& unitTemplate) {
    const std::string kind = UnitKindToStr(unitTemplate.UnitKind());
    const TTemplatePage* const page = GetTemplateStore().FindPageOfTemplate(unitTemplate.UnitName());
    if (page == nullptr) return kind;
    const bool programs =
        page->Kind() == TemplatePageKind::UserFunctions || page->Kind() == TemplatePageKind::UserBlocks;
    if (!programs) return Format("%s (%s)", page->Caption(), kind);
    if (const TProgram* const program = GetOwnerProgram(unitTemplate)) {
        return Format("%s (%s)", program->GetProgramName(), kind);
    }
    if (const TCustomUnitContainer* const unit = GetOwnerUnit(unitTemplate)) {
        return Format("%s (%s)", unit->GetProgramName(), kind);
    }
    return Format("%s (%s)", page->Caption(), kind);
}

// A unit of the user's own writes its description for people: its first paragraph is enough. A library's short
// text is shown whole.
std::string Description(const TCustomUnitTemplate& unitTemplate) {
    const TUnitKind kind = unitTemplate.UnitKind();
    if (kind != ukLib && kind != ukUser) return unitTemplate.UnitDescript();
    return ShortDescription(unitTemplate.UnitDescript());
}

constexpr int kLineEndReach = 4;  // units from a crossing's centre within which a line end meets it

// Joined by ";", an entry with a blank or a ";" enclosed in blanks.
std::string JoinNames(const TStringList& names) {
    const std::string text = names.DelimitedText({.delimiter = ';', .quote = ' '});
    return std::string{Trim(text)};
}

// What lies at a line end, in the diagram's units: a crossing, or the pin of a data or executable element.
void AddEndEntry(TControl& control, TPoint end, TStringList& list) {
    auto* const original = dynamic_cast<IVelScaleTool*>(&control);
    if (original == nullptr) return;
    const TPoint local = end - original->GetOrigRect().TopLeft();
    if (auto* const cross = dynamic_cast<TIecLineCrossElement*>(&control)) {
        const TRect rect = cross->OrigSize().OrigRect();
        const TPoint centre{rect.Width() / 2, rect.Height() / 2};
        if (std::abs(local.x - centre.x) <= kLineEndReach && std::abs(local.y - centre.y) <= kLineEndReach) {
            list.Add(cross->Name());
        }
        return;
    }
    auto* const pinned = dynamic_cast<TIecPinnedElement*>(&control);
    if (pinned == nullptr) return;
    const bool data = dynamic_cast<TIecDataElement*>(pinned) != nullptr;
    const bool exec = dynamic_cast<TIecExecElement*>(pinned) != nullptr;
    if (!data && !exec) return;
    const std::string title = pinned->GetHintTitle();
    if (const std::optional<int> pin = FindInputPinAt(*pinned, local)) {
        list.Add(data ? Format("%s.IN", title) : Format("%s.IN%d", title, *pin));
    }
    if (const std::optional<int> pin = FindOutputPinAt(*pinned, local)) {
        list.Add(data ? Format("%s.OUT", title) : Format("%s.OUT%d", title, *pin));
    }
}

// The point binding of a declaration, as the hint of its element tells it.
std::string PointBindingText(const TIecLinkedElement& element, const TCustomDeclaration* declaration) {
    const TFbdContainer* const diagram = element.Diagram();
    if (diagram == nullptr || declaration == nullptr || declaration->GetPointLinkState() == TPointLinkState::None) {
        return "(Нет)"_cp;
    }
    return diagram->DescribePointBinding(declaration->PointId(), declaration->PointField(), declaration->PointAccess());
}

}  // namespace

void TIecUnitElement::GetHintLines(TStringList& lines) {
    const TCustomUnitTemplate* const unitTemplate = Template();
    const std::string place = unitTemplate != nullptr ? DeclarationPlace(*unitTemplate) : std::string{};
    const std::string description = unitTemplate != nullptr ? Description(*unitTemplate) : std::string{};
    if (auto* const block = dynamic_cast<TIecBlockElement*>(this)) {
        lines.Add("Функц. блок: "_cp + GetHintTitle());
        lines.Add("Объявлен: "_cp + place);
        lines.Add("Переменная: "_cp + (block->BlockVarName().empty() ? std::string{}
                                                                     : Format("%s (%s)", block->BlockVarName(),
                                                                              VarClassToStr(block->BlockVarClass()))));
    } else {
        lines.Add("Функция: "_cp + GetHintTitle());
        lines.Add("Объявлена: "_cp + place);
    }
    lines.Add("Описание: "_cp + description);
}

}  // namespace velmora

namespace velmora {

std::string TFbdContainer::DescribePointBinding(std::int32_t pointId, std::int32_t field, IecPointAccess access) const {
    std::string point;
    if (pointId == 0) {
        point = "(Нет)"_cp;
    } else if (!OnGetPointName) {
        point = std::to_string(pointId);
    } else {
        std::string name;
        std::int32_t number = 0;
        point = OnGetPointName(pointId, name, number) ? Format("%s (номер %d)"_cp, name, pointId)
                                                      : std::string{"(Точка удалена)"_cp};
    }
    const std::string fieldText = field == 0 ? std::string{"(Нет)"_cp} : std::string{PointFieldToIdent(field)};
    return Format("%s, поле %s, доступ %s"_cp, point, fieldText, PointAccessToStr(access));
}

void TIecVarElement::GetHintLines(TStringList& lines) {
    const bool bound = !varName_.empty();
    lines.Add("Переменная: "_cp + GetHintTitle());
    lines.Add("Тип: "_cp + (bound ? GetTypeNoText(TypeNo()) : std::string{}));
    lines.Add("Объявлена: "_cp + (bound ? VarClassToStr(varClass_) : std::string{}));
    const TCustomVar* const variable = bound ? FindVarByNameAndClass(NameAfterDot(varName_), varClass_) : nullptr;
    lines.Add("Привязка к точке: "_cp + PointBindingText(*this, variable));
}

void TIecNamedConstElement::GetHintLines(TStringList& lines) {
    lines.Add("Константа: "_cp + GetHintTitle());
    lines.Add("Тип: "_cp + GetTypeNoText(TypeNo()));
    lines.Add("Значение: "_cp + GetValue());
    if (constName_.empty()) return;
    lines.Add("Объявлена: "_cp + ConstClassToStr(constClass_));
    const TCustomConst* const constant = FindConstByNameAndClass(NameAfterDot(constName_), constClass_);
    lines.Add("Привязка к точке: "_cp + PointBindingText(*this, constant));
}

void TIecLineElement::AddHint(TStringList& lines) {
    lines.Add("Линия: "_cp + Name());
    TFbdContainer* const diagram = FindFbdContainer(this);
    TStringList starts;
    TStringList ends;
    if (diagram != nullptr && GetNodeCount() >= MinNodeCount()) {
        const TPoint start = GetDockPoint(1);
        const TPoint end = GetDockPoint(2);
        for (TControl* const control : diagram->Controls()) {
            if (control == this) continue;
            AddEndEntry(*control, start, starts);
            AddEndEntry(*control, end, ends);
        }
    }
    lines.Add("Начало: "_cp + JoinNames(starts));
    lines.Add("Конец: "_cp + JoinNames(ends));
}

void TIecLineCrossElement::AddHint(TStringList& lines) {
    lines.Add("Пересечение линий: "_cp + Name());
    TFbdContainer* const diagram = FindFbdContainer(this);
    if (diagram == nullptr) return;
    const TPoint centre = BoundsRect().Center();
    TStringList names;
    for (TControl* const control : diagram->Controls()) {
        auto* const line = dynamic_cast<TIecLineElement*>(control);
        if (line != nullptr && line->HitTest(centre - line->BoundsRect().TopLeft())) names.Add(line->Name());
    }
    lines.Add("Линии: "_cp + JoinNames(names));
}

}  // namespace velmora
