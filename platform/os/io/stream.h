// Timed, stoppable reading and writing of a non-blocking descriptor: the common half of sockets and serial ports.
// One thread may read while another writes.
#pragma once

#include <cstddef>
#include <span>

#include "platform/os/wait.h"

namespace velmora {

struct IoResult {
    IoStatus status = IoStatus::Ok;
    std::size_t count = 0;  // bytes moved, also when the status is not Ok

    bool Ok() const { return status == IoStatus::Ok; }
};

class VELMORA_API Stream {
public:
    Stream() = default;
    explicit Stream(Descriptor nonBlocking) : descriptor_{std::move(nonBlocking)} {}

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    int Fd() const { return descriptor_.Fd(); }
    void Close() { descriptor_.Close(); }

    // Whatever has arrived, at least one byte. A stop request wins over waiting data.
    IoResult ReadSome(std::span<std::byte> buffer, WaitLimit limit) const;
    IoResult ReadExactly(std::span<std::byte> buffer, WaitLimit limit) const;

    // What fits without waiting is written even after a stop request, so a farewell still goes out.
    IoResult WriteAll(std::span<const std::byte> data, WaitLimit limit) const;

    std::size_t BytesWaiting() const;

private:
    Descriptor descriptor_;
};

}  // namespace velmora
