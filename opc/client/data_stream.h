// The two data-object streams of a DA 1.0 group: values with their times, and the results of asynchronous writes.
// Every count and offset is checked against the block, which comes from another process.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "opc/interfaces/types.h"
#include "platform/os/bytes.h"

namespace velmora {

struct StreamItemValue {
    std::uint32_t clientHandle = 0;
    std::uint16_t quality = 0;
    FILETIME timeStamp = 0;
    Variant value;
};

struct DataStream {
    std::uint32_t groupHandle = 0;
    std::uint32_t transactionId = 0;
    HRESULT status = S_OK;
    std::vector<StreamItemValue> items;
};

struct StreamWriteResult {
    std::uint32_t clientHandle = 0;
    HRESULT error = S_OK;
};

struct WriteCompleteStream {
    std::uint32_t groupHandle = 0;
    std::uint32_t transactionId = 0;
    HRESULT status = S_OK;
    std::vector<StreamWriteResult> items;
};

// Sizes of the fixed records.
inline constexpr std::size_t kGroupHeaderSize = 20;
inline constexpr std::size_t kItemHeaderSize = 20;
inline constexpr std::size_t kWriteHeaderSize = 16;
inline constexpr std::size_t kWriteItemSize = 8;
inline constexpr std::size_t kVariantSize = 16;

// None when a count, an offset, a size or a value does not fit the block.
std::optional<DataStream> ParseDataStream(ByteView block);
std::optional<WriteCompleteStream> ParseWriteCompleteStream(ByteView block);

// For servers: the blocks that the parsers read. A value of a type that the stream cannot carry goes as VT_EMPTY.
Bytes MakeDataStream(const DataStream& stream);
Bytes MakeWriteCompleteStream(const WriteCompleteStream& stream);

}  // namespace velmora
