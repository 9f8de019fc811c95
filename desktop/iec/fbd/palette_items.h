// The palette's items of function block diagrams and of Structured Text: each FBD item names the element it makes and
// binds it, once made, to the variable, constant, function or block that it carries; an ST item carries a statement.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/designer/base/element_palette.h"
#include "desktop/iec/model/language/enumerations.h"
#include "platform/base/object.h"

namespace velmora {

class TCustomUnitTemplate;

// What the tag of an FBD item says its data is.
enum class FbdItemTag : int {
    None = 0,
    Variable = 1,       // TFbdDeclarationRecord
    Constant = 2,       // TFbdDeclarationRecord
    FunctionName = 3,   // TFbdUnitNameRecord
    BlockName = 4,      // TFbdUnitNameRecord
    BlockInstance = 5,  // TFbdDeclarationRecord
    UnitTemplate = 6,   // TCustomUnitTemplate*, not owned
};

inline constexpr std::size_t kFbdItemNameLimit = 35;

// A name of at most 35 characters and the variable's or constant's class.
struct TFbdDeclarationRecord {
    std::string name;
    int declarationClass = 0;  // TVarClass or TConstClass
};

struct TFbdUnitNameRecord {
    std::string name;
    TUnitKind kind = ukNone;
};

// The element ids of the palette, which are the kind codes of the elements.
enum class FbdItemId : int {
    Line = 10,
    LineCross = 12,
    Text = 13,
    Label = 14,
    Variable = 16,
    NamedConst = 18,
    Goto = 21,
    Return = 22,
    Function = 24,
    Block = 25,
};

class TIecElementItem : public TElementItem {
public:
    TIecElementItem(FbdItemId id, const ClassInfo& elementClass);

    FbdItemId Id() const { return static_cast<FbdItemId>(elementType); }
    FbdItemTag Tag() const { return static_cast<FbdItemTag>(dataKind); }
    void SetDeclaration(FbdItemTag tag, std::string_view name, int declarationClass);
    void SetUnitName(FbdItemTag tag, std::string_view name, TUnitKind kind);
    void SetUnitTemplate(TCustomUnitTemplate* unitTemplate);
    TCustomUnitTemplate* UnitTemplate() const;
};

#define VELMORA_FBD_ITEM(Name)                              \
    class Name : public TIecElementItem {                   \
    public:                                                 \
        Name();                                             \
        void InitComponent(TComponent& component) override; \
    };

VELMORA_FBD_ITEM(TIecLineElementItem)
VELMORA_FBD_ITEM(TIecLineCrossElementItem)
VELMORA_FBD_ITEM(TIecTextElementItem)
VELMORA_FBD_ITEM(TIecVarElementItem)
VELMORA_FBD_ITEM(TIecNamedConstElementItem)
VELMORA_FBD_ITEM(TIecLabelElementItem)
VELMORA_FBD_ITEM(TIecGotoElementItem)
VELMORA_FBD_ITEM(TIecReturnElementItem)
VELMORA_FBD_ITEM(TIecFunctionElementItem)
VELMORA_FBD_ITEM(TIecBlockElementItem)
#undef VELMORA_FBD_ITEM

// A statement template of the Structured Text page.
class TStElementItem : public TElementItem {
public:
    TStElementItem() { kind = TElementItemKind::CodeTemplate; }

    std::string templateText;
};

// What a palette drags: one of its items, which stays the palette's.
class TPaletteItemObject : public TObject {
public:
    explicit TPaletteItemObject(const TElementItem& item) : item_{item} {}
    const TElementItem& Item() const { return item_; }

private:
    const TElementItem& item_;
};

class TCustomUnitContainer;

// Whether the item may be dropped where `scope` is edited: anything but a block call into a function.
bool CanDropItem(const TElementItem& item, const TCustomUnitContainer* scope);

std::unique_ptr<TStElementItem> NewStTemplateItem(std::string_view caption, int index, int value,
                                                  std::string_view templateText);
// The seven statements of the ST page, in their order.
std::vector<std::unique_ptr<TStElementItem>> MakeStTemplateItems();

}  // namespace velmora
