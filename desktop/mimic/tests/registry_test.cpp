#include "desktop/mimic/registry/scheme_classes.h"

#include <gtest/gtest.h>

#include <functional>

#include "desktop/designer/base/design_classes.h"
#include "desktop/mimic/scheme/scheme_text.h"
#include "platform/components/class_info.h"
#include "platform/components/collection.h"
#include "platform/components/filer.h"
#include "platform/components/reader.h"
#include "platform/components/writer.h"
#include "tests/support/mimic/mimic_host.h"

using namespace velmora;

namespace {

// A value unlike the present one that the property's type allows.
std::optional<PropertyValue> OtherValue(const PropertyInfo& property, const TPersistent& object) {
    const TypeInfo& type = property.Type();
    const PropertyValue now = property.GetValue(object);
    switch (type.kind) {
        case TypeKind::Boolean: return std::int64_t{std::get<std::int64_t>(now) == 0 ? 1 : 0};
        case TypeKind::Integer: return std::int64_t{std::get<std::int64_t>(now) == 7 ? 8 : 7};
        case TypeKind::Enumeration: {
            const std::int64_t value = std::get<std::int64_t>(now);
            for (const TIdentMapEntry& entry : type.names) {
                if (entry.value != value) return std::int64_t{entry.value};
            }
            return std::nullopt;
        }
        case TypeKind::String: return std::string{"7"};
        case TypeKind::Float: return 7.25;
        default: return std::nullopt;
    }
}

// Calls the visitor with every object whose properties the text holds: the object itself, the objects its
// properties hold in place and the items of its collections, depth first. With `grow`, each collection first gets
// one item more, so that the items are checked too.
void ForEachStoredObject(TPersistent& object, bool grow, const std::function<void(TPersistent&)>& visit) {
    visit(object);
    if (auto* const collection = dynamic_cast<TCollection*>(&object)) {
        if (grow) collection->Add();
        for (int i = 0; i < collection->Count(); ++i) ForEachStoredObject(collection->Item(i), grow, visit);
    }
    for (const PropertyInfo& property : object.Class().Properties()) {
        if (!property.IsStoredInPlace() || !property.IsStored(object)) continue;
        if (auto* const inner = dynamic_cast<TPersistent*>(property.GetObject(object))) {
            ForEachStoredObject(*inner, grow, visit);
        }
    }
}

}  // namespace

// Every class that a scheme text may name: a new one stores nothing that it was not given, and whatever each
// property is set to comes back from the text.
TEST(Registry, EveryClassKeepsItsDefaultsAndItsValues) {
    MimicHost host{TSchemeMode::Design};
    // Not the scheme itself, which would adopt lists and free the ones it had.
    TComponent& holder = *New<TComponent>(&host.Scheme());
    int checked = 0;
    for (const TDesignClassInfo& entry : GetDesignClassList()) {
        const ClassInfo& info = *entry.componentClass;
        if (!info.CanCreate() || !info.InheritsFrom(TComponent::StaticClass()) ||
            info.InheritsFrom(TCustomScheme::StaticClass())) {
            continue;
        }
        SCOPED_TRACE(std::string{info.Name()});
        TComponent& fresh = *info.CreateComponent(&holder);
        fresh.SetName("Fresh");
        // Objects held in place too, such as an element's conditions. Collection items are left out: an animation's
        // own default item stores that it is one.
        ForEachStoredObject(fresh, false, [](TPersistent& object) {
            if (dynamic_cast<TCollectionItem*>(&object) != nullptr) return;
            for (const PropertyInfo& property : object.Class().Properties()) {
                // A text without a declared default is written whenever it is not empty.
                const auto fallback = property.DefaultValue(object);
                const bool declared =
                    fallback && !(property.Kind() == TypeKind::String && ValueAs<std::string>(*fallback).empty());
                if (property.IsStored(object) && declared && !property.IsStoredInPlace()) {
                    EXPECT_TRUE(property.IsDefault(object))
                        << object.Class().Name() << "." << property.Name() << " = " << property.GetText(object);
                }
            }
        });

        TComponent& changed = *info.CreateComponent(&holder);
        changed.SetName("Changed");
        // The flags that follow the parent first: setting the value they follow clears them, as in a designer.
        ForEachStoredObject(changed, true, [](TPersistent& object) {
            for (const bool parentFlags : {true, false}) {
                for (const PropertyInfo& property : object.Class().Properties()) {
                    if (!property.IsStorable() || property.IsStoredInPlace()) continue;
                    if (property.Name().starts_with("Parent") != parentFlags) continue;
                    // It names an executor of the menu; another name would name none.
                    if (property.Name() == "ExecItemsName") continue;
                    if (const auto other = OtherValue(property, object)) {
                        try {
                            property.SetValue(object, *other);
                        } catch (const Exception&) {
                        }
                    }
                }
            }
        });
        // Name = text of every stored value, nested ones included, in the order of the walk.
        const auto texts = [](TComponent& root) {
            std::vector<std::string> found;
            ForEachStoredObject(root, false, [&found](TPersistent& object) {
                found.push_back(std::string{object.Class().Name()});
                for (const PropertyInfo& property : object.Class().Properties()) {
                    if (property.IsStorable() && !property.IsStoredInPlace() &&
                        property.Kind() != TypeKind::Reference) {
                        found.push_back(std::string{property.Name()} + " = " + property.GetText(object));
                    }
                }
            });
            return found;
        };
        const std::vector<std::string> written = texts(changed);
        const TObjectNode node = WriteComponent(changed);
        changed.Free();
        TComponentReader reader;
        TComponent* const read = reader.ReadChild(node, holder, holder);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(texts(*read), written);
        read->Free();
        fresh.Free();
        ++checked;
    }
    EXPECT_GE(checked, 40);
}

TEST(Registry, PrefixesNameNewComponents) {
    MimicHost host{TSchemeMode::Design};
    EXPECT_EQ(GetClassNamePrefix(TSchemeVar::StaticClass()), "SchemeVar");
    EXPECT_EQ(GetClassCaption(TSchemeExchangeInfo::StaticClass()), "");
    EXPECT_EQ(host.Scheme().UniqueName("SchemeVar"), "SchemeVar1");
    const Owned<TScheme> scheme = TextToScheme(
        "object Scheme: TScheme\r\n  SourceVersion = 0\r\n  object Info: TSchemeExchangeInfo\r\n"
        "    ObjectTypes = (\r\n      'seoInfo'\r\n      'seoVar')\r\n  end\r\nend\r\n");
    const auto* const info = dynamic_cast<TSchemeExchangeInfo*>(scheme->FindComponent("Info"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->objectTypes, (std::vector<int>{1, 2}));
}
