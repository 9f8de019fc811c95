#include "platform/components/writer.h"

#include <array>
#include <charconv>

#include "platform/base/ident_map.h"
#include "platform/base/string_list.h"
#include "platform/components/class_info.h"
#include "platform/components/collection.h"
#include "platform/components/filer.h"
#include "platform/components/text/printer.h"
#include "platform/components/value_nodes.h"

namespace velmora {
namespace {

struct Roots {
    const TComponent& own;
    const TComponent* ancestor = nullptr;
};

TValueNode CollectionToNode(TCollection& collection, const TComponent& root);

// Where written properties go: into a tree's list, or straight into the text.
class PropertySink {
public:
    explicit PropertySink(TTreeList<TPropertyNode>& nodes) : nodes_{&nodes} {}
    explicit PropertySink(TTextPrinter& printer) : printer_{&printer} {}

    void Emit(std::string_view path, std::string_view name, TValueNode value) {
        if (printer_ != nullptr) return printer_->Property(path, name, value);
        TPropertyNode& property = nodes_->emplace_back();
        property.name.reserve(path.size() + name.size());
        property.name.append(path).append(name);
        property.value = std::move(value);
    }

    // A published property's value: ordinals and strings go to the text as they stand, without a node between.
    void Emit(std::string_view path, std::string_view name, const TypeInfo& type, const PropertyValue& value) {
        if (printer_ != nullptr && type.kind == TypeKind::String) {
            return printer_->StringProperty(path, name, ValueAs<std::string>(value));
        }
        if (printer_ != nullptr && type.kind != TypeKind::Float && type.kind != TypeKind::Set) {
            std::array<char, 24> digits;
            return printer_->WordProperty(path, name, OrdinalText(type, ValueAs<std::int64_t>(value), digits));
        }
        Emit(path, name, ValueToNode(type, value));
    }

private:
    // What OrdinalToText gives, in `digits` when it is a number.
    static std::string_view OrdinalText(const TypeInfo& type, std::int64_t value, std::array<char, 24>& digits) {
        if (const auto name = IntToIdent(value, type.names)) return *name;
        const std::to_chars_result printed =
            type.IsUnsigned64() ? std::to_chars(digits.begin(), digits.end(), static_cast<std::uint64_t>(value))
                                : std::to_chars(digits.begin(), digits.end(), value);
        return {digits.data(), static_cast<std::size_t>(printed.ptr - digits.data())};
    }

    TTreeList<TPropertyNode>* nodes_ = nullptr;
    TTextPrinter* printer_ = nullptr;
};

// Writes the published and the defined properties of one object, under a path that is empty or ends with a dot.
class PropertyWriter final : public TFiler {
public:
    PropertyWriter(PropertySink out, Roots roots, TPersistent* ancestor, std::string path = {})
        : out_{out}, roots_{roots}, ancestor_{ancestor}, path_{std::move(path)} {}

    void Write(TPersistent& object) {
        for (const PropertyInfo& property : object.Class().Properties()) {
            if (property.IsStored(object)) WritePublished(object, property);
        }
        object.DefineProperties(*this);
    }

    void DefineProperty(std::string_view name, ReadProc, WriteProc write, bool hasData) override {
        if (hasData && write) Emit(name, write());
    }

    void DefineCollection(std::string_view name, TCollection& collection, TCollection* ancestorCollection,
                          bool hasData) override {
        if (!hasData) return;
        TValueNode items = CollectionToNode(collection, roots_.own);
        const bool comparable = ancestorCollection != nullptr && roots_.ancestor != nullptr && !storeAll_;
        if (!comparable || items != CollectionToNode(*ancestorCollection, *roots_.ancestor))
            Emit(name, std::move(items));
    }

