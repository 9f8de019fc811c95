#include "platform/components/component.h"

#include <algorithm>

#include "platform/base/format.h"
#include "platform/base/sequence.h"
#include "platform/base/strings.h"
#include "platform/components/class_builder.h"
#include "platform/components/filer.h"
#include "platform/components/reader.h"

namespace velmora {
namespace {

struct ReleaseQueue {
    std::vector<Ref<TComponent>> components;
    std::function<void()> hook;
};

ReleaseQueue& Released() {
    thread_local ReleaseQueue queue;
    return queue;
}

}  // namespace

// Only a component that owns named ones has an index. One entry a name, ignoring letter case, found through an open
// table of slots that hold the name's hash and its entry's place: a name that is not there costs one line of slots,
// not a chain of nodes spread over the heap, and a paste into a large scheme asks its root about every copy.
struct TComponent::NameIndex {
    struct Entry {
        std::string name;
        TComponent* owned = nullptr;  // the owned component of that name
        int nested = 0;               // how many components at any depth have the name
    };

    const Entry* Find(std::string_view name) const {
        const std::size_t slot = SlotOf(name, Hash(name));
        return slots_.empty() || slots_[slot].place == 0 ? nullptr : &entries_[slots_[slot].place - 1];
    }

    // Adds `change` to the name's count and, where `owned` is given, sets its owned component. An entry left with no
    // count and no component goes.
    void Count(const std::string& name, int change, TComponent* const* owned = nullptr) {
        if (4 * (entries_.size() + 1) > 3 * slots_.size()) Grow();
        const std::uint32_t hash = Hash(name);
        const std::size_t slot = SlotOf(name, hash);
        if (slots_[slot].place == 0) {
            entries_.push_back({name, nullptr, 0});
            hashes_.push_back(hash);
            slots_[slot] = {hash, static_cast<std::uint32_t>(entries_.size())};
        }
        const std::uint32_t place = slots_[slot].place - 1;
        Entry& entry = entries_[place];
        entry.nested += change;
        if (owned != nullptr) entry.owned = *owned;
        if (entry.nested == 0 && entry.owned == nullptr) Erase(slot, place);
    }

    const std::vector<Entry>& Entries() const { return entries_; }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t place = 0;  // 0: empty; else the entry's index + 1
    };

    static std::uint32_t Hash(std::string_view name) { return static_cast<std::uint32_t>(CaselessHash{}(name)); }

    // The slot of the name, or the empty one where it would go.
    std::size_t SlotOf(std::string_view name, std::uint32_t hash) const {
        if (slots_.empty()) return 0;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const Slot& at = slots_[slot];
            if (at.place == 0 || (at.hash == hash && EqualsNoCase(entries_[at.place - 1].name, name))) return slot;
        }
    }

    std::size_t SlotOfPlace(std::uint32_t place) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hashes_[place] & mask;
        while (slots_[slot].place != place + 1) slot = (slot + 1) & mask;
        return slot;
    }

    void Grow() {
        slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (std::uint32_t place = 0; place < hashes_.size(); ++place) {
            std::size_t slot = hashes_[place] & mask;
            while (slots_[slot].place != 0) slot = (slot + 1) & mask;
            slots_[slot] = {hashes_[place], place + 1};
        }
    }

    // Empties the slot, moving up the slots behind it that would no longer be found, and fills the entry's place
    // with the last entry.
    void Erase(std::size_t slot, std::uint32_t place) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t next = (slot + 1) & mask; slots_[next].place != 0; next = (next + 1) & mask) {
            const std::size_t home = slots_[next].hash & mask;
            // The entry at `next` stays where its probe from `home` still reaches it without passing `slot`.
            if (((next - home) & mask) < ((next - slot) & mask)) continue;
            slots_[slot] = slots_[next];
            slot = next;
        }
        slots_[slot] = Slot{};
        const auto last = static_cast<std::uint32_t>(entries_.size() - 1);
        if (place != last) {
            slots_[SlotOfPlace(last)].place = place + 1;
            entries_[place] = std::move(entries_[last]);
            hashes_[place] = hashes_[last];
        }
        entries_.pop_back();
        hashes_.pop_back();
    }

    std::vector<Slot> slots_;  // a power of two of them, at most three quarters used
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> hashes_;  // of each entry, to grow and erase without reading the names
};

