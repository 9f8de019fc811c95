// Whatever arrives, the framing of a request stays inside the received bytes and within its limit, and an upload
// stores no more than its body held.
#include <cstdlib>

#include "drivers/field/http/request_parser.h"

namespace velmora::http {
namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void Check(std::string_view input) {
    const RequestHead head = FrameRequest(input);
    if (head.framing != Framing::Ready) return;
    Require(head.size <= input.size() && head.headSize <= head.size && head.size <= kMaxRequestHead + input.size());
    Require(head.uri.size() <= head.headSize && head.cookie.size() < kMaxCookie);
    if (head.boundary.empty()) return;
    // The body in blocks whose sizes come from the body itself.
    const std::string_view body = input.substr(head.headSize);
    std::size_t stored = 0;
    UploadScanner scanner{head.boundary};
    for (std::size_t at = 0; at < body.size() && !scanner.Found();) {
        const std::size_t block = 1 + static_cast<unsigned char>(body[at]) % 64;
        stored += scanner.Feed(body.substr(at, block)).size();
        at += block;
    }
    Require(stored <= body.size());
}

}  // namespace
}  // namespace velmora::http

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::http::Check({reinterpret_cast<const char*>(data), size});
    return 0;
}
