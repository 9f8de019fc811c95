// The HTTP server driver: a small HTTP/1.1 server for a host program's web pages. It parses each request far enough
// to hand it to the host's answer procedure and sends what that decides: a file, a text, a download, a redirect or a
// stored upload. Any thread may call. A failure gives -1 (or null) and sets the thread's error code.
#pragma once

#include <cstdint>

#include "drivers/common/log_exports.h"
#include "platform/os/export.h"

namespace velmora {

struct TcpServerLineOptions {
    std::int32_t port = 0;
    std::int32_t writeTimeout = 0;      // ms; negative: no limit
    std::int32_t keepAliveTimeout = 0;  // ms of silence after which a connection is closed; negative: no limit
};

enum HttpMethod : std::int32_t { kHttpOther = 0, kHttpGet = 1, kHttpPost = 2, kHttpFile = 3 };

enum HttpAnswerKind : std::int32_t {
    kHttpNotFound = 0,
    kHttpSendFile = 2,
    kHttpSendText = 3,
    kHttpStoreUpload = 4,
    kHttpDownload = 5,
    kHttpRedirect = 7,
    kHttpRedirectWithCookie = 8,
};

// One request and its answer, between the driver and the answer procedure.
struct HttpRequest {
    std::int32_t method;
    char contentType[128];  // of a 200 answer, written by the answer procedure
    std::int32_t uriLength;
    std::int32_t cookieLength;
    std::int32_t contentLength;  // as the request declares it; the answer's length for kind 3 and after an upload
    std::int32_t reserved;
    char* uri;           // the request target; a heap block of the connection
    char* answer;        // a heap block of the connection that the procedure may reallocate; the upload's path
    char* content;       // the received part of the body, zero-terminated; null without a Content-Length header
    char cookie[1024];   // the Cookie header's value; for kind 8 the session text to set
    char location[280];  // the file for kinds 2 and 5, the target of kinds 7 and 8
};

// Runs on the connection's thread, for several connections at once and under no lock of the driver.
using HttpAnswProc = std::int32_t (*)(std::int32_t line, std::int32_t client, std::int32_t size, HttpRequest* request,
                                      void* user);

// Fills in the defaults in place: port 80, write time-out 1000 ms, keep-alive time-out 120000 ms.
VELMORA_API int HttpCheckLineOptions(const char* name, TcpServerLineOptions* options);
// The name is the dotted local address to listen on. Creating one that exists returns its index and sets EEXIST.
VELMORA_API int HttpCreateLine(int owner, const char* name, const TcpServerLineOptions* options);
VELMORA_API int HttpDeleteLine(int line);
VELMORA_API int HttpSetLineOptions(int line, const TcpServerLineOptions* options);
// 1 while the port is open, else 0.
VELMORA_API int HttpGetLineState(int line);
// The name of a client, or else of the line; null for a bad line. Valid until the line is deleted.
VELMORA_API const char* HttpGetLineName(int line, int client);
// The line's record from its name on; null for a bad line.
VELMORA_API const char* HttpGetLineAddr(int line);
// One for every line of the process; null removes it.
VELMORA_API void HttpSetAnswProc(HttpAnswProc procedure, void* user);

VELMORA_DECLARE_LOG_EXPORTS(Http);

}  // namespace velmora
