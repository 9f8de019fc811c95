#include "desktop/common/printing/picture.h"

#include <QPainter>

#include "platform/os/cp1251.h"

namespace velmora {
namespace {

QImage WhiteImage(int width, int height) {
    QImage image{std::max(width, 1), std::max(height, 1), QImage::Format_RGB32};
    image.fill(Qt::white);
    return image;
}

}  // namespace

std::string PictureCopyright() {
    return "(c) Велмора-САУ. Все права защищены."_cp;
}

QImage DrawPictureBitmap(int width, int height, const TPicturePainter& paint) {
    QImage image = WhiteImage(width, height);
    {
        QPainter painter{&image};
        if (paint) paint(painter);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

TVectorPicture::TVectorPicture(int width, int height, std::string title, const TPicturePainter& paint)
    : width_{width}, height_{height}, creator_{PictureCopyright()}, title_{std::move(title)} {
    QPainter painter{&recording_};
    painter.fillRect(QRect{0, 0, width, height}, Qt::white);
    if (paint) paint(painter);
}

void TVectorPicture::Play(QPainter& painter, const QRect& target) const {
    if (Empty()) return;
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    // A recording played back grows by the device's resolution over its own, which on a printer enlarges it many
    // times; the target alone gives its size here.
    double growX = 1;
    double growY = 1;
    if (const QPaintDevice* const device = painter.device(); device != nullptr) {
        growX = static_cast<double>(device->logicalDpiX()) / recording_.logicalDpiX();
        growY = static_cast<double>(device->logicalDpiY()) / recording_.logicalDpiY();
    }
    painter.scale(static_cast<double>(target.width()) / width_ / growX,
                  static_cast<double>(target.height()) / height_ / growY);
    painter.drawPicture(0, 0, recording_);
    painter.restore();
}

QImage TVectorPicture::Raster() const {
    QImage image = WhiteImage(width_, height_);
    {
        QPainter painter{&image};
        Play(painter, QRect{0, 0, width_, height_});
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace velmora
