// Sole ownership of a file descriptor. Everything in platform/os reports a failure by its result and leaves the
// reason in errno, so closing never disturbs errno.
#pragma once

#include <utility>

#include "platform/os/export.h"

namespace velmora {

inline constexpr int kNoDescriptor = -1;

class VELMORA_API Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_{fd} {}
    Descriptor(Descriptor&& other) noexcept : fd_{std::exchange(other.fd_, kNoDescriptor)} {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() { Close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Release() { return std::exchange(fd_, kNoDescriptor); }
    void Close();

private:
    int fd_ = kNoDescriptor;
};

}  // namespace velmora
