// One undo step of a designer as the journal stores it: a 12-byte header, the designer's own records (block 1) and
// an extension of the editor that hosts the designer (block 2, with a tag that says what it is).
#pragma once

#include <cstdint>

#include "desktop/designer/model/undo_journal.h"

namespace velmora {

enum class DesignerUndoKind : std::uint8_t { None = 0, Inserted = 1, Deleted = 2, Changed = 3, Reordered = 4 };

class TVelDesignerUndoData {
public:
    // A step to fill, with two empty blocks; of kind None it has no data and takes none.
    explicit TVelDesignerUndoData(DesignerUndoKind kind);
    // A step from the journal, read-only. One whose header does not fit its size has no data.
    explicit TVelDesignerUndoData(TUndoData step);

    DesignerUndoKind Kind() const { return kind_; }
    bool HasData() const { return !blob_.empty(); }
    ByteView Data() const { return blob_; }  // for AddEntry

    std::int32_t Block1Size() const { return ReadHeader().block1Size; }
    std::int32_t Block2Tag() const { return ReadHeader().block2Tag; }
    std::int32_t Block2Size() const { return ReadHeader().block2Size; }
    ByteView Block1() const;
    ByteView Block2() const;

    // Both are ignored when read-only. A block 2 of the length that it has already keeps its tag.
    void SetBlock1(ByteView block);
    void SetBlock2(std::int32_t tag, ByteView block);

    // Block 1 written in place: the buffer starts with kHeaderSize bytes of room for the header, and a step without
    // block 2 takes it whole, so that a large block is not copied once more.
    static constexpr std::size_t kHeaderSize = 12;
    void TakeBlock1(Bytes buffer);

private:
    struct [[gnu::packed]] Header {
        std::int32_t block1Size;
        std::int32_t block2Tag;
        std::int32_t block2Size;
    };
    static_assert(sizeof(Header) == kHeaderSize);

    Header ReadHeader() const { return ByteReader{blob_}.Read<Header>(); }
    void Rebuild(ByteView block1, std::int32_t tag, ByteView block2);

    DesignerUndoKind kind_;
    Bytes blob_;
    bool readOnly_;
};

}  // namespace velmora
