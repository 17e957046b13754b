#include "photo/view/ImagePreview.h"

#include "photo/PatientPhoto.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QMovie>
#include <QStringList>

namespace vorlu::photo {

namespace {
constexpr int kPreviewSide = 200;
}

ImagePreview::ImagePreview(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setMinimumSize(kPreviewSide, kPreviewSide);
}

void ImagePreview::showFile(const QString& path)
{
    if (movie_) {
        movie_->stop();
        delete movie_;
    }
    clear();
    const QFileInfo file(path);
    // A file the add command refuses for its size is not worth decoding for a preview either.
    if (path.isEmpty() || !file.isFile() || static_cast<std::uintmax_t>(file.size()) > kMaxPhotoFileBytes)
        return;

    QImageReader reader(path);
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        movie_ = new QMovie(path, QByteArray(), this);
        movie_->setScaledSize(reader.size().scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
        setMovie(movie_);
        movie_->start();
        return;
    }
    // Decoding at preview size keeps a camera photo from costing its full size in memory.
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (!picture.isNull())
        setPixmap(QPixmap::fromImage(picture));
}

} // namespace vorlu::photo
