// What the two ends of a connection have in common: the channel, the objects lent to the peer, and references.
// Proxies keep their session alive, but once it is closed it holds no objects and carries nothing.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "platform/remote/interface.h"
#include "platform/remote/wire/channel.h"

namespace velmora {

inline constexpr std::size_t kMaxExportedObjects = 10000;

// The answer that carries an exception to the caller, and its inverse.
Message ErrorAnswer(const std::exception& error);
Message ConnectionErrorAnswer(const std::string& text);
[[noreturn]] void ThrowErrorAnswer(const Message& answer);

class Session : public Peer, public std::enable_shared_from_this<Session> {
public:
    void Release(ObjectId object) override;
    void WriteReference(WireWriter& out, const std::shared_ptr<RemoteObject>& object,
                        const InterfaceInfo& interface) override;
    std::shared_ptr<RemoteObject> ReadReference(WireReader& in, const InterfaceInfo& interface) override;

protected:
    Session(StreamSocket socket, std::size_t maxMessageSize) : channel_(std::move(socket), maxMessageSize) {}

    // Whether a proxy of the peer's own object goes back as that object. Only an end whose messages are handled
    // strictly in order may do so; elsewhere the proxy's release could overtake it.
    virtual bool ReturnsReferences() const = 0;
    // An object is about to be lent to the peer.
    virtual void Exporting() {}
    // Runs before each call of one of the lent objects, with its arguments, which have been found sound; it refuses
    // the call by throwing.
    virtual void Admit(RemoteObject& /*object*/, const InterfaceInfo& /*interface*/, MemberId /*member*/,
                       WireReader /*arguments*/) {}

    // Both throw EInvalidPacket for a malformed message. The call holds its object, and refers to the message, which
    // must outlive it; for an unknown object or member, or one that Admit refuses, it throws when it is run.
    PreparedCall PrepareCall(const Message& message);
    void HandleRelease(const Message& message);

    // Releases the lent objects, newest first, and lends no more.
    void ReleaseExports();

    Channel channel_;

private:
    struct Export {
        std::shared_ptr<RemoteObject> object;
        const InterfaceInfo* interface = nullptr;
    };

    ObjectId AddExport(Export entry);
    Export FindExport(ObjectId id) const;

    mutable std::mutex mutex_;  // never held while an object is destroyed
    std::map<ObjectId, Export> exports_;
    ObjectId lastId_ = 0;
    bool exporting_ = true;
};

}  // namespace velmora
