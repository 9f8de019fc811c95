#include "desktop/designer/model/designer_undo_data.h"

#include <cstring>

namespace velmora {

TVelDesignerUndoData::TVelDesignerUndoData(DesignerUndoKind kind)
    : kind_{kind}, readOnly_{kind == DesignerUndoKind::None} {
    Rebuild({}, 0, {});
}

TVelDesignerUndoData::TVelDesignerUndoData(TUndoData step)
    : kind_{step.kind}, blob_{std::move(step.data)}, readOnly_{true} {
    ByteReader in{blob_};
    const auto header = in.Read<Header>();
    in.Skip(header.block1Size);
    in.Skip(header.block2Size);
    if (!in.Ok()) blob_.clear();
}

ByteView TVelDesignerUndoData::Block1() const {
    return HasData() ? Data().subspan(sizeof(Header), Block1Size()) : ByteView{};
}

ByteView TVelDesignerUndoData::Block2() const {
    return HasData() ? Data().subspan(sizeof(Header) + Block1Size(), Block2Size()) : ByteView{};
}

void TVelDesignerUndoData::SetBlock1(ByteView block) {
    Rebuild(block, Block2Tag(), Block2());
}

void TVelDesignerUndoData::TakeBlock1(Bytes buffer) {
    if (readOnly_ || buffer.size() < kHeaderSize) return;
    const ByteView block1 = ByteView{buffer}.subspan(kHeaderSize);
    if (Block2Size() != 0) return Rebuild(block1, Block2Tag(), Block2());
    const Header header{static_cast<std::int32_t>(block1.size()), Block2Tag(), 0};
    std::memcpy(buffer.data(), &header, sizeof header);
    blob_ = std::move(buffer);
}

void TVelDesignerUndoData::SetBlock2(std::int32_t tag, ByteView block) {
    Rebuild(Block1(), std::ssize(block) == Block2Size() ? Block2Tag() : tag, block);
}

void TVelDesignerUndoData::Rebuild(ByteView block1, std::int32_t tag, ByteView block2) {
    if (readOnly_) return;
    const Header header{static_cast<std::int32_t>(block1.size()), tag, static_cast<std::int32_t>(block2.size())};
    Bytes blob;
    blob.reserve(sizeof(Header) + block1.size() + block2.size());
    ByteWriter{blob}.Write(header);
    blob.insert(blob.end(), block1.begin(), block1.end());
    blob.insert(blob.end(), block2.begin(), block2.end());
    blob_ = std::move(blob);
}

}  // namespace velmora
