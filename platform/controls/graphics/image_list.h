// Pictures of one size, drawn by index: the icons of grid cells, tabs and tool bars.
// An index outside the list draws nothing.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/components/component.h"
#include "platform/controls/graphics/bitmap.h"

namespace velmora {

class TCanvas;

class TImageList : public TComponent {
    VELMORA_CLASS(TImageList, TComponent)

    static constexpr int kNoImage = -1;
    static constexpr int kDefaultSide = 16;

    int Width() const { return size_.width; }
    int Height() const { return size_.height; }
    TSize Size() const { return size_; }
    // A new size empties the list.
    void SetSize(TSize size);

    int Count() const { return static_cast<int>(images_.size()); }
    const TBitmap& Image(int index) const;
    // A strip gives as many pictures as it holds. Returns the index of the first.
    int Add(const TBitmap& strip);
    void Replace(int index, const TBitmap& image);
    void Clear();

    // Makes a picture the overlay of that number.
    void SetOverlay(int overlay, int index) { overlays_[overlay] = index; }
    // The index of the overlay's picture, or kNoImage.
    int OverlayImage(int overlay) const {
        const auto found = overlays_.find(overlay);
        return found != overlays_.end() ? found->second : kNoImage;
    }

    void Draw(TCanvas& canvas, TPoint topLeft, int index, bool enabled = true) const;
    // The picture of a selected item: blended with the selection colour.
    void DrawSelected(TCanvas& canvas, TPoint topLeft, int index) const;
    void DrawOverlay(TCanvas& canvas, TPoint topLeft, int index, int overlay, bool enabled = true) const;

    // One handler for each client; it ends with the client.
    void RegisterChanges(TPersistent& client, std::function<void()> handler);
    void UnregisterChanges(const TPersistent& client);

private:
    struct ChangeLink {
        Ref<TPersistent> client;
        std::function<void()> handler;
    };

    void Changed();

    TSize size_{kDefaultSide, kDefaultSide};
    std::vector<TBitmap> images_;
    std::map<int, int> overlays_;
    std::vector<ChangeLink> links_;
};

}  // namespace velmora
