// Describing an interface, for the one source file that defines its Interface(): a MethodList gives each method its
// number, a Proxy forwards each method, and the stubs come from the methods' own signatures.
//
//     using Methods = MethodList<Method<1, &ICounter::Add>>;
//     struct CounterProxy : Proxy<ICounter, Methods> {
//         int Add(int step) override { return Call<&ICounter::Add>(step); }
//     };
//     const InterfaceInfo& ICounter::Interface() { return CounterProxy::Describe<CounterProxy>("{...}"); }
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/remote/wire/codec.h"

namespace velmora {

using ObjectId = std::uint64_t;
using MemberId = std::uint32_t;

// The getter and the setter of a property share a number; the setter adds this.
inline constexpr MemberId kPropertyPut = 0x10000;

enum class CallStyle {
    Normal,
    Long,    // may take minutes: it has the long deadline
    Probe,   // asks only whether the server is there, which a live one answers at once: it has the short deadline
    Notice,  // queued without waiting, and dropped silently on a lost connection; the only way to call a client
};

// The other end of a connection, as a proxy sees it.
class Peer : public ReferenceTable {
public:
    virtual ~Peer() = default;

    // Sends a call and, unless it is a notice, hands its result to `readResult`.
    virtual void Invoke(Bytes request, CallStyle style, const std::function<void(WireReader&)>& readResult) = 0;
    virtual void Release(ObjectId object) = 0;
};

// Holds one reference to an object of the peer.
class ProxyBase : public virtual RemoteObject {
public:
    ProxyBase() = default;
    ProxyBase(const ProxyBase&) = delete;
    ProxyBase& operator=(const ProxyBase&) = delete;
    ~ProxyBase() override {
        if (peer_) peer_->Release(id_);
    }

    void Bind(std::shared_ptr<Peer> peer, ObjectId id) {
        peer_ = std::move(peer);
        id_ = id;
    }
    Peer& FarEnd() const { return *peer_; }
    ObjectId FarId() const { return id_; }

private:
    std::shared_ptr<Peer> peer_;
    ObjectId id_ = 0;
};

// A call whose arguments have been read and found sound; it runs the method and writes what comes back.
using PreparedCall = std::function<void(WireWriter& result)>;

struct InterfaceInfo {
    std::string_view id;
    // Empty for an unknown member. Throws EInvalidPacket for arguments that do not fit it.
    PreparedCall (*prepareCall)(RemoteObject& object, MemberId member, WireReader& arguments);
    std::shared_ptr<ProxyBase> (*makeProxy)();
    // Every member that prepareCall knows, in the order of its list.
    const std::vector<MemberId>& (*members)();
};

namespace detail {

// Lets overload resolution find the number of a method by its pointer.
template <auto Pointer>
struct MethodTag {};

struct Member {
    MemberId id;
    CallStyle style;
};

// How a parameter of type P travels.
template <class P>
struct Parameter {
    using Value = std::remove_cvref_t<P>;
    static constexpr bool kGoesIn = true;
    static constexpr bool kComesBack = std::is_same_v<P, Value&>;
    static auto& Variable(std::remove_reference_t<P>& argument) { return argument; }
};

template <class T>
struct Parameter<Out<T>> {
    using Value = T;
    static constexpr bool kGoesIn = false;
    static constexpr bool kComesBack = true;
    static T& Variable(Out<T> argument) { return *argument; }
};

template <class P, class Value = typename Parameter<P>::Value>
struct Argument : Parameter<P> {
    static void Send(WireWriter& out, const Value& value) {
        if constexpr (Parameter<P>::kGoesIn) out.Put(value);
    }
    static Value Receive(WireReader& in) { return Parameter<P>::kGoesIn ? in.Get<Value>() : Value{}; }
    static void SendBack(WireWriter& out, const Value& value) {
        if constexpr (Parameter<P>::kComesBack) out.Put(value);
    }
    static void ReceiveBack(WireReader& in, auto& variable) {
        if constexpr (Parameter<P>::kComesBack) variable = in.Get<Value>();
    }
};

template <class Pointer>
struct Signature;

template <class I, class R, class... P>
struct Signature<R (I::*)(P...)> {
    static PreparedCall Prepare(I& object, R (I::*method)(P...), [[maybe_unused]] WireReader& in) {
        std::tuple<typename Argument<P>::Value...> values{Argument<P>::Receive(in)...};  // braces keep the order
        in.Finish();
        return [&object, method, values = std::move(values)](WireWriter& out) mutable {
            std::apply([&](auto&... value) { Run(object, method, out, value...); }, values);
        };
    }

