// The two forms of a picture: the raster one, 24 bits per pixel, and the vector one, which records the painting once
// and can be played at any size. Both are drawn when a command starts, so later refreshes do not change them.
#pragma once

#include <QImage>
#include <QPicture>
#include <functional>
#include <string>

class QPainter;

namespace velmora {

// Paints the picture's content with its top left corner at the painter's origin.
using TPicturePainter = std::function<void(QPainter& painter)>;

// The product's notice, in metafile descriptions and PNG text.
std::string PictureCopyright();

// White, then the content. 24 bits per pixel.
QImage DrawPictureBitmap(int width, int height, const TPicturePainter& paint);

class TVectorPicture {
public:
    TVectorPicture() = default;
    // Records a white background and the content; the description holds the creator and then the title.
    TVectorPicture(int width, int height, std::string title, const TPicturePainter& paint);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    const std::string& Creator() const { return creator_; }
    const std::string& Title() const { return title_; }
    // Plays the recording scaled into the rectangle.
    void Play(QPainter& painter, const QRect& target) const;
    // The picture at its own size, 24 bits per pixel: what the metafile writers carry.
    QImage Raster() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::string creator_;
    std::string title_;
    QPicture recording_;
};

}  // namespace velmora
