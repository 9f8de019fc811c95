#include <gtest/gtest.h>

#include "drivers/field/http/request_parser.h"

namespace velmora::http {
namespace {

TEST(RequestParser, FramesRequestsWhenTheyAreIn) {
    const std::string longCookie(1023, 'c');
    const std::string tooLongCookie(1024, 'c');
    const std::string bigHeader = "GET / HTTP/1.1\r\nX: " + std::string(kMaxRequestHead, 'x') + "\r\n\r\n";
    struct Case {
        std::string text;
        Framing framing;
    } cases[] = {
        {"GET /a HTTP/1.1\r\nHost: x\r\n", Framing::More},
        {"GET /a HTTP/1.1\r\n\r\n", Framing::Ready},
        {"POST /f HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", Framing::More},
        {"POST /f HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde", Framing::Ready},
        {"POST /f HTTP/1.1\r\nContent-Length: 5x\r\n\r\n", Framing::Refused},
        {"POST /f HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Framing::Refused},
        {"POST /f HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n", Framing::Refused},
        {"POST /f HTTP/1.1\r\nContent-Length: 20000\r\n\r\n", Framing::Refused},
        {"GET / HTTP/1.1\r\nCookie: " + longCookie + "\r\n\r\n", Framing::Ready},
        {"GET / HTTP/1.1\r\nCookie: " + tooLongCookie + "\r\n\r\n", Framing::Refused},
        {std::string(kMaxRequestHead + 1, 'G'), Framing::Refused},
        {bigHeader, Framing::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameRequest(c.text).framing, c.framing) << c.text.substr(0, 60);
}

TEST(RequestParser, ReadsMethodTargetCookieAndLength) {
    RequestHead head = FrameRequest("GET /index.htm?sid=1 HTTP/1.1\r\nHost: h\r\n\r\nGET /next");
    EXPECT_EQ(head.method, Method::Get);
    EXPECT_EQ(head.uri, "/index.htm?sid=1");
    EXPECT_TRUE(head.cookie.empty());
    EXPECT_FALSE(head.hasLength);
    EXPECT_EQ(head.size, head.headSize);  // the next request stays unread

    head = FrameRequest("POST /logon.htm HTTP/1.1\r\nCookie: sid=ab; x=1\r\nContent-Length: 3\r\n\r\na=b");
    EXPECT_EQ(head.method, Method::Post);
    EXPECT_EQ(head.cookie, "sid=ab; x=1");
    EXPECT_EQ(head.contentLength, 3);

    EXPECT_EQ(FrameRequest("PUT / HTTP/1.1\r\n\r\n").method, Method::Other);
    EXPECT_TRUE(FrameRequest("PUT / HTTP/1.1\r\n\r\n").implemented);
    EXPECT_FALSE(FrameRequest("HEAD / HTTP/1.1\r\n\r\n").implemented);
    EXPECT_FALSE(FrameRequest("DELETE / HTTP/1.1\r\n\r\n").implemented);
}

TEST(RequestParser, MultipartIsReadyWithItsFirstPartHeader) {
    const std::string head =
        "POST /settings.htm HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=----B7\r\n"
        "Content-Length: 100000\r\n\r\n";
    EXPECT_EQ(FrameRequest(head + "------B7\r\nContent-Disposition: form-data").framing, Framing::More);
    const RequestHead ready =
        FrameRequest(head + "------B7\r\nContent-Disposition: form-data; name=\"eFile\"\r\n\r\nfile data");
    EXPECT_EQ(ready.framing, Framing::Ready);
    EXPECT_EQ(ready.boundary, "----B7");
    EXPECT_EQ(FrameRequest(head + std::string(kMaxRequestHead, 'x')).framing, Framing::Refused);
}

TEST(UploadScanner, FindsTheWholeDelimiterAcrossBlocks) {
    const std::string data = "line\r\n--B\r\n--Bx almost a delimiter\r\n" + std::string(5000, 'z');
    const std::string body = "--Bxy\r\nContent-Disposition: form-data; name=\"eFile\"; filename=\"s.ini\"\r\n\r\n" +
                             data +
                             "\r\n--Bxy\r\nContent-Disposition: form-data; name=\"bSave\"\r\n\r\n1\r\n--Bxy--\r\n";
    for (const std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, body.size()}) {
        UploadScanner scanner{"Bxy"};
        std::string stored;
        for (std::size_t at = 0; at < body.size() && !scanner.Found(); at += block) {
            stored += scanner.Feed(std::string_view{body}.substr(at, block));
        }
        EXPECT_TRUE(scanner.Found());
        EXPECT_EQ(stored, data) << block;
    }
    UploadScanner cut{"Bxy"};
    cut.Feed(body.substr(0, body.size() / 2));
    EXPECT_FALSE(cut.Found());
}

}  // namespace
}  // namespace velmora::http