    TPersistent* Ancestor() const override { return ancestor_; }

private:
    void WritePublished(TPersistent& object, const PropertyInfo& property) {
        // The ancestor may be of a base class that lacks the property.
        const bool inherited = ancestor_ != nullptr && ancestor_->InheritsFrom(property.DeclaringClass());
        if (property.IsStoredInPlace()) {
            return WriteInPlace(property, property.GetObject(object),
                                inherited ? property.GetObject(*ancestor_) : nullptr);
        }
        const PropertyValue value = property.GetValue(object);
        // Under a full store every property is written, so what it would be compared with is not asked for.
        const auto known = storeAll_   ? std::nullopt
                           : inherited ? std::optional{property.GetValue(*ancestor_)}
                                       : property.DefaultValue(object);
        if (property.Kind() == TypeKind::Reference) {
            WriteReference(property.Name(), value, known, inherited ? *roots_.ancestor : roots_.own);
        } else if (storeAll_ || known != value) {
            out_.Emit(path_, property.Name(), property.Type(), value);
        }
    }

    void WriteReference(std::string_view name, const PropertyValue& value, const std::optional<PropertyValue>& known,
                        const TComponent& knownRoot) {
        const auto nameOf = [](const PropertyValue& target, const TComponent& root) {
            return ReferenceName(dynamic_cast<TComponent*>(ValueAs<TObject*>(target)), root);
        };
        const std::string target = nameOf(value, roots_.own);
        if (storeAll_ || !known || target != nameOf(*known, knownRoot)) Emit(name, TValueNode::Identifier(target));
    }

    void WriteInPlace(const PropertyInfo& property, TObject* object, TObject* ancestorObject) {
        if (object == nullptr) return;
        const std::string prefix = std::string{property.Name()} + '.';
        if (property.Kind() == TypeKind::StringList) {
            return WriteLines(prefix, As<TStringList>(*object), static_cast<TStringList*>(ancestorObject));
        }
        PropertyWriter{out_, roots_, static_cast<TPersistent*>(ancestorObject), path_ + prefix}.Write(
            static_cast<TPersistent&>(*object));
        if (property.Kind() == TypeKind::Collection) {
            DefineCollection(property.Name(), As<TCollection>(*object), static_cast<TCollection*>(ancestorObject),
                             true);
        }
    }

    void WriteLines(const std::string& prefix, const TStringList& lines, const TStringList* ancestorLines) {
        const bool known = ancestorLines != nullptr ? lines == *ancestorLines : lines.Empty();
        if (storeAll_ || !known) Emit(prefix + std::string{kStringsName}, LinesToNode(lines));
    }

    void Emit(std::string_view name, TValueNode value) { out_.Emit(path_, name, std::move(value)); }

    PropertySink out_;
    const Roots roots_;
    TPersistent* const ancestor_;
    const std::string path_;
    const bool storeAll_ = IsStoringAllProperties();
};

TValueNode CollectionToNode(TCollection& collection, const TComponent& root) {
    TValueNode node{.kind = TValueKind::Collection};
    for (int i = 0; i < collection.Count(); ++i) {
        TNodeScratch<TPropertyNode> properties;
        PropertyWriter{PropertySink{properties.List()}, Roots{root}, nullptr}.Write(collection.Item(i));
        node.items.push_back({.properties = properties.Take()});
    }
    return node;
}

TObjectKeyword KeywordOf(const TComponent* ancestor) {
    return ancestor != nullptr ? TObjectKeyword::Inherited : TObjectKeyword::Object;
}

class TreeWriter {
public:
    explicit TreeWriter(Roots roots) : roots_{roots} {}

    TObjectNode WriteAlone(TComponent& component, TComponent* ancestor) const {
        TObjectNode node{.keyword = KeywordOf(ancestor),
                         .name = component.Name(),
                         .className = std::string{component.Class().StoredName()}};
        TNodeScratch<TPropertyNode> written;
        PropertyWriter{PropertySink{written.List()}, roots_, ancestor}.Write(component);
        node.properties = written.Take();
        return node;
    }

    TObjectNode Write(TComponent& component, TComponent* ancestor) const {
        TObjectNode node = WriteAlone(component, ancestor);
        const std::vector<Child> children = Children(component, ancestor);
        node.children.reserve(children.size());
        for (const Child& child : children)
            node.children.emplace_back(Write(*child.component, child.ancestor)).position = child.position;
        return node;
    }