    static void Run(I& object, R (I::*method)(P...), [[maybe_unused]] WireWriter& out,
                    typename Argument<P>::Value&... values) {
        if constexpr (std::is_void_v<R>) {
            (object.*method)(values...);
        } else {
            out.Put((object.*method)(values...));
        }
        (Argument<P>::SendBack(out, values), ...);
    }

    static R Forward(const ProxyBase& proxy, MemberId member, CallStyle style, P... arguments) {
        Bytes request;
        WireWriter out{request, proxy.FarEnd()};
        out.Put(proxy.FarId()).Put(member);
        (Argument<P>::Send(out, Argument<P>::Variable(arguments)), ...);

        [[maybe_unused]] std::conditional_t<std::is_void_v<R>, bool, R> result{};
        proxy.FarEnd().Invoke(std::move(request), style, [&]([[maybe_unused]] WireReader& in) {
            if constexpr (!std::is_void_v<R>) result = in.Get<R>();
            (Argument<P>::ReceiveBack(in, Argument<P>::Variable(arguments)), ...);
        });
        if constexpr (!std::is_void_v<R>) return result;
    }
};

}  // namespace detail

template <MemberId Id, auto Pointer, CallStyle Style = CallStyle::Normal>
struct Method {
    static constexpr detail::Member Find(detail::MethodTag<Pointer>) { return {Id, Style}; }
    static PreparedCall Prepare(auto& object, MemberId member, WireReader& in) {
        return member == Id ? detail::Signature<decltype(Pointer)>::Prepare(object, Pointer, in) : PreparedCall{};
    }
    static void CollectIds(std::vector<MemberId>& ids) { ids.push_back(Id); }
};

// An item is a Method, or the MethodList of a base interface.
template <class... Items>
struct MethodList : Items... {
    using Items::Find...;
    static PreparedCall Prepare(auto& object, MemberId member, WireReader& in) {
        PreparedCall call;
        (void)(... || (call = Items::Prepare(object, member, in)));
        return call;
    }
    static void CollectIds(std::vector<MemberId>& ids) { (Items::CollectIds(ids), ...); }
};

template <class I, class Methods>
class Proxy : public I, public ProxyBase {
public:
    template <class Final>
    static const InterfaceInfo& Describe(std::string_view interfaceId) {
        static const InterfaceInfo info{
            .id = interfaceId,
            .prepareCall = [](RemoteObject& object, MemberId member,
                              WireReader& in) { return Methods::Prepare(dynamic_cast<I&>(object), member, in); },
            .makeProxy = []() -> std::shared_ptr<ProxyBase> { return std::make_shared<Final>(); },
            .members = []() -> const std::vector<MemberId>& {
                static const std::vector<MemberId> ids = [] {
                    std::vector<MemberId> collected;
                    Methods::CollectIds(collected);
                    return collected;
                }();
                return ids;
            },
        };
        return info;
    }

protected:
    template <auto Pointer>
    auto Call(auto&... arguments) {
        constexpr detail::Member member = Methods::Find(detail::MethodTag<Pointer>{});
        return detail::Signature<decltype(Pointer)>::Forward(*this, member.id, member.style, arguments...);
    }
    // The same member with the deadline of another style, for a caller that waits for it differently.
    template <auto Pointer>
    auto CallAs(CallStyle style, auto&... arguments) {
        constexpr detail::Member member = Methods::Find(detail::MethodTag<Pointer>{});
        return detail::Signature<decltype(Pointer)>::Forward(*this, member.id, style, arguments...);
    }
};

}  // namespace velmora
