// One PSCh-3TA meter of a line and its course through the commands of a turn. Guarded by the line's lock.
#pragma once

#include <array>
#include <string>

#include "drivers/common/line_log.h"
#include "drivers/devices/pschmeter/pschmeter.h"

namespace velmora::psch {

// The checksum's two upper-case hexadecimal digits, of the bytes' sum.
std::string Checksum(std::string_view bytes);

// The journal's form of the bytes: text, with the password of a request as asterisks.
std::string DumpFrame(ByteView bytes);

// The line's acceptance check: "~" first, CR last and the checksum of everything before it.
ByteView CheckAnswer(std::span<std::byte> frame, const LineLog& log);

// The data of an answer to `command` stored into `block`; false when they do not decode.
bool Decode(std::string_view command, std::string_view data, std::span<std::byte, kPschDataSize> block);

class Device {
public:
    Device(LineLog& log, int variant, int address, std::string_view password, std::uint32_t mask);

    const int address;
    std::uint32_t mask;

    void BeginTurn();
    ByteView NextRequest(std::span<std::byte> buffer);
    bool TakeAnswer(ByteView answer);
    ByteView Data() const { return data_; }

private:
    void SetBits(std::uint32_t bits, bool valid);
    std::uint32_t Valid() const;

    LineLog& log_;
    const int variant_;
    const std::string addressText_;
    std::array<char, 5> password_{};
    bool online_ = false;
    std::size_t next_ = 0;
    std::size_t asked_ = 0;
    std::array<std::byte, kPschDataSize> data_{};
};

}  // namespace velmora::psch
