// Everything that a client can send to a server: envelopes, calls, references, parameters and change packets.
#include <sys/socket.h>

#include <cstdlib>

#include "server/projecthubsvc/tests/programs/sample_hub.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends) != 0) std::abort();
    const StreamSocket client{Descriptor{ends[0]}};
    client.WriteAll(std::as_bytes(std::span{data, size}), {.deadline = kNoWait});
    client.ShutdownWriting();
    SampleHub{}.Server().Serve(StreamSocket{Descriptor{ends[1]}}, kNoDescriptor);
    return 0;
}
