#include "platform/controls/graphics/image_list.h"

#include "platform/components/class_builder.h"
#include "platform/controls/graphics/canvas.h"

namespace velmora {

VELMORA_DESCRIBE(TImageList) {}

void TImageList::SetSize(TSize size) {
    if (size.width <= 0 || size.height <= 0) throw EInvalidOperation{"Invalid image size"};
    if (size == size_) return;
    size_ = size;
    Clear();
}

const TBitmap& TImageList::Image(int index) const {
    static const TBitmap kEmpty;
    return index >= 0 && index < Count() ? images_[index] : kEmpty;
}

int TImageList::Add(const TBitmap& strip) {
    const int first = Count();
    const int count = std::max(strip.Width() / Width(), 1);
    for (int i = 0; i < count; ++i) images_.push_back(strip.Copy(TRect::At({i * Width(), 0}, size_)));
    Changed();
    return first;
}

void TImageList::Replace(int index, const TBitmap& image) {
    CheckIndex(index, Count());
    images_[index] = image.Copy(TRect::At({}, size_));
    Changed();
}

void TImageList::Clear() {
    images_.clear();
    overlays_.clear();
    Changed();
}

void TImageList::Draw(TCanvas& canvas, TPoint topLeft, int index, bool enabled) const {
    if (enabled) return canvas.Draw(topLeft, Image(index));
    canvas.Draw(topLeft, Image(index).Faded());
}

void TImageList::DrawSelected(TCanvas& canvas, TPoint topLeft, int index) const {
    canvas.Draw(topLeft, Image(index).Blended(clHighlight));
}

void TImageList::DrawOverlay(TCanvas& canvas, TPoint topLeft, int index, int overlay, bool enabled) const {
    Draw(canvas, topLeft, index, enabled);
    if (const auto found = overlays_.find(overlay); found != overlays_.end()) {
        Draw(canvas, topLeft, found->second, enabled);
    }
}

void TImageList::RegisterChanges(TPersistent& client, std::function<void()> handler) {
    UnregisterChanges(client);
    links_.push_back({&client, std::move(handler)});
}

void TImageList::UnregisterChanges(const TPersistent& client) {
    std::erase_if(links_, [&](const ChangeLink& link) { return !link.client || link.client == &client; });
}

void TImageList::Changed() {
    for (const ChangeLink& link : std::vector{links_}) {
        if (link.client) link.handler();
    }
}

}  // namespace velmora
