#include "platform/remote/session.h"

namespace velmora {
namespace {

enum class ErrorKind : std::uint8_t { Failure, Connection, DatabaseNotFound };
enum class ReferenceKind : std::uint8_t { Null, OfSender, OfReceiver };

Message MakeErrorAnswer(ErrorKind kind, std::int32_t code, std::string_view text) {
    Message answer{.kind = MessageKind::Error, .body = {}};
    ByteWriter{answer.body}.Write(kind).I32Le(code).Text(text);
    return answer;
}

PreparedCall Refusal(const char* text, std::int32_t code = kRemoteMemberNotFound) {
    return [text, code](WireWriter&) { throw ERemoteError(text, code); };
}

}  // namespace

Message ErrorAnswer(const std::exception& error) {
    const auto* remote = dynamic_cast<const ERemoteError*>(&error);
    const bool notFound = dynamic_cast<const EDatabaseNotFound*>(&error) != nullptr;
    return MakeErrorAnswer(notFound ? ErrorKind::DatabaseNotFound : ErrorKind::Failure,
                           remote ? remote->Code() : kRemoteUnexpected, error.what());
}

Message ConnectionErrorAnswer(const std::string& text) {
    return MakeErrorAnswer(ErrorKind::Connection, kRemoteUnexpected, text);
}

void ThrowErrorAnswer(const Message& answer) {
    ByteReader in{answer.body};
    const auto kind = in.Read<ErrorKind>();
    const std::int32_t code = in.I32Le();
    const std::string text{AsText(in.TakeRest())};
    if (!in.Ok()) throw EInvalidPacket{};
    if (kind == ErrorKind::Connection) throw ESocketConnectionError(text);
    if (kind == ErrorKind::DatabaseNotFound) throw EDatabaseNotFound(text, code);
    throw ERemoteError(text, code);
}

void Session::Release(ObjectId object) {
    Message release{.kind = MessageKind::Release, .body = {}};
    ByteWriter{release.body}.Write(object);
    channel_.Send(std::move(release));
}

void Session::WriteReference(WireWriter& out, const std::shared_ptr<RemoteObject>& object,
                             const InterfaceInfo& interface) {
    const auto* proxy = dynamic_cast<const ProxyBase*>(object.get());
    if (!object) {
        out.Put(ReferenceKind::Null);
    } else if (proxy && &proxy->FarEnd() == this && ReturnsReferences()) {
        out.Put(ReferenceKind::OfReceiver).Put(proxy->FarId());
    } else {
        Exporting();
        out.Put(ReferenceKind::OfSender).Put(AddExport({.object = object, .interface = &interface}));
    }
}

std::shared_ptr<RemoteObject> Session::ReadReference(WireReader& in, const InterfaceInfo& interface) {
    const auto kind = in.Get<ReferenceKind>();
    if (kind == ReferenceKind::Null) return nullptr;
    const auto id = in.Get<ObjectId>();
    if (kind == ReferenceKind::OfSender) {
        const std::shared_ptr<ProxyBase> proxy = interface.makeProxy();
        proxy->Bind(shared_from_this(), id);
        return proxy;
    }
    const Export own = FindExport(id);
    if (kind != ReferenceKind::OfReceiver || !own.object) in.Fail();
    return own.object;
}

PreparedCall Session::PrepareCall(const Message& message) {
    WireReader in{message.body, *this};
    const auto id = in.Get<ObjectId>();
    const Export target = FindExport(id);
    const auto member = in.Get<MemberId>();
    if (!in.Ok()) throw EInvalidPacket{};
    if (!target.object) return Refusal("The object has been released");
    if (target.object->IsDisconnected()) {
        std::unique_lock lock{mutex_};
        const auto released = exports_.extract(id);
        lock.unlock();
        return Refusal("The object invoked has disconnected from its clients", kRemoteDisconnected);
    }
    const WireReader arguments = in;
    PreparedCall call = target.interface->prepareCall(*target.object, member, in);
    if (!call) return Refusal("Member not found");
    return [this, target, member, arguments, call = std::move(call)](WireWriter& result) {
        Admit(*target.object, *target.interface, member, arguments);
        call(result);
    };
}

void Session::HandleRelease(const Message& message) {
    WireReader in{message.body, *this};
    const auto id = in.Get<ObjectId>();
    in.Finish();
    std::unique_lock lock{mutex_};
    const auto released = exports_.extract(id);
    lock.unlock();
}

void Session::ReleaseExports() {
    std::unique_lock lock{mutex_};
    exporting_ = false;
    auto released = std::exchange(exports_, {});
    lock.unlock();
    while (!released.empty()) released.erase(std::prev(released.end()));
}

ObjectId Session::AddExport(Export entry) {
    const std::lock_guard lock{mutex_};
    if (exports_.size() >= kMaxExportedObjects) throw ERemoteError("Too many objects on one connection");
    ++lastId_;
    if (exporting_) exports_.emplace(lastId_, std::move(entry));
    return lastId_;
}

Session::Export Session::FindExport(ObjectId id) const {
    const std::lock_guard lock{mutex_};
    const auto found = exports_.find(id);
    return found == exports_.end() ? Export{} : found->second;
}

}  // namespace velmora
