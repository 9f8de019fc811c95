#include "platform/components/reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/base/format.h"
#include "platform/base/same_bytes.h"
#include "platform/base/scope_exit.h"
#include "platform/base/string_list.h"
#include "platform/components/collection.h"
#include "platform/components/filer.h"
#include "platform/components/text/parser.h"
#include "platform/components/update_bracket.h"
#include "platform/components/value_nodes.h"

namespace velmora {
namespace {

// The kinds that NodeToValue reads as one number.
bool IsPlainOrdinal(TypeKind kind) {
    return kind == TypeKind::Integer || kind == TypeKind::Boolean || kind == TypeKind::Enumeration;
}

std::string PlainMessage(const char* reason) {
    return reason;
}

std::string PropertyMessage(const TPersistent* object, std::string_view property, const char* reason) {
    const auto* const component = dynamic_cast<const TComponent*>(object);
    std::string_view subject = object != nullptr ? object->ClassName() : "";
    if (component != nullptr && !component->Name().empty()) subject = component->Name();
    return Format("Error reading %s.%s: %s", subject, property, reason);
}

const TComponent* Container(const TComponent& component) {
    return component.GetParentComponent() != nullptr ? component.GetParentComponent() : component.Owner();
}

int Height(TComponent& component, const TComponent& root) {
    int height = 0;
    for (TComponent* const child : component.Children(&root)) height = std::max(height, 1 + Height(*child, root));
    return height;
}

// A moved component takes its children along, so a shallow text could otherwise build a tree of any depth.
void CheckMove(TComponent& component, const TComponent& newParent, const TComponent& root) {
    int depth = Height(component, root);
    for (const TComponent* outer = &newParent; outer != nullptr; outer = Container(*outer), ++depth) {
        if (outer == &component) throw EComponentError{Format("Component %s cannot contain itself", component.Name())};
    }
    if (depth > kMaxTextNesting) throw EComponentError{"Nesting too deep"};
}

}  // namespace

// Picks one name out of an object's defined properties.
class TReader::DefinedPropertyReader final : public TFiler {
public:
    DefinedPropertyReader(TReader& reader, std::string_view name, const TValueNode& value)
        : reader_{reader}, name_{name}, value_{value} {}

    bool Found() const { return found_; }

    void DefineProperty(std::string_view name, ReadProc read, WriteProc, bool) override {
        if (read && Claim(name)) read(value_);
    }

    void DefineCollection(std::string_view name, TCollection& collection, TCollection*, bool) override {
        if (Claim(name)) reader_.ReadCollection(collection, value_);
    }

private:
    bool Claim(std::string_view name) { return EqualsNoCaseAscii(name, name_) && !std::exchange(found_, true); }