VELMORA_DESCRIBE(TComponent) {
    c.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
    c.Field("Tag", &TComponent::tag_).Default(0);
}

TComponent::Pin::~Pin() {
    if (--component_.pinCount_ == 0 && component_.freed_) delete &component_;
}

TComponent::TComponent() = default;

// After Free there is nothing left to do. A constructor that threw may have left components behind.
TComponent::~TComponent() {
    ++pinCount_;
    DestroyComponents();
    if (owner_ != nullptr) owner_->Detach(*this);
}

TComponent* TComponent::Start(std::unique_ptr<TComponent> constructed, TComponent* owner) {
    TComponent& component = *constructed.release();
    const Pin pin{component};
    Owned<TComponent> starting{&component};
    if (owner != nullptr) owner->InsertComponent(component);
    if (starting) component.Init();
    return starting.Detach();
}

void TComponent::Free() {
    if (freed_) return;
    const Pin pin{*this};
    freed_ = true;
    MarkDestroying();
    Done();
    while (!subscribers_.empty()) {
        TComponent* const subscriber = subscribers_.back();
        subscribers_.pop_back();
        if (subscriber != nullptr && subscriber != owner_) Notify(*subscriber, TOperation::opRemove);
    }
    if (owner_ != nullptr) Notify(*owner_, TOperation::opRemove);
    ClearRefs();
    // The owned go while the chain of owners above them is still whole.
    DestroyComponents();
    if (owner_ != nullptr) owner_->Detach(*this);
}

void TComponent::Release() {
    Released().components.emplace_back(this);
    if (Released().hook) Released().hook();
}

void TComponent::SetName(std::string_view name) {
    if (name == name_) return;
    if (!name.empty() && !IsValidIdent(name)) throw EComponentError{Format("'%s' is not a valid component name", name)};
    if (owner_ != nullptr) {
        owner_->CheckNameIsFree(*this, name);
        owner_->FileName(*this, -1);
    }
    name_ = name;
    if (owner_ != nullptr) owner_->FileName(*this, +1);
}

int TComponent::ComponentIndex() const {
    return owner_ != nullptr ? IndexOfElement(owner_->components_, this) : -1;
}

void TComponent::SetComponentIndex(int index) {
    if (owner_ == nullptr) return;
    MoveElement(owner_->components_, ComponentIndex(), std::clamp(index, 0, owner_->ComponentCount() - 1));
}

