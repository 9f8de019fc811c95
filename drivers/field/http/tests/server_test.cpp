// The driver on loopback, with an answer procedure of the test's own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/errors/errors.h"
#include "core/install/folders.h"
#include "core/log/log.h"
#include "drivers/field/http/http.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox.h"
#include "tests/support/wait_until.h"

namespace velmora {
namespace {

int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class Client {
public:
    explicit Client(int port) : fd_{::socket(AF_INET, SOCK_STREAM, 0)} {
        sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval limit{.tv_sec = 30, .tv_usec = 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~Client() { ::close(fd_); }

    bool Connected() const { return connected_; }
    int Fd() const { return fd_; }
    void Send(std::string_view text) const {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
    }

    // One answer: its header and the body that its length announces. Empty when the server closed first.
    std::string Answer() {
        while (true) {
            const std::size_t end = buffer_.find("\n\n");
            if (end != std::string::npos) {
                std::size_t length = 0;
                for (const char* name : {"Content-length: ", "Content-Length: "}) {
                    const std::size_t at = buffer_.find(name);
                    if (at < end) length = std::stoul(buffer_.substr(at + std::strlen(name)));
                }
                if (buffer_.size() >= end + 2 + length) {
                    std::string answer = buffer_.substr(0, end + 2 + length);
                    buffer_.erase(0, answer.size());
                    return answer;
                }
            }
            if (!ReadMore()) return {};
        }
    }

    // True when the server closes the connection.
    bool Closed() {
        while (ReadMore()) {
        }
        return closed_;
    }

private:
    bool ReadMore() {
        char block[65536];
        const ssize_t count = ::recv(fd_, block, sizeof block, 0);
        if (count == 0) closed_ = true;
        if (count <= 0) return false;
        buffer_.append(block, count);
        return true;
    }

    int fd_;
    bool connected_ = false;
    bool closed_ = false;
    std::string buffer_;
};

struct Seen {
    std::mutex mutex;
    std::vector<std::string> uploads;
    std::vector<std::string> contents;
};

std::filesystem::path pagesFolder;

std::int32_t Answer(std::int32_t, std::int32_t, std::int32_t size, HttpRequest* request, void* user) {
    auto& seen = *static_cast<Seen*>(user);
    EXPECT_EQ(size, std::int32_t(sizeof(HttpRequest)));
    const std::string uri{request->uri, std::size_t(request->uriLength)};
    const auto text = [&](std::string body) {
        request->answer = static_cast<char*>(std::realloc(request->answer, body.size() + 1));
        std::memcpy(request->answer, body.c_str(), body.size() + 1);
        request->contentLength = std::int32_t(body.size());
        std::strcpy(request->contentType, "text/plain");
        return kHttpSendText;
    };
    if (request->method == kHttpFile) {
        std::ifstream file{request->answer, std::ios::binary};
        std::string stored{std::istreambuf_iterator<char>{file}, {}};
        std::filesystem::remove(request->answer);
        const std::scoped_lock lock{seen.mutex};
        seen.uploads.push_back(stored);
        return text("stored " + std::to_string(stored.size()));
    }
    if (uri == "/upload") return kHttpStoreUpload;
    if (uri == "/form") {
        const std::scoped_lock lock{seen.mutex};
        seen.contents.emplace_back(request->content ? request->content : "(null)");
        return text("form");
    }
    if (uri == "/file" || uri == "/folder") {
        std::strcpy(request->location, (pagesFolder / uri.substr(1)).c_str());
        std::strcpy(request->contentType, "text/html");
        return kHttpSendFile;
    }
    if (uri == "/away") {
        std::strcpy(request->location, "logon.htm");
        return kHttpRedirect;
    }
    if (uri == "/method") return text(std::to_string(request->method) + " " + request->cookie);
    return kHttpNotFound;
}

class HttpServer : public ::testing::Test {
protected:
    void SetUp() override {
        EnterSandbox();
        LogSetLevel(0);
        pagesFolder = std::filesystem::temp_directory_path() / ("http_pages" + std::to_string(::getpid()));
        std::filesystem::create_directories(pagesFolder / "folder");
        std::ofstream{pagesFolder / "file", std::ios::binary} << std::string(4096, 'f');
        ::setenv("VELMORA_RETRY_MS", "50", 1);
        HttpSetAnswProc(Answer, &seen_);
        port_ = FreePort();
        TcpServerLineOptions options{.port = port_, .writeTimeout = 0, .keepAliveTimeout = 20000};
        ASSERT_EQ(HttpCheckLineOptions("127.0.0.1", &options), 0);
        line_ = HttpCreateLine(1, "127.0.0.1", &options);
        ASSERT_GE(line_, 0);
        ASSERT_TRUE(WaitUntil([&] { return HttpGetLineState(line_) == 1; }));
    }
    void TearDown() override {
        HttpDeleteLine(line_);
        HttpSetAnswProc(nullptr, nullptr);
        std::filesystem::remove_all(pagesFolder);
    }

    static std::string Multipart(const std::string& data) {
        const std::string body =
            "--XyZ\r\nContent-Disposition: form-data; name=\"eFile\"; filename=\"a.bin\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            data + "\r\n--XyZ--\r\n";
        return "POST /upload HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    Seen seen_;
    int port_ = 0;
    int line_ = -1;
};

TEST_F(HttpServer, AnswersOneRequestAConnectionAndCloses) {
    const std::pair<std::string_view, std::string> exchanges[] = {
        {"GET /method HTTP/1.1\r\nCookie: sid=7\r\n\r\nGET /method HTTP/1.1\r\n\r\n",
         "HTTP/1.1 200 OK\nServer: Velmora-4\nContent-type: text/plain\nContent-length: 7\nConnection: close\n\n1 "
         "sid=7"},
        {"PUT /method HTTP/1.1\r\n\r\n", "\n\n0 "},
        {"GET /file HTTP/1.1\r\n\r\n", "Content-length: 4096\nConnection: close\n\n" + std::string(4096, 'f')},
        {"GET /folder HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\n"},
        {"GET /nothing HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\n"},
        {"HEAD / HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented\n"},
        {"GET /away HTTP/1.1\r\n\r\n", "303 See Other\nServer: Velmora-4\nLocation: logon.htm\n"},
    };
    for (const auto& [request, answer] : exchanges) {
        Client client{port_};
        client.Send(request);
        EXPECT_NE(client.Answer().find(answer), std::string::npos) << request;
        EXPECT_TRUE(client.Closed()) << request;
    }
}

TEST_F(HttpServer, AnsweredClientsThatStayLeaveNoSlotTaken) {
    TcpServerLineOptions patient{.port = port_, .writeTimeout = 1000, .keepAliveTimeout = -1};
    ASSERT_EQ(HttpSetLineOptions(line_, &patient), 0);
    std::vector<std::unique_ptr<Client>> answered;
    for (int client = 0; client < 64; ++client) {
        answered.push_back(std::make_unique<Client>(port_));
        answered.back()->Send("GET /method HTTP/1.1\r\n\r\n");
        ASSERT_FALSE(answered.back()->Answer().empty());
    }
    EXPECT_TRUE(WaitUntil([&] {
        Client another{port_};
        another.Send("GET /method HTTP/1.1\r\n\r\n");
        return !another.Answer().empty();
    }));
}

TEST_F(HttpServer, ReadsAFormBehindLongHeadersWhole) {
    const std::string form = "szUser=a&szPassword=" + std::string(3000, 'p') + "&bSubmit=1";
    std::string request = "POST /form HTTP/1.1\r\nUser-Agent: " + std::string(6000, 'u') +
                          "\r\nContent-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
    Client client{port_};
    for (std::size_t at = 0; at < request.size(); at += 1000) client.Send(request.substr(at, 1000));
    EXPECT_NE(client.Answer().find("\n\nform"), std::string::npos);
    const std::scoped_lock lock{seen_.mutex};
    ASSERT_EQ(seen_.contents.size(), 1u);
    EXPECT_EQ(seen_.contents[0], form);
}

TEST_F(HttpServer, TwoLargeUploadsAtOnceArriveIntact) {
    std::string first(3'000'000, 'a');
    std::string second(2'500'000, 'b');
    for (std::size_t at = 0; at < first.size(); at += 997) first[at] = char(at % 251);
    for (std::size_t at = 0; at < second.size(); at += 1009) second[at] = '\r';
    Client one{port_};
    Client two{port_};
    std::thread sender{[&] { one.Send(Multipart(first)); }};
    two.Send(Multipart(second));
    sender.join();
    EXPECT_NE(one.Answer().find("stored 3000000"), std::string::npos);
    EXPECT_NE(two.Answer().find("stored 2500000"), std::string::npos);
    const std::scoped_lock lock{seen_.mutex};
    ASSERT_EQ(seen_.uploads.size(), 2u);
    EXPECT_TRUE((seen_.uploads[0] == first && seen_.uploads[1] == second) ||
                (seen_.uploads[0] == second && seen_.uploads[1] == first));
}

TEST_F(HttpServer, CutUploadLeavesNoFileAndClosesItsConnection) {
    const auto uploadsLeft = [] {
        std::error_code error;
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator{VelGetSpecialDir(SpecialDir::Temp), error}) {
            count += entry.path().extension() == ".tmp";
        }
        return count;
    };
    const std::string whole = Multipart(std::string(10000, 'x'));
    const std::string cut = whole.substr(0, whole.size() - 40) + std::string(40, 'y');  // no delimiter
    Client client{port_};
    client.Send(cut);
    EXPECT_TRUE(client.Answer().starts_with("HTTP/1.1 500 Internal Sever Error\n"));
    EXPECT_TRUE(client.Closed());
    Client gone{port_};
    gone.Send(whole.substr(0, whole.size() / 2));
    EXPECT_TRUE(WaitUntil([&] { return uploadsLeft() == 1; }));
    ::shutdown(gone.Fd(), SHUT_RDWR);
    EXPECT_TRUE(WaitUntil([&] { return uploadsLeft() == 0; }));
}

TEST_F(HttpServer, SlowOversizedAndMalformedRequestsCostTheirOwnConnectionOnly) {
    const LogCapture log;
    Client slow{port_};
    slow.Send("GET /meth");
    Client huge{port_};
    huge.Send("GET / HTTP/1.1\r\nX: " + std::string(20000, 'x'));
    EXPECT_TRUE(huge.Closed());
    Client malformed{port_};
    malformed.Send("POST /form HTTP/1.1\r\nContent-Length: 1e3\r\n\r\n");
    EXPECT_TRUE(malformed.Closed());
    Client crumbs{port_};
    crumbs.Send("GET / HTTP/1.1\r\nCookie: " + std::string(1024, 'c') + "\r\n\r\n");
    EXPECT_TRUE(crumbs.Closed());
    EXPECT_TRUE(log.WaitFor("Not enougth memory to store cookie"));
    EXPECT_TRUE(log.WaitFor("Unexpected driver error"));
    EXPECT_TRUE(log.WaitFor("Connection closed"));
    EXPECT_EQ(log.Text().find("packet error"), std::string::npos) << "a refused request closes as any other";
    Client fine{port_};
    fine.Send("GET /method HTTP/1.1\r\n\r\n");
    EXPECT_NE(fine.Answer().find("\n\n1 "), std::string::npos);
    slow.Send("od HTTP/1.1\r\n\r\n");
    EXPECT_NE(slow.Answer().find("\n\n1 "), std::string::npos);
}

TEST_F(HttpServer, AMultipartBodyThatIsNotStoredIsDiscardedNotTakenForARequest) {
    std::string redirected = Multipart("GET /method HTTP/1.1\r\n\r\n" + std::string(200000, 'g'));
    redirected.replace(redirected.find("/upload"), 7, "/away");
    Client client{port_};
    client.Send(redirected + "GET /method HTTP/1.1\r\n\r\n");
    EXPECT_NE(client.Answer().find("Location: logon.htm"), std::string::npos);
    EXPECT_TRUE(client.Answer().empty());
    const std::scoped_lock lock{seen_.mutex};
    EXPECT_TRUE(seen_.uploads.empty());
}

TEST_F(HttpServer, AnotherPortDropsTheClientsAndListensThere) {
    Client before{port_};
    before.Send("GET /method HTTP/1.1\r\n\r\n");
    ASSERT_FALSE(before.Answer().empty());
    TcpServerLineOptions options{.port = FreePort(), .writeTimeout = 1000, .keepAliveTimeout = 20000};
    ASSERT_EQ(HttpSetLineOptions(line_, &options), 0);
    EXPECT_TRUE(before.Closed());
    ASSERT_TRUE(WaitUntil([&] { return Client{options.port}.Connected(); }));
    Client after{options.port};
    after.Send("GET /method HTTP/1.1\r\n\r\n");
    EXPECT_NE(after.Answer().find("\n\n1 "), std::string::npos);
    EXPECT_FALSE(Client{port_}.Connected());
    EXPECT_EQ(std::string_view{HttpGetLineAddr(line_)}, "127.0.0.1");
    EXPECT_EQ(HttpCreateLine(1, "127.0.0.1", &options), line_);
    EXPECT_EQ(_wingeterrno(), _winmaperr(kEEXIST));
}

}  // namespace
}  // namespace velmora
