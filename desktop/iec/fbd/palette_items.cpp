#include "desktop/iec/fbd/palette_items.h"

#include "desktop/iec/fbd/data_elements.h"
#include "desktop/iec/fbd/exec_elements.h"
#include "desktop/iec/fbd/line_elements.h"
#include "desktop/iec/fbd/unit_elements.h"
#include "desktop/iec/model/units/unit.h"
#include "desktop/iec/model/units/unit_template.h"
#include "platform/os/cp1251.h"

namespace velmora {

namespace {

constexpr int kStTemplateImage = 30;

struct StTemplate {
    std::string_view caption;
    std::string_view text;
};

constexpr StTemplate kStTemplates[] = {
    {"FOR", "FOR (* index *) := (* min *) TO (* max *) (* BY step *) DO\r\n  (* your code here *)\r\nEND_FOR;"},
    {"IF THEN ELSE",
     "IF (* bool_expression *) THEN\r\n  (* your code here *)\r\nELSIF (* expression *) THEN\r\n  (* your code here "
     "*)\r\nELSE\r\n  (* your code here *)\r\nEND_IF;"},
    {"CASE",
     "CASE (* int_expression *) OF\r\n  1: (* your code here *)\r\n  2..5: (* your code here *)\r\nELSE\r\n  (* your "
     "code here *)\r\nEND_CASE;"},
    {"REPEAT", "REPEAT\r\n  (* your code here *)\r\nUNTIL (* bool_expression *)\r\nEND_REPEAT;"},
    {"WHILE", "WHILE (* bool_expression *) DO\r\n  (* your code here *)\r\nEND_WHILE;"},
    {"RETURN", "RETURN;"},
    {"EXIT", "EXIT;"},
};

template <class Record>
const Record* RecordOf(const TElementItem& item) {
    return std::any_cast<Record>(&item.data);
}

}  // namespace

TIecElementItem::TIecElementItem(FbdItemId id, const ClassInfo& elementClass) {
    kind = TElementItemKind::Element;
    elementType = static_cast<int>(id);
    this->elementClass = &elementClass;
    creationKind = id == FbdItemId::Line ? TCreationKind::Nodes : TCreationKind::ClickRect;
}

void TIecElementItem::SetDeclaration(FbdItemTag tag, std::string_view name, int declarationClass) {
    SetData(static_cast<int>(tag),
            TFbdDeclarationRecord{std::string{name.substr(0, kFbdItemNameLimit)}, declarationClass});
}

void TIecElementItem::SetUnitName(FbdItemTag tag, std::string_view name, TUnitKind unitKind) {
    SetData(static_cast<int>(tag), TFbdUnitNameRecord{std::string{name}, unitKind});
}

void TIecElementItem::SetUnitTemplate(TCustomUnitTemplate* unitTemplate) {
    SetData(static_cast<int>(FbdItemTag::UnitTemplate), unitTemplate);
}

TCustomUnitTemplate* TIecElementItem::UnitTemplate() const {
    if (Tag() != FbdItemTag::UnitTemplate) return nullptr;
    const auto* const held = std::any_cast<TCustomUnitTemplate*>(&data);
    return held != nullptr ? *held : nullptr;
}

#define VELMORA_PLAIN_ITEM(Item, Id, Element)                                \
    Item::Item() : TIecElementItem{FbdItemId::Id, Element::StaticClass()} {} \
    void Item::InitComponent(TComponent& /*component*/) {}

VELMORA_PLAIN_ITEM(TIecLineElementItem, Line, TIecLineElement)
VELMORA_PLAIN_ITEM(TIecLineCrossElementItem, LineCross, TIecLineCrossElement)
VELMORA_PLAIN_ITEM(TIecTextElementItem, Text, TIecTextElement)
VELMORA_PLAIN_ITEM(TIecLabelElementItem, Label, TIecLabelElement)
VELMORA_PLAIN_ITEM(TIecGotoElementItem, Goto, TIecGotoElement)
VELMORA_PLAIN_ITEM(TIecReturnElementItem, Return, TIecReturnElement)
#undef VELMORA_PLAIN_ITEM

TIecVarElementItem::TIecVarElementItem() : TIecElementItem{FbdItemId::Variable, TIecVarElement::StaticClass()} {}

void TIecVarElementItem::InitComponent(TComponent& component) {
    auto* const element = dynamic_cast<TIecVarElement*>(&component);
    const auto* const record = RecordOf<TFbdDeclarationRecord>(*this);
    if (element == nullptr || Tag() != FbdItemTag::Variable || record == nullptr) return;
    AssignVarElementName(*element, record->name, static_cast<TVarClass>(record->declarationClass));
}

TIecNamedConstElementItem::TIecNamedConstElementItem()
    : TIecElementItem{FbdItemId::NamedConst, TIecNamedConstElement::StaticClass()} {}

void TIecNamedConstElementItem::InitComponent(TComponent& component) {
    auto* const element = dynamic_cast<TIecNamedConstElement*>(&component);
    const auto* const record = RecordOf<TFbdDeclarationRecord>(*this);
    if (element == nullptr || Tag() != FbdItemTag::Constant || record == nullptr) return;
    AssignNamedConstElementName(*element, record->name, static_cast<TConstClass>(record->declarationClass));
}

TIecFunctionElementItem::TIecFunctionElementItem()
    : TIecElementItem{FbdItemId::Function, TIecFunctionElement::StaticClass()} {}

void TIecFunctionElementItem::InitComponent(TComponent& component) {
    auto* const element = dynamic_cast<TIecFunctionElement*>(&component);
    if (element == nullptr) return;
    if (Tag() == FbdItemTag::UnitTemplate) {
        element->SetTemplate(UnitTemplate());
    } else if (const auto* const record = RecordOf<TFbdUnitNameRecord>(*this);
               record != nullptr && Tag() == FbdItemTag::FunctionName) {
        element->SetTemplate(element->FindFunctionTemplateByKind(record->name, record->kind));
    }
}

TIecBlockElementItem::TIecBlockElementItem() : TIecElementItem{FbdItemId::Block, TIecBlockElement::StaticClass()} {}

void TIecBlockElementItem::InitComponent(TComponent& component) {
    auto* const element = dynamic_cast<TIecBlockElement*>(&component);
    if (element == nullptr) return;
    if (Tag() == FbdItemTag::UnitTemplate) {
        element->SetTemplate(UnitTemplate());
    } else if (const auto* const name = RecordOf<TFbdUnitNameRecord>(*this);
               name != nullptr && Tag() == FbdItemTag::BlockName) {
        element->SetTemplate(element->FindBlockTemplateByKind(name->name, name->kind));
        element->ClearInstance();
    } else if (const auto* const instance = RecordOf<TFbdDeclarationRecord>(*this);
               instance != nullptr && Tag() == FbdItemTag::BlockInstance) {
        AssignBlockVarElementName(*element, instance->name, static_cast<TVarClass>(instance->declarationClass));
    }
}

bool CanDropItem(const TElementItem& item, const TCustomUnitContainer* scope) {
    return item.elementClass != &TIecBlockElement::StaticClass() || dynamic_cast<const TFunction*>(scope) == nullptr;
}

std::unique_ptr<TStElementItem> NewStTemplateItem(std::string_view caption, int index, int value,
                                                  std::string_view templateText) {
    auto item = TElementItem::CreateItem<TStElementItem>(caption, index);
    item->value = value;
    item->templateText = templateText;
    return item;
}

std::vector<std::unique_ptr<TStElementItem>> MakeStTemplateItems() {
    std::vector<std::unique_ptr<TStElementItem>> items;
    for (const StTemplate& entry : kStTemplates) {
        items.push_back(NewStTemplateItem(entry.caption, kStTemplateImage, 0, entry.text));
    }
    return items;
}

}  // namespace velmora
