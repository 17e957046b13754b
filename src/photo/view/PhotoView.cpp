/*
 * A widget that holds a PatientPhoto and paints it fitted and centred in its contents area on the
 * palette's button colour. Every image change made through the view calls imageChanged, which
 * invalidates the cached scaled copy and schedules a repaint. paintEvent fits the image in device
 * pixels with fitRect and takes the picture from scaledFor. scaledFor resamples only when the
 * cache was invalidated or the rect or pixel ratio changed.
 */
#include "photo/view/PhotoView.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPalette>

#include <cmath>
#include <filesystem>

namespace vorlu::photo {

PhotoView::PhotoView(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // scaledValid_ starts false, so this needs no imageChanged.
    photo_.blank(background());
}

Rgb PhotoView::background() const
{
    const QColor colour = palette().color(QPalette::Button);
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

void PhotoView::blank()
{
    photo_.blank(background());
    imageChanged();
}

void PhotoView::clear()
{
    photo_.clear(background());
    imageChanged();
}

bool PhotoView::readStream(std::span<const std::uint8_t> stream, std::size_t& position)
{
    const bool read = photo_.readStream(stream, position);
    imageChanged();
    return read;
}

bool PhotoView::showStored(std::span<const std::uint8_t> stream, std::size_t& position)
{
    const bool read = photo_.showStored(stream, position, background());
    imageChanged();
    return read;
}

bool PhotoView::readFile(const QString& path)
{
    // Only a successful read invalidates the cache and repaints.
    const bool read = photo_.readFile(std::filesystem::path(path.toStdU16String()));
    if (read)
        imageChanged();
    return read;
}

void PhotoView::writeJpeg(std::vector<std::uint8_t>& out)
{
    // Encoding does not change the image, so the cache stays valid.
    photo_.encode(out, background());
}

QSize PhotoView::sizeHint() const
{
    return {kViewWidth, kViewHeight};
}

void PhotoView::imageChanged()
{
    scaledValid_ = false;
    update();
}

const QImage& PhotoView::scaledFor(const PixelRect& target, qreal ratio)
{
    // The rect's offset is part of the key, so a move within the area also rebuilds the cache.
    if (!scaledValid_ || !(target == scaledRect_) || scaledImage_.devicePixelRatio() != ratio) {
        scaled_ = resample(photo_.image(), target.width, target.height);
        // The QImage borrows the pixels of scaled_, which lives as long as the cache does.
        scaledImage_ = QImage(scaled_.pixels.data(), scaled_.width, scaled_.height,
                              static_cast<qsizetype>(scaled_.rowBytes()), QImage::Format_RGB888);
        // With the ratio set, drawImage paints the device-sized picture at its logical size,
        // target / ratio.
        scaledImage_.setDevicePixelRatio(ratio);
        scaledRect_ = target;
        scaledValid_ = true;
    }
    return scaledImage_;
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.fillRect(area, palette().color(QPalette::Button));

    if (!photo_.isBlank() && !area.isEmpty()) {
        // Fit in device pixels, so a high-density screen gets a picture of its own resolution.
        const QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
        // If the painter has no device, the widget's own ratio is used.
        const qreal ratio = device ? device->devicePixelRatio() : devicePixelRatio();
        const int deviceWidth = static_cast<int>(std::lround(area.width() * ratio));
        const int deviceHeight = static_cast<int>(std::lround(area.height() * ratio));
        const RgbImage& image = photo_.image();
        // Example: ratio 2 and an area of 100 x 120 give a device area of 200 x 240. A 400 x 300
        // photo then fits as 200 x 150 at y offset 45, which is drawn 22.5 logical pixels below
        // the top.
        const PixelRect target = fitRect(image.width, image.height, deviceWidth, deviceHeight,
                                         static_cast<int>(std::lround(ratio)));
        if (target.width > 0 && target.height > 0) {
            const QImage& picture = scaledFor(target, ratio);
            const QPointF at(area.left() + target.x / ratio, area.top() + target.y / ratio);
            painter.drawImage(at, picture);
        }
    }
    // The frame is drawn last so that it lies over the picture's edge.
    drawFrame(&painter);
}

} // namespace vorlu::photo