    TReader& reader_;
    const std::string_view name_;
    const TValueNode& value_;
    bool found_ = false;
};

bool TUnresolvedReference::Resolve(TComponent& root) const {
    if (!instance) return true;
    TComponent* const target = FindReferenced(name, root);
    if (target != nullptr) property->SetObject(*instance, target);
    return target != nullptr;
}

// Does one step of the read that may fail without ending the rest.
template <class Work, class Describe>
void TReader::Attempt(Work work, Describe describe) {
    try {
        work();
    } catch (const EReadError&) {
        throw;  // an inner step has asked already
    } catch (const std::exception& error) {
        const std::string message = describe(error.what());
        if (!Error(message)) throw EReadError{message};
    }
}

Owned<TComponent> TReader::ReadRootComponent(const TObjectNode& node) {
    Owned<TComponent> root{ClassNamed(node.className).CreateComponent(nullptr)};
    ReadRootComponent(node, *root);
    return root;
}

void TReader::ReadRootComponent(const TObjectNode& node, TComponent& root) {
    Read(root, [&] {
        root.loading_ = true;
        if (!node.name.empty()) Attempt([&] { root.SetName(node.name); }, PlainMessage);
        ReadComponent(node, root);
    });
}

void TReader::ReadRootComponent(TObjectTextCursor& cursor, TComponent& root) {
    Read(root, [&] {
        root.loading_ = true;
        const TObjectNode& head = cursor.Head();
        if (!head.name.empty()) Attempt([&] { root.SetName(head.name); }, PlainMessage);
        cursor_ = &cursor;
        const ScopeExit done{[this] { cursor_ = nullptr; }};
        ReadComponent(head, root);
    });
}

TComponent* TReader::ReadChild(const TObjectNode& node, TComponent& parent, TComponent& root) {
    Ref<TComponent> child;
    Read(root, [&] {
        place_ = {parent.GetChildOwner() != nullptr ? parent.GetChildOwner() : &root, &parent};
        child = ReadOneChild(node, false);
    });
    return child;
}

void TReader::ReadInto(const TObjectNode& node, TComponent& component, TComponent& root) {
    Read(root, [&] { ReadComponent(node, component); });
}

void TReader::ReadData(TComponent& component) {
    const TObjectNode& node = *node_;
    ReadProperties(component, node.properties, true);
    if (cursor_ == nullptr || &node != &cursor_->Head()) {
        ReadChildren(node, component);
        return;
    }
    TObjectTextCursor& cursor = *std::exchange(cursor_, nullptr);
    TObjectNode child;
    ReadChildren(component, [&]() -> const TObjectNode* { return cursor.NextChild(child) ? &child : nullptr; });
    // The rest of the text is still parsed, so that a fault in it is thrown as when the text is parsed whole.
    while (cursor.NextChild(child)) {
    }
}

namespace {
thread_local TReader* currentReader = nullptr;
}  // namespace

TReader* TReader::Current() {
    return currentReader;
}

bool TReader::Error(const std::string& message) {
    if (OnError) OnError(message);
    return static_cast<bool>(OnError) || laterErrorsHandled_;
}

TComponent* TReader::FindAncestorComponent(const std::string& name, const ClassInfo&) {
    TComponent* const nested = root_->FindNestedComponent(name);
    if (nested == nullptr) throw EComponentError{Format("Ancestor for '%s' not found", name)};
    return nested;
}

void TReader::Read(TComponent& root, const std::function<void()>& work) {
    if (root_ != nullptr) throw EInvalidOperation{"The reader is busy"};
    const TComponent::Pin pin{root};
    root_ = &root;
    TReader* const outer = std::exchange(currentReader, this);
    const ScopeExit finish{[&] {
        currentReader = outer;
        laterErrorsHandled_ = false;
        // Cleared rather than let go: a step's undo reads its hundreds of components one read each.
        for (const Ref<TComponent>& component : loading_) {
            if (component) component->loading_ = false;
        }
        loading_.clear();
        orders_.clear();
        references_.clear();
        place_ = {};
        root_ = nullptr;
    }};

    work();
    for (const TChildOrder& order : orders_) Attempt([&] { order.Apply(root); }, PlainMessage);
    ResolveReferences();
    for (const Ref<TComponent>& component : loading_) {
        if (!component) continue;
        const TComponent::Pin pinLoaded{*component};
        component->Loaded();
    }
}

void TReader::ReadComponent(const TObjectNode& node, TComponent& component) {
    const TComponent::Pin pin{component};
    BeginLoading(component);
    component.reading_ = true;
    const ScopeExit finish{[&] {
        component.reading_ = false;
        loading_.emplace_back(&component);
    }};
    node_ = &node;
    component.ReadState(*this);
}

void TReader::ReadChildren(const TObjectNode& node, TComponent& parent) {
    if (node.children.empty()) return;
    std::size_t next = 0;
    ReadChildren(
        parent, [&]() -> const TObjectNode* { return next < node.children.size() ? &node.children[next++] : nullptr; });
}

void TReader::ReadChildren(TComponent& parent, TCallableRef<const TObjectNode*()> next) {
    if (parent.IsDestroying()) return;
    TComponent& owner = parent.GetChildOwner() != nullptr ? *parent.GetChildOwner() : *root_;
    const TComponent::Pin pin{owner};
    const ScopeExit restore{[this, outer = place_] { place_ = outer; }};
    place_ = {&owner, &parent};

    TChildOrder order{.parent = &parent};
    for (const TObjectNode* node = next(); node != nullptr; node = next()) {
        const TObjectNode& child = *node;
        TObjectPrefix prefix{child.keyword == TObjectKeyword::Inherited, child.position};
        ReadPrefix(prefix);
        order.read.push_back({ReadOneChild(child, prefix.inherited), prefix.inherited, prefix.position});
        if (parent.IsDestroying() || owner.IsDestroying()) return;
    }
    if (order.IsNeeded()) orders_.push_back(std::move(order));
}

TComponent* TReader::ReadOneChild(const TObjectNode& node, bool inherited) {
    Ref<TComponent> child;
    const auto read = [&] {
        child = inherited ? FindInheritedChild(node) : MakeChild(node);
        if (child) ReadComponent(node, *child);
    };
    Attempt(read, PlainMessage);
    return child;
}

TComponent* TReader::MakeChild(const TObjectNode& node) {
    Owned<TComponent> child{ClassNamed(node.className).CreateComponent(place_.owner)};
    if (!child) return nullptr;
    const TComponent::Pin pin{*child};
    child->loading_ = true;
    child->SetParentComponent(place_.parent);
    if (child) SetName(*child, node.name);
    return child.Detach();
}

TComponent* TReader::FindInheritedChild(const TObjectNode& node) {
    Ref<TComponent> child = place_.owner->FindComponent(node.name);
    if (!child) child = FindAncestorComponent(node.name, ClassNamed(node.className));
    if (!child) return nullptr;
    if (child->GetParentComponent() != place_.parent) {
        CheckMove(*child, *place_.parent, *root_);
        child->SetParentComponent(place_.parent);
    }
    return child;
}

// A text names a few classes over and over. Only an exact spelling is taken from the recent ones; any other goes to
// the registry, which answers it as it always did.
const ClassInfo& TReader::ClassNamed(std::string_view name) {
    for (const ClassInfo* const info : recentClasses_) {
        if (info != nullptr && info->Name() == name) return *info;
    }
    const ClassInfo& info = FindClass(name);
    recentClasses_[nextRecentClass_] = &info;
    nextRecentClass_ = (nextRecentClass_ + 1) % kRecentClasses;
    return info;
}

void TReader::BeginLoading(TComponent& component) {
    component.loading_ = true;
    for (TComponent* const owned : component.Components()) {
        if (!owned->IsSubComponent()) continue;
        BeginLoading(*owned);
        loading_.emplace_back(owned);
    }
}

void TReader::ResolveReferences() {
    for (const TUnresolvedReference& reference : references_) {
        const auto resolve = [&] {
            if (!EqualsNoCaseAscii(reference.name, kNilName)) {
                if (!reference.Resolve(*root_)) unresolved_.push_back(reference);
            } else if (reference.instance) {
                reference.property->SetObject(*reference.instance, nullptr);
            }
        };
        Attempt(resolve, [&](const char* reason) {
            return PropertyMessage(reference.instance, reference.property->Name(), reason);
        });
    }
}

void TReader::ReadProperties(TPersistent& object, const TTreeList<TPropertyNode>& properties, bool remember) {
    // What it remembers for is the component that ReadData reads, which ReadComponent pins: its memory stays while a
    // setter frees it, and its own mark tells so. Anything else is watched through a Ref, whose shared count would
    // cost each of a step's hundreds of components a cache miss of its own.
    TComponent* const pinned = remember ? static_cast<TComponent*>(&object) : nullptr;
    const Ref<TPersistent> watched = pinned == nullptr ? &object : nullptr;
    const auto alive = [&]() -> TPersistent* {
        if (pinned != nullptr) return pinned->freed_ ? nullptr : pinned;
        return watched;
    };
    const ClassInfo& info = object.Class();
    std::vector<Slot>* const names = remember ? &SlotsOf(info) : nullptr;
    for (std::size_t slot = 0; slot < properties.size(); ++slot) {
        if (alive() == nullptr) return;
        const TPropertyNode& property = properties[slot];
        const auto read = [&] {
            const std::string_view path = property.name;
            bool done = false;
            if (remember) {
                const bool known =
                    slot < names->size() && (*names)[slot].owner == &info && SameBytes((*names)[slot].path, path);
                Slot& found = known ? (*names)[slot] : Remember(*names, info, path, slot);
                done =
                    ReadProperty(object, path, found.dot, found.property, property.value, &found.ordinal, &found.inner);
            } else {
                const std::size_t dot = path.find('.');
                done = ReadProperty(object, path, dot, info.FindProperty(path.substr(0, dot)), property.value);
            }
            if (!done) throw EPropertyError{Format("Property %s does not exist", property.name)};
        };
        Attempt(read, [&](const char* reason) { return PropertyMessage(alive(), property.name, reason); });
    }
}

std::vector<TReader::Slot>& TReader::SlotsOf(const ClassInfo& info) {
    for (ClassSlots& kept : classSlots_) {
        if (kept.owner == &info) return kept.found;
    }
    ClassSlots& taken = classSlots_[nextSlotClass_];
    nextSlotClass_ = (nextSlotClass_ + 1) % kSlotClasses;
    taken.owner = &info;
    taken.found.clear();
    return taken.found;
}

// Names are unique in a class, whatever their letter case: a name as written that the class's lookup gave before
// gives the same again.
TReader::Slot& TReader::Remember(std::vector<Slot>& found, const ClassInfo& info, std::string_view path,
                                 std::size_t slot) {
    const std::size_t dot = path.find('.');
    const PropertyInfo* const property = info.FindProperty(path.substr(0, dot));
    if (slot >= found.size()) found.resize(slot + 1);
    Slot& kept = found[slot];
    // The slot names no class until its path is in: copying the path may throw.
    kept.owner = nullptr;
    kept.path.assign(path);
    kept.dot = dot;
    kept.property = property;
    kept.inner = {};
    kept.owner = &info;
    return kept;
}

// False when the object has nothing by that name.
bool TReader::ReadProperty(TPersistent& object, std::string_view path, const TValueNode& value, OrdinalMemo* kept) {
    const std::size_t dot = path.find('.');
    return ReadProperty(object, path, dot, object.Class().FindProperty(path.substr(0, dot)), value, kept);
}

bool TReader::ReadProperty(TPersistent& object, std::string_view path, std::size_t dot, const PropertyInfo* property,
                           const TValueNode& value, OrdinalMemo* kept, InnerMemo* inner) {
    if (property != nullptr) {
        const bool done = dot == std::string_view::npos
                              ? ReadPublished(object, *property, value, kept)
                              : ReadInside(object, *property, path.substr(dot + 1), value, kept, inner);
        if (done) return true;
    }
    DefinedPropertyReader filer{*this, path, value};
    object.DefineProperties(filer);
    return filer.Found();
}

// A stored text gives most properties of its components the same few values, such as clBlack or 3: the last value of
// each property read on this thread is kept with its text, and the same text is not converted again. It is kept in
// the place that the component's text gives the property when there is one, and else in a table by the property.
// The table is reached only for a value with no place of its own, so the place of a component's text does not pay for
// the table's per-thread start.
TReader::OrdinalMemo& TReader::SharedOrdinalMemo(const PropertyInfo& property) {
    constexpr std::size_t kProperties = 64;
    static thread_local std::array<OrdinalMemo, kProperties> lasts;
    return lasts[reinterpret_cast<std::uintptr_t>(&property) / sizeof(PropertyInfo) % kProperties];
}

std::int64_t TReader::OrdinalOf(const PropertyInfo& property, const TValueNode& value, OrdinalMemo* kept) {
    const TypeInfo& type = property.Type();
    OrdinalMemo& last = kept != nullptr ? *kept : SharedOrdinalMemo(property);
    if (last.property == &property && last.type == &type && last.kind == value.kind &&
        SameBytes(last.text, value.text)) {
        return last.value;
    }
    const std::int64_t ordinal =
        TextToOrdinal(type, value.kind == TValueKind::Integer ? value.text : value.AsIdentifier());
    // The place names no property until its text is in: copying the text may throw, and must not leave one
    // property's name over another's text and value.
    last.property = nullptr;
    last.text.assign(value.text);
    last.type = &type;
    last.kind = value.kind;
    last.value = ordinal;
    last.property = &property;
    return ordinal;
}

bool TReader::ReadPublished(TPersistent& object, const PropertyInfo& property, const TValueNode& value,
                            OrdinalMemo* kept) {
    if (property.Kind() == TypeKind::Collection) {
        TObject* const collection = property.GetObject(object);
        if (collection != nullptr) ReadCollection(As<TCollection>(*collection), value);
        return collection != nullptr;
    }
    if (property.IsStoredInPlace()) return false;
    if (property.Kind() == TypeKind::Reference) {
        references_.push_back({&object, &property, value.AsIdentifier()});
    } else if (IsPlainOrdinal(property.Kind())) {
        property.SetValue(object, OrdinalOf(property, value, kept));
    } else {
        property.SetValue(object, NodeToValue(property.Type(), value));
    }
    return true;
}

// The sub-object is looked up afresh for each property: an earlier one may have replaced it, with one of another class.
// A name is found in the sub-object's class as the memo says while that class is the memo's.
bool TReader::ReadInside(TPersistent& object, const PropertyInfo& property, std::string_view path,
                         const TValueNode& value, OrdinalMemo* kept, InnerMemo* memo) {
    TObject* const inner = property.IsStoredInPlace() ? property.GetObject(object) : nullptr;
    if (inner == nullptr) return false;
    if (property.Kind() != TypeKind::StringList) {
        auto& part = static_cast<TPersistent&>(*inner);
        if (memo == nullptr || path.find('.') != std::string_view::npos) return ReadProperty(part, path, value, kept);
        const ClassInfo& info = part.Class();
        if (memo->owner != &info) *memo = {&info, info.FindProperty(path)};
        return ReadProperty(part, path, std::string_view::npos, memo->property, value, kept);
    }
    if (!EqualsNoCaseAscii(path, kStringsName)) return false;
    As<TStringList>(*inner).SetLines(NodeToLines(value));
    return true;
}

void TReader::ReadCollection(TCollection& collection, const TValueNode& value) {
    const TTreeList<TItemNode>& items = value.Expect(TValueKind::Collection).items;
    WithUpdate(collection, [&] {
        collection.Clear();
        for (const TItemNode& item : items) ReadProperties(collection.Add(), item.properties);
    });
}

}  // namespace velmora
