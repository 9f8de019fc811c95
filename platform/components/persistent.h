// The root of everything that has published properties, and Ref, the pointer to one that clears itself.
// A tree of such objects belongs to one thread. docs/guides/components.md shows how to write a class.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"

namespace velmora {

class ClassInfo;
class TFiler;
template <class T>
class ClassBuilder;

// Opens the body of a class that has a descriptor, and leaves it public. The class's source file gives the
// descriptor's content with VELMORA_DESCRIBE (class_builder.h).
#define VELMORA_CLASS(Self, Base)                \
public:                                          \
    using Inherited = Base;                      \
    static const ClassInfo& StaticClass();       \
    static void Describe(ClassBuilder<Self>& c); \
    const ClassInfo& Class() const override {    \
        return StaticClass();                    \
    }

using TNotifyEvent = std::function<void(TObject& sender)>;

// Calls a copy of the handler, if there is one: the handler may replace itself or free the object that holds it.
inline void Fire(TNotifyEvent handler, TObject& sender) {
    if (handler) handler(sender);
}

class TPersistent : public TObject {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    ~TPersistent() override { ClearRefs(); }

    static const ClassInfo& StaticClass();
    virtual const ClassInfo& Class() const { return StaticClass(); }
    std::string_view ClassName() const;
    bool InheritsFrom(const ClassInfo& base) const;

    // Here: copies, deeply and in their order, the published properties that the two classes share, except those
    // that are never stored. Throws EConvertError unless one of the classes descends from the other.
    virtual void Assign(const TPersistent& source);

    // Offers the filer what is stored besides the published properties (filer.h).
    virtual void DefineProperties(TFiler& /*filer*/) {}

    virtual TPersistent* GetOwner() const { return nullptr; }
    // How messages name the object.
    virtual std::string GetNamePath() const;

protected:
    void ClearRefs();

private:
    template <class T>
    friend class Ref;

    const std::shared_ptr<bool>& Alive() const;

    mutable std::shared_ptr<bool> alive_;  // made for the first Ref
    bool refsCleared_ = false;
};

// A pointer to an object that one does not own. It is null once the object is gone; for a component, from just
// after its removal notices, so that a Notification handler can still compare with it.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : object_{object} {
        if (object != nullptr) alive_ = static_cast<const TPersistent*>(object)->Alive();
    }

    T* Get() const { return alive_ && *alive_ ? object_ : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

private:
    T* object_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace velmora
