// The root of every interface that can be called across a connection. An interface is an abstract class with
// `static const InterfaceInfo& Interface()` (see interface.h); its objects, near or far, are held by std::shared_ptr.
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

namespace velmora {

struct InterfaceInfo;

class RemoteObject {
public:
    RemoteObject() = default;
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;
    virtual ~RemoteObject() = default;

    bool IsDisconnected() const { return disconnected_.load(std::memory_order_acquire); }

private:
    friend void Disconnect(RemoteObject& object);

    std::atomic<bool> disconnected_ = false;
};

// Cuts every peer off the object: their later calls fail with kRemoteDisconnected, and each connection drops its
// reference at the next such call or when it ends. The object lives on for those who hold it here.
inline void Disconnect(RemoteObject& object) {
    object.disconnected_.store(true, std::memory_order_release);
}

// A parameter that only comes back: the caller passes a variable and the method assigns to it.
// A plain non-const reference goes both ways, and every other parameter only goes in.
template <class T>
class Out {
public:
    Out(T& target) : target_(target) {}

    // A template, so that assigning a T lvalue does not also match the copy assignment through Out(T&).
    template <class U>
    requires std::is_assignable_v<T&, U&&>
    const Out& operator=(U&& value) {
        target_ = std::forward<U>(value);
        return *this;
    }
    T& operator*() const { return target_; }
    T* operator->() const { return &target_; }

private:
    T& target_;
};

}  // namespace velmora
