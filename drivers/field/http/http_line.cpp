#include "drivers/field/http/http_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/files/paths.h"
#include "core/install/folders.h"
#include "core/text/printf.h"
#include "drivers/field/http/request_parser.h"
#include "platform/os/descriptor.h"

namespace velmora::http {
namespace {

constexpr std::string_view kNotImplemented =
    "HTTP/1.1 501 Not Implemented\nServer: Velmora-4\nContent-length: 0\nConnection: close\n\n";
constexpr std::string_view kNotFound =
    "HTTP/1.1 404 Not Found\nServer: Velmora-4\nContent-length: 0\nConnection: close\n\n";
constexpr std::string_view kServerError =
    "HTTP/1.1 500 Internal Server Error\nServer: Velmora-4\nContent-length: 0\nConnection: close\n\n";
// An upload whose body ended without its delimiter; the connection closes after it.
constexpr std::string_view kUploadCut = "HTTP/1.1 500 Internal Sever Error\nServer: Velmora-4\n\n";
constexpr std::size_t kFileBlock = 16 * 1024;

ByteView AsBytes(std::string_view text) {
    return std::as_bytes(std::span{text.data(), text.size()});
}

std::string OkHeader(const char* type, std::int64_t length) {
    return StrPrintf("HTTP/1.1 200 OK\nServer: Velmora-4\nContent-type: %s\nContent-length: %d\nConnection: close\n\n",
                     type, length);
}

// A heap block of the connection that the answer procedure may reallocate.
bool Store(char*& block, std::string_view text) {
    char* grown = static_cast<char*>(std::realloc(block, text.size() + 1));
    if (grown == nullptr) return false;
    block = grown;
    if (!text.empty()) std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    return true;
}

template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    const std::size_t count = std::min(text.size(), N - 1);
    if (count != 0) std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

// The state of one client: the bytes received and not yet used, and the request record with its two blocks.
class Exchange {
public:
    Exchange(ServedClient& client, const SharedOptions<TcpServerLineOptions>& options, int line,
             const Callback<HttpAnswProc>& procedure)
        : client_{client}, options_{options}, line_{line}, procedure_{procedure} {}
    ~Exchange() {
        RemoveUpload();
        std::free(request_.uri);
        std::free(request_.answer);
    }

    // One request a connection, as the "Connection: close" of every answer says: an idle client would keep its slot,
    // and a line has only so many.
    CloseCause Run() {
        const std::optional<RequestHead> head = ReceiveRequest();
        if (!head) return cause_;
        const Answering answering = client_.HeardRequest();
        if (!Serve(*head)) return cause_;
        return CloseCause::Own;
    }

private:
    int KeepAlive() const { return options_.Get().keepAliveTimeout; }