void TComponent::InsertComponent(TComponent& component) {
    if (component.owner_ == this) return;
    for (const TComponent* owner = this; owner != nullptr; owner = owner->owner_) {
        if (owner == &component) throw EComponentError{"A component cannot own itself"};
    }
    CheckNameIsFree(component, component.name_);

    const Pin pinThis{*this};
    const Pin pinComponent{component};
    if (component.owner_ != nullptr) component.owner_->RemoveComponent(component);
    if (component.freed_ || component.owner_ != nullptr) return;  // the old owner's notice has disposed of it
    Attach(component);
    if (designing_) component.SetDesigning(true);
    component.Notify(*this, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent& component) {
    if (component.owner_ != this) return;
    const Pin pin{component};
    if (!component.freed_) component.Notify(*this, TOperation::opRemove);
    if (component.owner_ == this) Detach(component);
}

void TComponent::DestroyComponents() {
    const Pin pin{*this};
    while (!components_.empty()) {
        TComponent& component = *components_.back();
        const Pin pinComponent{component};
        component.Free();
        if (component.owner_ == this) Detach(component);  // its own Free is further up the stack
    }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    if (!names_) return nullptr;
    const NameIndex::Entry* const found = names_->Find(name);
    return found == nullptr ? nullptr : found->owned;
}

// One look-up of the name tells both whether any component below has it and which owned one does.
TComponent* TComponent::FindNestedComponent(std::string_view name) {
    if (name.empty()) return nullptr;
    if (EqualsNoCase(name, name_)) return this;
    const NameIndex::Entry* const found = names_ ? names_->Find(name) : nullptr;
    if (found == nullptr || found->nested == 0) return nullptr;
    if (found->owned != nullptr) return found->owned;
    for (TComponent* const component : components_) {
        if (TComponent* const nested = component->FindNestedComponent(name)) return nested;
    }
    return nullptr;
}

bool TComponent::HasNestedComponent(std::string_view name) const {
    if (name.empty()) return false;
    if (EqualsNoCase(name, name_)) return true;
    const NameIndex::Entry* const found = names_ ? names_->Find(name) : nullptr;
    return found != nullptr && found->nested != 0;
}

void TComponent::FreeNotification(TComponent& subscriber) {
    RemoveFreeNotification(subscriber);
    subscribers_.emplace_back(&subscriber);
}

void TComponent::RemoveFreeNotification(TComponent& subscriber) {
    std::erase_if(subscribers_, [&](TComponent* known) { return known == nullptr || known == &subscriber; });
}

void TComponent::SetDesigning(bool designing) {
    designing_ = designing;
    for (TComponent* const component : components_) component->SetDesigning(designing);
}

TComponentList TComponent::Children(const TComponent* root) {
    TComponentList children;
    GetChildren(children, root);
    return children;
}

void TComponent::SetChildOrder(TComponent& child, int order) {
    const TComponentList children = Children(child.owner_);
    if (children.empty()) return;
    const TComponent& present = *children[std::clamp(order, 0, static_cast<int>(children.size()) - 1)];
    if (present.owner_ == child.owner_) child.SetComponentIndex(present.ComponentIndex());
}

void TComponent::DefineProperties(TFiler& filer) {
    const auto* const ancestor = filer.AncestorAs<TComponent>();
    const TDesignPosition known = ancestor != nullptr ? ancestor->designPosition_ : TDesignPosition{};
    filer.DefineInteger("Left", designPosition_.left, designPosition_.left != known.left);
    filer.DefineInteger("Top", designPosition_.top, designPosition_.top != known.top);
}

void TComponent::ReadState(TReader& reader) {
    reader.ReadData(*this);
}

void TComponent::Notify(TComponent& receiver, TOperation operation) {
    const Pin pin{receiver};
    receiver.Notification(*this, operation);
}

void TComponent::MarkDestroying() {
    if (std::exchange(destroying_, true)) return;
    for (TComponent* const component : components_) component->MarkDestroying();
}

void TComponent::Attach(TComponent& component) {
    components_.push_back(&component);
    component.owner_ = this;
    FileName(component, +1);
    CountNamesBelow(component, +1);
}

void TComponent::Detach(TComponent& component) {
    FileName(component, -1);
    CountNamesBelow(component, -1);
    component.owner_ = nullptr;
    // From the end, where DestroyComponents takes them.
    components_.erase(std::find(components_.rbegin(), components_.rend(), &component).base() - 1);
}

void TComponent::CheckNameIsFree(const TComponent& component, std::string_view name) const {
    const TComponent* const bearer = FindComponent(name);
    if (bearer != nullptr && bearer != &component) {
        throw EComponentError{Format("A component named %s already exists", name)};
    }
}

// Enters an owned component's name in the indexes (+1) or takes it out (-1).
void TComponent::FileName(TComponent& component, int change) {
    if (component.name_.empty()) return;
    if (!names_) names_ = std::make_unique<NameIndex>();
    TComponent* const owned = change > 0 ? &component : nullptr;
    names_->Count(component.name_, change, &owned);
    if (owner_ != nullptr) owner_->CountNestedName(component.name_, change);
}

void TComponent::CountNestedName(const std::string& name, int change) {
    for (TComponent* holder = this; holder != nullptr; holder = holder->owner_) {
        if (!holder->names_) holder->names_ = std::make_unique<NameIndex>();
        holder->names_->Count(name, change);
    }
}

void TComponent::CountNamesBelow(const TComponent& component, int change) {
    if (!component.names_) return;
    for (const NameIndex::Entry& entry : component.names_->Entries()) {
        if (entry.nested != 0) CountNestedName(entry.name, change * entry.nested);
    }
}

void FreeReleasedComponents() {
    for (const Ref<TComponent>& component : std::exchange(Released().components, {})) {
        if (component) component->Free();
    }
}

void SetReleaseHook(std::function<void()> hook) {
    Released().hook = std::move(hook);
}

}  // namespace velmora
