// The tree of a stored text to components: new ones, or those of a live tree, which keep their identity.
// A child is made, parented and named before its properties are read; child order and references follow at the
// end, and then every component that was read gets Loaded, children first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/callable_ref.h"
#include "platform/components/child_order.h"
#include "platform/components/class_info.h"
#include "platform/components/component.h"
#include "platform/components/text/nodes.h"
#include "platform/components/text/parser.h"

namespace velmora {

class TCollection;

// An error that the reader's Error hook did not take.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A reference whose target was not under the root. The property has kept its value.
struct TUnresolvedReference {
    Ref<TPersistent> instance;
    const PropertyInfo* property = nullptr;
    std::string name;

    // Looks for the target under another root. True when there is nothing left to do; a setter's error passes on.
    bool Resolve(TComponent& root) const;
};

// What an object's header says besides its name and class.
struct TObjectPrefix {
    bool inherited = false;
    std::optional<int> position;
};

class TReader {
public:
    virtual ~TReader() = default;

    // If set, it is told of every bad property or child, which is then skipped. See Error.
    std::function<void(const std::string& message)> OnError;

    // Makes the root; a class that is not registered throws EClassNotFound.
    Owned<TComponent> ReadRootComponent(const TObjectNode& node);
    // Reads into the given root, whatever class the text names.
    void ReadRootComponent(const TObjectNode& node, TComponent& root);
    // The same with the root's children taken from the cursor one at a time, each let go of once it is read.
    void ReadRootComponent(TObjectTextCursor& cursor, TComponent& root);

    // For one component of a live tree, as WriteComponent wrote it. ReadChild makes it anew inside `parent`, and
    // gives null if it was skipped. ReadInto puts the values back into an existing one, whose name stays.
    TComponent* ReadChild(const TObjectNode& node, TComponent& parent, TComponent& root);
    void ReadInto(const TObjectNode& node, TComponent& component, TComponent& root);

    // Of everything that this reader has read.
    const std::vector<TUnresolvedReference>& UnresolvedReferences() const { return unresolved_; }

    // During a read: the root, and who will own and contain the next child.
    TComponent* Root() const { return root_; }
    TComponent* Owner() const { return place_.owner; }
    TComponent* Parent() const { return place_.parent; }

    // What TComponent::ReadState does.
    void ReadData(TComponent& component);

    // The reader at work on this thread, if any.
    static TReader* Current();
    // From now on every bad property or child of this read is skipped, as if the hook had taken it: old texts whose
    // values moved elsewhere carry leftovers that are no error.
    void TreatLaterErrorsAsHandled() { laterErrorsHandled_ = true; }

protected:
    // True skips the one property or child and goes on; false ends the read with EReadError.
    virtual bool Error(const std::string& message);
    // Sees each child's prefix before it is used.
    virtual void ReadPrefix(TObjectPrefix& /*prefix*/) {}
    // An inherited child is not among Owner()'s components. Null skips it silently. Here: looks under the root at any
    // depth, and else makes it an error.
    virtual TComponent* FindAncestorComponent(const std::string& name, const ClassInfo& componentClass);
    // Names a child that was just made.
    virtual void SetName(TComponent& component, const std::string& name) { component.SetName(name); }

private:
    class DefinedPropertyReader;

    struct Place {
        TComponent* owner = nullptr;
        TComponent* parent = nullptr;
    };

    void Read(TComponent& root, const std::function<void()>& work);
    void ReadComponent(const TObjectNode& node, TComponent& component);
    void ReadChildren(const TObjectNode& node, TComponent& parent);
    // Each node that `next` gives, until it gives null.
    void ReadChildren(TComponent& parent, TCallableRef<const TObjectNode*()> next);
    TComponent* ReadOneChild(const TObjectNode& node, bool inherited);
    TComponent* MakeChild(const TObjectNode& node);
    TComponent* FindInheritedChild(const TObjectNode& node);
    void BeginLoading(TComponent& component);
    void ResolveReferences();

