#include "runtime/link/sync/peer_connection.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A peer that vouched `lagMs` ago over a line whose keep-alive is `keepAliveMs`.
PeerConnection VouchedAgo(int keepAliveMs, double lagMs) {
    PeerConnection connection;
    connection.keepAliveTimeout = keepAliveMs;
    connection.Start(false);
    connection.Vouch(DtIncDateTime(DtGetUtcTime(), -lagMs));
    return connection;
}

// The mark must be on before a port can show a value as old as the keep-alive, and off on a sound quiet line, whose
// TEST comes every half keep-alive and up to a second late.
TEST(PeerConnection, IsLateShortlyBeforeTheKeepAliveAndNotOnAQuietSoundLine) {
    struct Case {
        int keepAliveMs;
        double lagMs;
        bool late;
    };
    for (const Case& c : {Case{10000, 9500, true}, Case{10000, 6500, false}, Case{3000, 2850, true},
                          Case{3000, 2400, false}, Case{0, 60000, false}}) {
        SCOPED_TRACE(testing::Message() << c.keepAliveMs << " ms keep-alive, " << c.lagMs << " ms behind");
        EXPECT_EQ(VouchedAgo(c.keepAliveMs, c.lagMs).IsLate(), c.late);
    }
}

}  // namespace
}  // namespace velmora
