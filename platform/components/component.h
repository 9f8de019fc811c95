// A named object that owns other components and frees them with itself. Its life has two phases, because both ends
// call virtuals: New constructs, inserts and calls Init; Free calls Done, notifies, frees the owned and deletes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/components/persistent.h"

namespace velmora {

class TComponent;
class TReader;

// A bad or duplicate name, or an impossible owner.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

enum class TOperation { opInsert, opRemove };

// Where a designer shows a component that is no control.
struct TDesignPosition {
    int left = 0;
    int top = 0;
    bool operator==(const TDesignPosition&) const = default;
};

using TComponentList = std::vector<TComponent*>;

class TComponent : public TPersistent {
    VELMORA_CLASS(TComponent, TPersistent)

    // While one exists, Free does all its work except giving the memory back. Take one before calling out to code
    // that may free the component, and ask IsDestroying afterwards.
    class Pin {
    public:
        explicit Pin(TComponent& component) : component_{component} { ++component.pinCount_; }
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;
        ~Pin();

    private:
        TComponent& component_;
    };

    TComponent();
    ~TComponent() override;

    // The second half of New. Null if the owner or Init freed the component at once.
    static TComponent* Start(std::unique_ptr<TComponent> component, TComponent* owner);
    // Does nothing for a component that is already being freed.
    void Free();
    // Frees the component at the next FreeReleasedComponents: for one whose own code is still on the stack.
    void Release();

    const std::string& Name() const { return name_; }
    // Empty, or an identifier that no other component of the owner has; otherwise throws EComponentError.
    virtual void SetName(std::string_view name);
    std::string GetNamePath() const override { return name_; }
    std::int64_t Tag() const { return tag_; }
    void SetTag(std::int64_t tag) { tag_ = tag; }
    TDesignPosition DesignPosition() const { return designPosition_; }
    void SetDesignPosition(TDesignPosition position) { designPosition_ = position; }

    TComponent* Owner() const { return owner_; }
    TPersistent* GetOwner() const override { return owner_; }
    // The nearest owner, at any distance, that is a T.
    template <class T>
    T* FindOwner() const {
        for (TComponent* owner = owner_; owner != nullptr; owner = owner->owner_) {
            if (auto* typed = FastCast<T>(owner)) return typed;
        }
        return nullptr;
    }

    // The owned components. Walk a copy if the walk may free or make some.
    const TComponentList& Components() const { return components_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    int ComponentIndex() const;
    void SetComponentIndex(int index);  // clamped
    // Takes the component from its present owner, if it has one.
    void InsertComponent(TComponent& component);
    // The caller becomes responsible for freeing the component.
    void RemoveComponent(TComponent& component);
    void DestroyComponents();

    // By name, ignoring letter case: among the owned, or this one and all below it. No component is named "".
    TComponent* FindComponent(std::string_view name) const;
    TComponent* FindNestedComponent(std::string_view name);
    bool HasNestedComponent(std::string_view name) const;  // takes constant time

    // The subscriber's Notification is called when this component is freed. A plain Ref is usually enough.
    void FreeNotification(TComponent& subscriber);
    void RemoveFreeNotification(TComponent& subscriber);

    bool IsLoading() const { return loading_; }  // from the reader's first touch until Loaded
    bool IsReading() const { return reading_; }  // during ReadState
    bool IsDesigning() const { return designing_; }
    bool IsDestroying() const { return destroying_; }  // this one or an owner is being freed
    // Also for all below it, now and when they are inserted later.
    void SetDesigning(bool designing);
    // A part of its owner, which stores it as a property. It is loaded together with the owner.
    bool IsSubComponent() const { return subComponent_; }
    void SetSubComponent(bool subComponent) { subComponent_ = subComponent; }

    // Stored text nests by parent, which need not be the owner. GetChildren appends what is written inside this
    // component when the text's root is `root`; here nothing.
    virtual void GetChildren(TComponentList& /*children*/, const TComponent* /*root*/) {}
    TComponentList Children(const TComponent* root);
    // Who owns the children that are read; null means the root.
    virtual TComponent* GetChildOwner() { return nullptr; }
    // Puts a child at that index of GetChildren. Here: moves it among its owner's components.
    virtual void SetChildOrder(TComponent& child, int order);
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* /*parent*/) {}
    void DefineProperties(TFiler& filer) override;

protected:
    // Init follows the owner's insertion notice; if it throws, the component is freed. Done must not throw.
    virtual void Init() {}
    virtual void Done() {}
    // Tells an owner of an insertion (the child has its final type, but is before Init and has read nothing), and an
    // owner or subscriber of a removal (the child still has its name, owner and components).
    virtual void Notification(TComponent& /*component*/, TOperation /*operation*/) {}
    // Reads the properties and the children.
    virtual void ReadState(TReader& reader);
    // The whole text is read and references are resolved. Runs again for each further text, such as a difference.
    virtual void Loaded() { loading_ = false; }

private:
    friend class TReader;
    struct NameIndex;

    void Notify(TComponent& receiver, TOperation operation);
    void MarkDestroying();
    void Attach(TComponent& component);
    void Detach(TComponent& component);
    void CheckNameIsFree(const TComponent& component, std::string_view name) const;
    void FileName(TComponent& component, int change);
    void CountNestedName(const std::string& name, int change);
    void CountNamesBelow(const TComponent& component, int change);

    std::string name_;
    TComponent* owner_ = nullptr;
    TComponentList components_;
    std::unique_ptr<NameIndex> names_;
    std::vector<Ref<TComponent>> subscribers_;
    std::int64_t tag_ = 0;
    TDesignPosition designPosition_;
    int pinCount_ = 0;
    bool loading_ = false;
    bool reading_ = false;
    bool designing_ = false;
    bool destroying_ = false;
    bool freed_ = false;
    bool subComponent_ = false;
};

// Makes a component, which its owner will free. For one without an owner prefer NewOwned.
template <std::derived_from<TComponent> T, class... Args>
T* New(TComponent* owner, Args&&... args) {
    return static_cast<T*>(TComponent::Start(std::make_unique<T>(std::forward<Args>(args)...), owner));
}

// Frees its component at the end of its own life, unless somebody has done so before.
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T* component) : component_{component} {}
    template <class Other>
    Owned(Owned<Other>&& other) noexcept : component_{other.Detach()} {}
    Owned(Owned&& other) noexcept : component_{other.Detach()} {}
    Owned& operator=(Owned other) noexcept {
        std::swap(component_, other.component_);
        return *this;
    }
    ~Owned() { Reset(); }

    T* Get() const { return component_; }
    T* operator->() const { return component_; }
    T& operator*() const { return *component_; }
    explicit operator bool() const { return Get() != nullptr; }

    // Gives the component up, usually to an owner's InsertComponent.
    T* Detach() { return std::exchange(component_, nullptr); }
    void Reset() {
        if (T* const component = Detach()) component->Free();
    }

private:
    Ref<T> component_;
};

template <std::derived_from<TComponent> T, class... Args>
Owned<T> NewOwned(Args&&... args) {
    return Owned<T>{New<T>(nullptr, std::forward<Args>(args)...)};
}

// Empties the variable first, so that the component's notices find it empty.
template <class T>
void FreeAndNilObject(Ref<T>& component) {
    Owned<T>{std::exchange(component, nullptr)}.Reset();
}

// The thread's event loop calls FreeReleasedComponents when nothing is on its stack; the hook tells it to.
void FreeReleasedComponents();
void SetReleaseHook(std::function<void()> hook);

}  // namespace velmora
