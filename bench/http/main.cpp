// A static page from the HTTP driver on loopback: a complete request is answered at once. Each takes a connection of
// its own, which the driver closes after the answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/report.h"
#include "core/log/log.h"
#include "drivers/field/http/http.h"
#include "tests/support/sandbox.h"

namespace velmora::bench {
namespace {

std::string page;

std::int32_t Answer(std::int32_t, std::int32_t, std::int32_t, HttpRequest* request, void*) {
    std::strcpy(request->location, page.c_str());
    std::strcpy(request->contentType, "text/html");
    return kHttpSendFile;
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Sends one request and reads its whole answer.
bool Ask(int fd, std::size_t answerSize) {
    constexpr std::string_view kRequest = "GET /index.htm HTTP/1.1\r\nHost: bench\r\nUser-Agent: bench\r\n\r\n";
    if (::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != ssize_t(kRequest.size())) return false;
    std::size_t got = 0;
    char block[65536];
    while (got < answerSize) {
        const ssize_t count = ::recv(fd, block, sizeof block, 0);
        if (count <= 0) return false;
        got += count;
    }
    return true;
}

}  // namespace
}  // namespace velmora::bench

int main() {
    using namespace velmora;
    using namespace velmora::bench;
    EnterSandbox();
    LogSetLevel(0);
    const std::string body(6000, 'x');
    page = (std::filesystem::temp_directory_path() / "bench_page.htm").string();
    std::ofstream{page} << body;
    const std::size_t answerSize =
        std::string{
            "HTTP/1.1 200 OK\nServer: Velmora-4\nContent-type: text/html\nContent-length: 6000\n"
            "Connection: close\n\n"}
            .size() +
        body.size();

    HttpSetAnswProc(Answer, nullptr);
    TcpServerLineOptions options{.port = 18080};
    HttpCheckLineOptions("127.0.0.1", &options);
    const int line = HttpCreateLine(1, "127.0.0.1", &options);
    while (HttpGetLineState(line) != 1) ::usleep(1000);

    Report report;
    std::vector<Seconds> fresh;
    for (int i = 0; i < 500; ++i) {
        fresh.push_back(Time([&] {
            const int fd = Connect(options.port);
            if (!Ask(fd, answerSize)) std::abort();
            ::close(fd);
        }));
    }
    report.AtMost("static page, new connection, 99th percentile", Percentile(fresh, 0.99),
                  std::chrono::milliseconds{5});
    HttpDeleteLine(line);
    std::filesystem::remove(page);
    return report.ExitCode();
}
