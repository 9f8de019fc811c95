// Variable-length data of a table's records (program images, scheme sources, media files) in a region of fixed size.
// Nothing is locked: the loader or the administrator changes an area, and readers look again after the CFG event.
#pragma once

#include <cstddef>
#include <span>

#include "core/records/blob_directory.h"
#include "platform/os/export.h"

namespace velmora {

// `area` is the start of `size` bytes. ENOMEM when they cannot hold the directory and a small blob for each slot.
VELMORA_API int BmInit(BmArea* area, int size, int slotCount);

// Append a blob, or `length` zeros, and return its offset; a zero byte follows it.
// ENOENT: no such slot. EEXIST: the slot is in use. ENOMEM: no room after the last blob.
VELMORA_API int BmInsert(BmArea* area, int slot, std::span<const std::byte> data);
VELMORA_API int BmInsertZeros(BmArea* area, int slot, int length);

// Frees the slot; its bytes come back with the next BmDefragment, which moves blobs.
VELMORA_API int BmDelete(BmArea* area, int slot);
VELMORA_API void BmDefragment(BmArea* area);

// For a free slot these give 0 with ENOENT, for one outside the directory -1.
VELMORA_API int BmGetOffset(const BmArea* area, int slot, int* length = nullptr);
VELMORA_API int BmGetSize(const BmArea* area, int slot);

// The blob itself; empty, with the error of BmGetOffset, when there is none.
VELMORA_API std::span<const std::byte> BmGetData(const BmArea* area, int slot);
VELMORA_API std::span<std::byte> BmGetData(BmArea* area, int slot);

}  // namespace velmora
