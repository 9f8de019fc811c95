// One SuperFlo flow computer of a line, 21B or IIE: its masks, its data block of raw records, and the course of its
// turn through the model's table of requests. Guarded by the line's lock (see meter_line.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "drivers/common/line_log.h"
#include "platform/os/bytes.h"

namespace velmora::superflo {

// One request of the table, and where its record lies in the block.
struct Record {
    std::uint8_t code;
    int run = 0;             // 1..; 0 for none
    std::uint32_t type = 0;  // its bit of the data mask
    int archive = 0;         // 21B: 1 the previous hour, 2 the previous day
    int flagAt = 0;          // the record's valid flag
    int dataAt = 0;          // the reply's data bytes
    int size = 0;            // room for them
    int needed = 0;          // a reply with fewer is kept but not valid
};

struct Model;

class Device {
public:
    Device(LineLog& log, const Model& model, int address, std::uint32_t dataMask, std::uint32_t runMask);

    const int address;

    void SetMasks(std::uint32_t dataMask, std::uint32_t runMask);
    void BeginTurn() { next_ = 0; }
    ByteView NextRequest(std::span<std::byte> buffer);
    bool TakeAnswer(ByteView answer);
    ByteView Data() const { return data_; }
    // GetDeviceData copies the block either way, but returns 0 while the flow computer is offline.
    int CopyResult(int count) const { return online_ ? count : 0; }

private:
    bool Requested(const Record& record) const;
    void SetFlag(const Record& record, bool valid);
    bool GoSilent();
    void GoOnline();

    LineLog& log_;
    const Model& model_;
    std::uint32_t dataMask_ = 1;
    std::uint32_t runMask_ = 0;
    bool online_ = false;
    std::size_t next_ = 0;
    const Record* asked_ = nullptr;
    std::vector<std::byte> data_;
};

// What tells the two models apart.
struct Model {
    std::span<const Record> records;
    std::size_t blockSize;
    int flagSize;           // 2: a 16-bit word; 1: a byte
    std::string_view code;  // "code" or "func", in the journal
    // The request, CRC included.
    ByteView (*build)(const Device& device, const Record& record, ByteView block, std::span<std::byte> buffer);
    // The reply of `device` to `record` taken apart; `checked` tells an answer from a reply that counts as none.
    struct Reply {
        bool checked = false;
        bool exception = false;
        int exceptionCode = 0;
        ByteView data{};
    };
    Reply (*parse)(const Device& device, const Record& record, ByteView answer, const LineLog& log);
};

// The record's run, counted from 0 as the requests carry it.
inline int RunIndex(const Record& record) {
    return record.run - 1;
}

}  // namespace velmora::superflo
