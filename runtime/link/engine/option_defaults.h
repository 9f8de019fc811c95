// What the node-link drivers put in place of the options that a task has left open.
// They differ in their port and in which keep-alive time-out counts as open.
#pragma once

namespace velmora {

struct LineDefaults {
    enum class Unset { Zero, Negative };  // the other one switches the keep-alive off

    int port = 0;
    int keepAliveTimeout = 0;
    Unset unsetKeepAlive = Unset::Zero;

    template <class Options>
    void Fill(Options& options) const {
        constexpr int kWriteTimeout = 1000;
        if (options.port <= 0) options.port = port;
        if (options.writeTimeout == 0) options.writeTimeout = kWriteTimeout;
        const int given = options.keepAliveTimeout;
        if (unsetKeepAlive == Unset::Zero ? given == 0 : given < 0) options.keepAliveTimeout = keepAliveTimeout;
    }
};

constexpr int kShortKeepAlive = 10'000;
constexpr int kLongKeepAlive = 100'000;

}  // namespace velmora
