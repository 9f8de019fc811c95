#include <gmock/gmock.h>
#include <ibase.h>

#include "platform/firebird/service_reply.h"

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(ServiceReply, IsReadByItsTags) {
    struct Case {
        std::string reply;
        std::string value;
        std::optional<bool> running;
        bool complete;
    };
    const Case cases[] = {
        {"\x3E\x03\x00"
         "ab \x43\x01\x00\x00\x00\x01"s,
         "ab ", true, true},
        {"\x3E\x00\x00\x43\x00\x00\x00\x00\x01"s, "", false, true},
        // An empty line is not the end while the service runs, and a reply may say that nothing is ready yet.
        {"\x3E\x00\x00\x04\x43\x01\x00\x00\x00\x01"s, "", true, false},
        {"\x3E\x02\x00"
         "ab\x02\x01"s,
         "ab", std::nullopt, false},
        {"\x3E\x00\x00\x40\x01"s, "", std::nullopt, false},
    };
    for (const Case& expected : cases) {
        const auto reply = ParseServiceReply(expected.reply, isc_info_svc_line);
        ASSERT_TRUE(reply) << testing::PrintToString(expected.reply);
        EXPECT_EQ(reply->value, expected.value);
        EXPECT_EQ(reply->running, expected.running);
        EXPECT_EQ(reply->complete, expected.complete);
    }
}

TEST(ServiceReply, ThatIsMalformedIsRefused) {
    const std::string replies[] = {
        "\x3E\x05\x00"
        "ab\x01"s,                    // a length past the end
        "\x3E\x01"s,                  // half a length
        "\x43\x01\x00\x01"s,          // half a number
        "\x43\x01\x00\x00\x00\x01"s,  // the line asked for is missing
        "\x3F\x01\x00"
        "a\x01"s,  // an item not asked for
        "\x3E\x01\x00"
        "a"s,                                            // no end
        "\x02\x01\x3E\x00\x00"s + std::string(3, '\0'),  // a truncated reply that only looks like a line
    };
    for (const std::string& reply : replies) {
        EXPECT_FALSE(ParseServiceReply(reply, isc_info_svc_line)) << testing::PrintToString(reply);
    }
}

}  // namespace
}  // namespace velmora
