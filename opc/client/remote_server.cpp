#include "opc/client/remote_server.h"

#include "opc/common/error_text.h"
#include "platform/remote/activation.h"
#include "platform/remote/connection.h"

namespace velmora {
namespace {

// What creating an object of a class gives when no class file names it, and when its program cannot be reached.
constexpr HRESULT CO_E_CLASSSTRING = MakeResult(0x800401F3);
constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeResult(0x80080005);

}  // namespace

ServerConnection ConnectLocalServer(const std::string& progId, std::function<void()> onLost,
                                    const std::shared_ptr<CallbackQueue>& callbacks, int stop) {
    if (!FindClassFile(progId)) RaiseOpcError(CO_E_CLASSSTRING, nullptr);
    const RemoteOptions options{.connectTimeout = kOpcCallDeadline,
                                .callTimeout = kOpcCallDeadline,
                                .longCallTimeout = kOpcCallDeadline,
                                .carriedDeadline = kOpcServerDeadline,
                                .stop = stop,
                                .callbacks = callbacks,
                                .onLost = std::move(onLost)};
    try {
        auto connection = std::make_shared<RemoteConnection>(RemoteConnection::OpenLocal(progId, options));
        auto server = connection->Create<IOPCServer>(progId);
        if (!server) RaiseOpcError(E_NOINTERFACE, nullptr);
        return {.keepAlive = std::move(connection), .server = std::move(server)};
    } catch (const ESocketConnectionError&) {
        RaiseOpcError(CO_E_SERVER_EXEC_FAILURE, nullptr);
    } catch (const ERemoteError& error) {
        RaiseOpcError(error.Code(), nullptr);
    }
}

}  // namespace velmora
