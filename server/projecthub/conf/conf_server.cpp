#include "server/projecthub/conf/conf_server.h"

#include "platform/os/last_error.h"
#include "platform/remote/net/hosts.h"
#include "platform/remote/net/socket_errors.h"
#include "server/projecthub/conf/conf_client.h"

namespace velmora {
namespace {

template <class... Args>
void Log(std::string_view pattern, const Args&... args) {
    ServerLogFmt("Сервер конфигурации: %s"_cp, Format(pattern, args...));
}

void LogListenFailure(std::string_view port, std::string_view reason) {
    Log("Не удается включить прослушивание порта %s/tcp. %s."_cp, port, reason);
}

}  // namespace

TConfServer::TConfServer(Hub& hub)
    : hub_{hub}, port_{ServicePortText("vel4_conf", std::to_string(kConfServerPort), IpProtocol::Tcp)} {}

void TConfServer::StartListening(const std::string& port) {
    if (port != "0" && port != port_) {
        Close();
        port_ = port;
    }
    if (acceptor_) return;

    const std::uint16_t number = ServicePort(port_, IpProtocol::Tcp);
    if (number == 0) return LogListenFailure(port_, Format("Неправильный порт (%s)"_cp, port_));
    ListeningSocket listener = ListeningSocket::Listen({kAnyAddress, number});
    if (!listener) {
        const int code = SocketErrorFromErrno(errno);
        return LogListenFailure(port_, Format("Ошибка WinSock %d. %s"_cp, code, WinSockErrorText(code)));
    }
    Log("Включено прослушивание порта %s/tcp"_cp, port_);
    acceptor_.emplace(std::move(listener), std::bind_front(&TConfServer::ServeClient, this));
}

void TConfServer::Close() {
    if (!acceptor_) return;
    acceptor_.reset();
    Log("Выключено прослушивание порта %s/tcp"_cp, port_);
}

void TConfServer::ServeClient(StreamSocket socket, int stop) {
    ConfLink link{std::move(socket), ++lastClientNumber_, stop};
    Log("Подсоединение с адреса %s, клиент %d"_cp, link.Address(), link.Number());
    Log("Клиент %s/%d добавлен в список"_cp, link.Address(), link.Number());
    TConfClient{hub_, link}.Serve();
    Log("Клиент %s/%d удален из списка"_cp, link.Address(), link.Number());
}

}  // namespace velmora