    // More bytes into `received_`; false when the connection is to end.
    bool ReceiveMore(bool waitingForRequest) {
        const int timeout = KeepAlive();
        const Received part = client_.connection.ReceiveSome(timeout);
        if (part.Ok()) {
            received_.append(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
            return true;
        }
        if (part.status == IoStatus::Timeout && waitingForRequest) {
            client_.log.Print(kLogWarning, "Session expired due to inactivity (%d ms)", timeout);
        }
        cause_ = CauseOf(part.status);
        return false;
    }

    std::optional<RequestHead> ReceiveRequest() {
        while (true) {
            RequestHead head = FrameRequest(received_);
            if (head.framing == Framing::Ready) return head;
            if (head.framing == Framing::Refused) {
                Unexpected(head.refusal);
                return std::nullopt;
            }
            if (!ReceiveMore(received_.empty())) return std::nullopt;
        }
    }

    bool Send(std::string_view text) {
        const IoStatus status = client_.connection.SendCounted(AsBytes(text), options_.Get().writeTimeout);
        cause_ = CauseOf(status);
        return status == IoStatus::Ok;
    }

    // Drops `count` more bytes of a body; false when the connection ended first.
    bool Discard(std::int64_t count) {
        while (count > 0) {
            if (received_.empty() && !ReceiveMore(false)) return false;
            const std::size_t taken = std::min<std::size_t>(received_.size(), count);
            received_.erase(0, taken);
            count -= static_cast<std::int64_t>(taken);
        }
        return true;
    }

    bool Serve(const RequestHead& head) {
        const std::string_view whole{received_.data(), head.size};
        std::int64_t bodyLeft = head.contentLength - static_cast<std::int64_t>(head.size - head.headSize);
        client_.log.Print(kLogDebug, "Request of %d bytes", head.size);
        if (!head.implemented) {
            received_.erase(0, head.size);
            return Send(kNotImplemented);
        }

        Clear();
        request_.method = static_cast<std::int32_t>(head.method);
        if (!Store(request_.uri, head.uri)) return Unexpected("Not enougth memory to store HTTP request");
        request_.uriLength = static_cast<std::int32_t>(head.uri.size());
        CopyText(request_.cookie, head.cookie);
        request_.cookieLength = static_cast<std::int32_t>(head.cookie.size());
        request_.contentLength = static_cast<std::int32_t>(head.contentLength);
        content_.assign(whole.substr(head.headSize));
        request_.content = head.hasLength ? content_.data() : nullptr;
        received_.erase(0, head.size);

        const int kind = Call();
        if (kind == kHttpStoreUpload) return Upload(head.boundary, bodyLeft);
        return Answer(kind);
    }

    void Clear() {
        char* const uri = request_.uri;
        char* const answer = request_.answer;
        request_ = HttpRequest{};
        request_.uri = uri;
        request_.answer = answer;
    }

    int Call() {
        const Callback<HttpAnswProc>::Bound answer = procedure_.Get();
        if (!answer) return kHttpNotFound;
        return answer(line_, client_.slot, static_cast<std::int32_t>(sizeof request_), &request_);
    }

    bool Unexpected(std::string_view what) {
        client_.log.Print(kLogError, "%s", what);
        client_.log.Print(kLogError, "Unexpected driver error");
        cause_ = CloseCause::Own;
        return false;
    }

    bool Answer(int kind) {
        switch (kind) {
            case kHttpSendFile:
            case kHttpDownload: return SendFile(kind == kHttpDownload);
            case kHttpSendText: {
                const std::int64_t length =
                    request_.answer ? std::clamp<std::int64_t>(request_.contentLength, 0, std::strlen(request_.answer))
                                    : 0;
                return Send(OkHeader(request_.contentType, length) +
                            std::string{request_.answer ? request_.answer : "", std::size_t(length)});
            }
            case kHttpRedirect:
                return Send(StrPrintf(
                    "HTTP/1.1 303 See Other\nServer: Velmora-4\nLocation: %s\nContent-length: 0\nConnection: close\n\n",
                    request_.location));
            case kHttpRedirectWithCookie:
                return Send(
                    StrPrintf("HTTP/1.1 303 See Other\nServer: Velmora-4\nLocation: %s\nSet-cookie: sid=%s\n"
                              "Content-length: 0\nConnection: close\n\n",
                              request_.location, request_.cookie));
            default: return Send(kNotFound);
        }
    }

    bool SendFile(bool download) {
        const Descriptor file{::open(request_.location, O_RDONLY | O_CLOEXEC)};
        struct stat status {};
        if (!file || ::fstat(file.Fd(), &status) != 0 || !S_ISREG(status.st_mode)) return Send(kNotFound);
        const std::int64_t size = status.st_size;
        const std::string header =
            download ? StrPrintf(
                           "HTTP/1.1 200 OK\nServer: Velmora-4\nConnection: close\nContent-Description: File "
                           "Transfer\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
                           "filename=%s\nContent-Transfer-Encoding: binary\nExpires: 0\nCache-Control: "
                           "must-revalidate\nPragma: public\nContent-Length: %d\n\n",
                           StrExtractFileName(request_.location, true).substr(0, 31), size)
                     : OkHeader(request_.contentType, size);
        std::string block = header;
        std::int64_t left = size;
        while (true) {
            const std::size_t start = block.size();
            const std::size_t wanted = std::min<std::int64_t>(left, kFileBlock);
            block.resize(start + wanted);
            const ssize_t count = wanted ? ::read(file.Fd(), block.data() + start, wanted) : 0;
            if (count < 0 || (count == 0 && wanted != 0)) {
                // The header has gone out with its length; only closing tells the browser.
                client_.log.Error("Unable to read file", errno);
                cause_ = CloseCause::Own;
                return false;
            }
            block.resize(start + count);
            left -= count;
            if (!Send(block)) return false;
            if (left == 0) return true;
            block.clear();
        }
    }

    bool Upload(const std::string& boundary, std::int64_t bodyLeft) {
        if (boundary.empty() || !CreateUpload()) return Send(kServerError);
        UploadScanner scanner{boundary};
        bool written = Write(scanner.Feed(content_));
        while (!scanner.Found() && bodyLeft > 0) {
            if (received_.empty() && !ReceiveMore(false)) return false;  // the destructor removes the file
            const std::size_t taken = std::min<std::size_t>(received_.size(), bodyLeft);
            written = Write(scanner.Feed(std::string_view{received_}.substr(0, taken))) && written;
            received_.erase(0, taken);
            bodyLeft -= static_cast<std::int64_t>(taken);
        }
        if (!scanner.Found()) {
            RemoveUpload();
            Send(kUploadCut);
            cause_ = CloseCause::Own;
            return false;
        }
        if (!Discard(bodyLeft)) return false;
        upload_ = Descriptor{};
        if (!written || !Store(request_.answer, uploadPath_)) {
            RemoveUpload();
            return Send(kServerError);
        }
        uploadPath_.clear();  // the answer procedure owns the file now
        request_.method = kHttpFile;
        const int kind = Call();
        if (kind == kHttpNotFound || kind == kHttpStoreUpload) return Send(kServerError);
        return Answer(kind);
    }

    bool CreateUpload() {
        std::error_code error;
        const std::filesystem::path folder = VelGetSpecialDir(SpecialDir::Temp);
        std::filesystem::create_directories(folder, error);
        std::string path = (folder / "httpXXXXXX.tmp").string();
        upload_ = Descriptor{::mkostemps(path.data(), 4, O_CLOEXEC)};
        if (!upload_) {
            client_.log.Error("Unable to create upload file", errno);
            return false;
        }
        uploadPath_ = path;
        return true;
    }

    bool Write(std::string_view data) {
        while (!data.empty()) {
            const ssize_t count = ::write(upload_.Fd(), data.data(), data.size());
            if (count <= 0) {
                client_.log.Error("Unable to write upload file", errno);
                return false;
            }
            data.remove_prefix(count);
        }
        return true;
    }

    void RemoveUpload() {
        upload_ = Descriptor{};
        if (!uploadPath_.empty()) ::unlink(uploadPath_.c_str());
        uploadPath_.clear();
    }

    ServedClient& client_;
    const SharedOptions<TcpServerLineOptions>& options_;
    const int line_;
    const Callback<HttpAnswProc>& procedure_;
    CloseCause cause_ = CloseCause::Own;
    std::string received_;
    std::string content_;
    HttpRequest request_{};
    Descriptor upload_;
    std::string uploadPath_;
};

}  // namespace

HttpLine::HttpLine(int owner, int index, std::string_view name, IpAddress local, const TcpServerLineOptions& options,
                   const Callback<HttpAnswProc>& procedure)
    : owner_{owner},
      index_{index},
      name_{name},
      procedure_{procedure},
      options_{options},
      server_{name,
              {"http", kVersion},
              options.port,
              [this](ServedClient& client) {
                  return Exchange{client, options_, index_, procedure_}.Run();
              },
              local} {
    CopyText(record_.name, name);
    record_.options = options;
}

void HttpLine::SetOptions(const TcpServerLineOptions& options) {
    record_.options = options;
    options_.Set(options);
    server_.SetPort(options.port);
}

}  // namespace velmora::http
