// What the HTTP server reads of a request, with no I/O: when enough of it has come to be answered, and where the
// file of an upload lies in a multipart body that arrives in blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::http {

// A request that needs more than this before it can be answered closes its connection.
inline constexpr std::size_t kMaxRequestHead = 16 * 1024;
// A cookie this long or longer is not kept.
inline constexpr std::size_t kMaxCookie = 1024;

enum class Method : std::int32_t { Other = 0, Get = 1, Post = 2, File = 3 };

enum class Framing {
    More,     // the request is not yet in
    Ready,    // answer it now
    Refused,  // too large or malformed: close the connection
};

struct RequestHead {
    Framing framing = Framing::More;
    std::string_view refusal;  // why a request is Refused, for the log
    bool implemented = true;   // false for a method that gets 501
    Method method = Method::Other;
    std::string_view uri;
    std::string_view cookie;
    bool hasLength = false;
    std::int64_t contentLength = 0;
    std::size_t headSize = 0;  // up to the first byte of the body
    std::size_t size = 0;      // of the received bytes that make the request to answer: head and (part of) body
    std::string boundary;      // of a multipart body, without its leading hyphens
};

// Looks at the bytes received so far on a connection. A form is Ready with its whole body; a multipart body as soon
// as the header of its first part is in, since browsers send that at once and the file later.
RequestHead FrameRequest(std::string_view received);

// The file data of an upload, found in the body block by block: after the first part's header, up to the delimiter
// that ends the part. The delimiter is matched whole, also across blocks.
class UploadScanner {
public:
    explicit UploadScanner(std::string_view boundary) : delimiter_{"\r\n--" + std::string{boundary}} {}

    // Takes the next bytes of the body and returns the data that they complete; `found` tells when the delimiter
    // was met, after which the rest is no longer data.
    std::string_view Feed(std::string_view block);
    bool Found() const { return found_; }
    bool InData() const { return inData_; }

private:
    std::string_view Start(std::string_view block);

    const std::string delimiter_;
    std::string pending_;  // bytes that may begin the delimiter, or the part's header before the data
    std::string out_;
    bool inData_ = false;
    bool found_ = false;
};

}  // namespace velmora::http
