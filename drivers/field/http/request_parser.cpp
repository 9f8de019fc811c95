#include "drivers/field/http/request_parser.h"

#include <charconv>

namespace velmora::http {
namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Up to the next blank, line break or end.
std::string_view Word(std::string_view text) {
    return text.substr(0, text.find_first_of(" \r\n"));
}

// "Content-Length: 12" as a number, or -1 when it is not one.
std::int64_t ParseLength(std::string_view value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string_view::npos) return -1;
    value.remove_prefix(first);
    value = value.substr(0, value.find_last_not_of(" \t") + 1);
    std::int64_t length = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc{} || end != value.data() + value.size() || length < 0 || length > INT32_MAX) return -1;
    return length;
}

// The value of a header, found by its exact name with the colon, in the lines after the request line.
bool FindHeader(std::string_view head, std::string_view name, std::string_view& value) {
    const std::size_t at = head.find(name);
    if (at == std::string_view::npos) return false;
    value = head.substr(at + name.size());
    value = value.substr(0, value.find("\r\n"));
    return true;
}

std::string BoundaryOf(std::string_view head) {
    constexpr std::string_view kParameter = "boundary=";
    const std::size_t at = head.find(kParameter);
    if (at == std::string_view::npos) return {};
    std::string_view value = head.substr(at + kParameter.size());
    value = value.substr(0, value.find_first_of("\r\n"));
    if (value.starts_with('"')) {
        value.remove_prefix(1);
        value = value.substr(0, value.find('"'));
    } else {
        value = value.substr(0, value.find_first_of("; \t"));
    }
    return std::string{value};
}

Method MethodOf(std::string_view line, bool& implemented) {
    implemented = true;
    if (line.starts_with('G')) return line.substr(1).starts_with("ET") ? Method::Get : Method::Other;
    if (line.starts_with('P')) return line.substr(1).starts_with("OST") ? Method::Post : Method::Other;
    implemented = false;
    return Method::Other;
}

}  // namespace

RequestHead FrameRequest(std::string_view received) {
    RequestHead request{.refusal = "Request too large"};
    const std::size_t end = received.find(kHeadEnd);
    if (end == std::string_view::npos) {
        request.framing = received.size() > kMaxRequestHead ? Framing::Refused : Framing::More;
        return request;
    }
    request.headSize = end + kHeadEnd.size();
    if (request.headSize > kMaxRequestHead) {
        request.framing = Framing::Refused;
        return request;
    }
    const std::string_view head = received.substr(0, request.headSize);
    request.method = MethodOf(head, request.implemented);

    const std::size_t blank = head.find(' ');
    std::string_view fields = head.substr(head.size() - 2);
    if (blank != std::string_view::npos) {
        request.uri = Word(head.substr(blank + 1));
        fields = head.substr(blank + 1 + request.uri.size());
    }
    std::string_view cookie;
    if (FindHeader(fields, "Cookie:", cookie)) {
        request.cookie = cookie.substr(std::min<std::size_t>(1, cookie.size()));
        if (request.cookie.size() >= kMaxCookie) {
            request.framing = Framing::Refused;
            request.refusal = "Not enougth memory to store cookie";
            return request;
        }
    }
    std::string_view length;
    if (FindHeader(fields, "Content-Length", length)) {
        if (!length.starts_with(':') || (request.contentLength = ParseLength(length.substr(1))) < 0) {
            request.framing = Framing::Refused;
            request.refusal = "Malformed Content-Length";
            return request;
        }
        request.hasLength = true;
    }

    const std::size_t whole = request.headSize + static_cast<std::size_t>(request.contentLength);
    const std::string_view body = received.substr(request.headSize, request.contentLength);
    std::string_view type;
    if (request.method == Method::Post && FindHeader(fields, "Content-Type:", type) &&
        type.find("multipart/") != std::string_view::npos) {
        request.boundary = BoundaryOf(fields);
    }
    if (!request.boundary.empty() && received.size() < whole) {
        // Ready once the first part's header is in.
        const std::size_t first = body.find("--" + request.boundary);
        const bool headerIn = first != std::string_view::npos && body.find(kHeadEnd, first) != std::string_view::npos;
        request.size = request.headSize + body.size();
        request.framing = headerIn                          ? Framing::Ready
                          : request.size >= kMaxRequestHead ? Framing::Refused
                                                            : Framing::More;
        return request;
    }
    if (request.boundary.empty() && whole > kMaxRequestHead) {
        request.framing = Framing::Refused;
        return request;
    }
    request.size = std::min(whole, received.size());
    request.framing = received.size() >= whole ? Framing::Ready : Framing::More;
    return request;
}

std::string_view UploadScanner::Start(std::string_view block) {
    pending_.append(block);
    const std::size_t first = pending_.find(std::string_view{delimiter_}.substr(2));
    const std::size_t data = first == std::string::npos ? first : pending_.find(kHeadEnd, first);
    if (data == std::string::npos) {
        // Keep no more than a part's header can take.
        if (pending_.size() > kMaxRequestHead) pending_.erase(0, pending_.size() - kMaxRequestHead);
        return {};
    }
    inData_ = true;
    std::string rest = pending_.substr(data + kHeadEnd.size());
    pending_.clear();
    return Feed(rest);
}

std::string_view UploadScanner::Feed(std::string_view block) {
    if (found_) return {};
    if (!inData_) return Start(block);
    pending_.append(block);
    const std::size_t at = pending_.find(delimiter_);
    if (at != std::string::npos) {
        found_ = true;
        out_.assign(pending_, 0, at);
        pending_.clear();
        return out_;
    }
    const std::size_t keep = std::min(pending_.size(), delimiter_.size() - 1);
    out_.assign(pending_, 0, pending_.size() - keep);
    pending_.erase(0, pending_.size() - keep);
    return out_;
}

}  // namespace velmora::http