    // The text that printing Write's tree gives, printed as it is written.
    void Print(TComponent& component, TComponent* ancestor, std::optional<int> position, bool withChildren,
               TTextPrinter& printer) const {
        printer.BeginObject(KeywordOf(ancestor), component.Name(), component.Class().StoredName(), position);
        PropertyWriter{PropertySink{printer}, roots_, ancestor}.Write(component);
        if (withChildren) {
            for (const Child& child : Children(component, ancestor))
                Print(*child.component, child.ancestor, child.position, true, printer);
        }
        printer.EndObject();
    }

private:
    struct Match {
        TComponent* component = nullptr;
        int index = -1;  // among the children of the parent's ancestor
    };

    struct Child {
        TComponent* component;
        TComponent* ancestor;
        std::optional<int> position;  // when it stands elsewhere among the ancestor's children
    };

    std::vector<Child> Children(TComponent& component, TComponent* ancestor) const {
        const TComponentList children = component.Children(&roots_.own);
        const CaselessMap<Match> candidates = ChildrenByName(ancestor);
        std::vector<Child> matched;
        matched.reserve(children.size());
        for (TComponent* const child : children) {
            const int index = static_cast<int>(matched.size());
            const Match match = FindAncestor(*child, candidates);
            const bool moved = match.component != nullptr && match.index != index;
            matched.push_back({child, match.component, moved ? std::optional{index} : std::nullopt});
        }
        return matched;
    }

    CaselessMap<Match> ChildrenByName(TComponent* ancestor) const {
        CaselessMap<Match> children;
        if (ancestor == nullptr) return children;
        int index = 0;
        for (TComponent* const child : ancestor->Children(roots_.ancestor)) {
            if (!child->Name().empty()) children.emplace(child->Name(), Match{child, index});
            ++index;
        }
        return children;
    }

    Match FindAncestor(const TComponent& child, const CaselessMap<Match>& candidates) const {
        Match match;
        if (const auto found = candidates.find(child.Name()); found != candidates.end()) {
            match = found->second;
        } else if (roots_.ancestor != nullptr && child.Owner() == &roots_.own) {
            match.component = roots_.ancestor->FindComponent(child.Name());  // it has moved to another parent
        }
        const bool sameClass =
            match.component != nullptr && match.component->Class().StoredName() == child.Class().StoredName();
        return sameClass ? match : Match{};
    }

    const Roots roots_;
};

}  // namespace

TObjectNode WriteRootComponent(TComponent& root, TComponent* ancestor) {
    return TreeWriter{{root, ancestor}}.Write(root, ancestor);
}

std::string WriteRootComponentText(TComponent& root, TComponent* ancestor) {
    TTextPrinter printer;
    TreeWriter{{root, ancestor}}.Print(root, ancestor, std::nullopt, true, printer);
    return printer.Finish();
}

TObjectNode WriteComponent(TComponent& component, bool ignoreChildren) {
    const TreeWriter writer{{component.Owner() != nullptr ? *component.Owner() : component}};
    return ignoreChildren ? writer.WriteAlone(component, nullptr) : writer.Write(component, nullptr);
}

std::string WriteComponentText(TComponent& component, bool ignoreChildren) {
    std::string text;
    WriteComponentText(component, ignoreChildren, text);
    return text;
}

void WriteComponentText(TComponent& component, bool ignoreChildren, std::string& text) {
    const TreeWriter writer{{component.Owner() != nullptr ? *component.Owner() : component}};
    TTextPrinter printer{std::move(text)};
    writer.Print(component, nullptr, std::nullopt, !ignoreChildren, printer);
    text = printer.Finish();
}

bool CollectionsEqual(TCollection& first, const TComponent& firstRoot, TCollection& second,
                      const TComponent& secondRoot) {
    return CollectionToNode(first, firstRoot) == CollectionToNode(second, secondRoot);
}

}  // namespace velmora
