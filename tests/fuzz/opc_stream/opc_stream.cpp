// The DA 1.0 data and write-completion streams that a server hands the client.
#include "opc/client/data_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const ByteView block = std::as_bytes(std::span{data, size});
    if (const auto stream = ParseDataStream(block)) {
        // What was read must be writable again, whatever it held.
        const Bytes again = MakeDataStream(*stream);
        if (!ParseDataStream(again)) __builtin_trap();
    }
    ParseWriteCompleteStream(block);
    return 0;
}