    // `remember` keeps what each name was found as in the slots of the object's class, for the next component read
    // of that class.
    void ReadProperties(TPersistent& object, const TTreeList<TPropertyNode>& properties, bool remember = false);
    struct Slot;
    std::vector<Slot>& SlotsOf(const ClassInfo& info);
    Slot& Remember(std::vector<Slot>& found, const ClassInfo& info, std::string_view path, std::size_t slot);
    // The last value of a plain ordinal property, with its text.
    struct OrdinalMemo {
        const PropertyInfo* property = nullptr;
        const TypeInfo* type = nullptr;
        TValueKind kind = TValueKind::Identifier;
        std::string text;
        std::int64_t value = 0;
    };
    // The property that a path's second name was found as in the class of the object its first name holds.
    struct InnerMemo {
        const ClassInfo* owner = nullptr;
        const PropertyInfo* property = nullptr;
    };
    // `kept`, when given, is where the value of the property that the path ends in is kept.
    bool ReadProperty(TPersistent& object, std::string_view path, const TValueNode& value, OrdinalMemo* kept = nullptr);
    // With the published property that the path's first name names, or null; `inner`, when given, keeps what the
    // second name was found as.
    bool ReadProperty(TPersistent& object, std::string_view path, std::size_t dot, const PropertyInfo* property,
                      const TValueNode& value, OrdinalMemo* kept = nullptr, InnerMemo* inner = nullptr);
    bool ReadPublished(TPersistent& object, const PropertyInfo& property, const TValueNode& value, OrdinalMemo* kept);
    bool ReadInside(TPersistent& object, const PropertyInfo& property, std::string_view path, const TValueNode& value,
                    OrdinalMemo* kept, InnerMemo* inner);
    static std::int64_t OrdinalOf(const PropertyInfo& property, const TValueNode& value, OrdinalMemo* kept);
    [[gnu::noinline]] static OrdinalMemo& SharedOrdinalMemo(const PropertyInfo& property);
    const ClassInfo& ClassNamed(std::string_view name);
    void ReadCollection(TCollection& collection, const TValueNode& value);

    template <class Work, class Describe>
    void Attempt(Work work, Describe describe);

    // The classes found last, by their own names; a name once registered always names the same class.
    static constexpr std::size_t kRecentClasses = 8;
    std::array<const ClassInfo*, kRecentClasses> recentClasses_{};
    std::size_t nextRecentClass_ = 0;

    // The texts of one class's components name the same properties in the same order: the i-th name of the last one
    // read is found again by a comparison alone. A name whose first part no published property has is kept as such.
    struct Slot {
        const ClassInfo* owner = nullptr;
        std::string path;
        std::size_t dot = std::string_view::npos;
        const PropertyInfo* property = nullptr;  // of the path's first name
        OrdinalMemo ordinal;                     // of the property that the path ends in
        InnerMemo inner;                         // of the path's second name, when it has two
    };
    // The slots of each of the last classes read: a text whose components of a few classes come in turn, as a
    // diagram's lines, variables and calls do, finds each class's names again.
    struct ClassSlots {
        const ClassInfo* owner = nullptr;
        std::vector<Slot> found;
    };
    static constexpr std::size_t kSlotClasses = 8;
    std::array<ClassSlots, kSlotClasses> classSlots_{};
    std::size_t nextSlotClass_ = 0;

    TComponent* root_ = nullptr;
    bool laterErrorsHandled_ = false;
    Place place_;
    const TObjectNode* node_ = nullptr;    // the one that ReadData will read
    TObjectTextCursor* cursor_ = nullptr;  // where the children of the root's head come from, while it is read
    std::vector<Ref<TComponent>> loading_;
    std::vector<TChildOrder> orders_;
    std::vector<TUnresolvedReference> references_;
    std::vector<TUnresolvedReference> unresolved_;
};

// Skips silently whatever it cannot read, so that texts of other versions load.
class TComponentReader : public TReader {
protected:
    bool Error(const std::string& /*message*/) override { return true; }
};

}  // namespace velmora
