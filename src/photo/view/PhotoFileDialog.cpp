/*
 * Provides the photo open dialog. qtFileFilter turns the pipe-separated filter into Qt's filter
 * syntax, and ImagePreview shows the selected file beside the list. PhotoFileDialog builds a
 * non-native QFileDialog on the first prepare(), keeps it for later calls, and remembers the last
 * accepted file so the next opening starts there. execute() is prepare(), then a modal exec(),
 * then answer().
 */
#include "PhotoFileDialog.h"

#include "PatientPhoto.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QMovie>
#include <QStringList>

namespace vorlu::photo {

// Parts alternate between description and pattern list. Example: "JPEG Bitmap
// (JPG;JPEG)|*.jpg;*.jpeg" becomes "JPEG Bitmap (JPG;JPEG) (*.jpg *.jpeg)". Entries are joined
// with ";;".
QString qtFileFilter(const QString& pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList entries;
    // A trailing description with no pattern part after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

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
    // Because movie_ is a QPointer, it is empty if the movie was destroyed elsewhere, so only a
    // live movie is stopped and deleted.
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
    // A reader that supports animation and reports other than exactly one frame is played as a
    // movie instead of being decoded as a still.
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        movie_ = new QMovie(path, QByteArray(), this);
        // The movie frames are scaled to fit the 200-pixel square, keeping their aspect ratio.
        movie_->setScaledSize(reader.size().scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
        setMovie(movie_);
        movie_->start();
        return;
    }
    // Decoding at preview size keeps a camera photo from costing its full size in memory.
    const QSize full = reader.size();
    // When the size is unknown, no scaled size is set and the picture decodes at its own size.
    if (full.isValid())
        reader.setScaledSize(full.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    const QImage picture = reader.read();
    if (!picture.isNull())
        setPixmap(QPixmap::fromImage(picture));
}

PhotoFileDialog::PhotoFileDialog(QWidget* parent) : parent_(parent)
{
}

PhotoFileDialog::~PhotoFileDialog()
{
    delete dialog_; // when the parent is gone first, the QPointer is already empty
}

QFileDialog& PhotoFileDialog::prepare()
{
    // The dialog is built once; later calls reuse it, keeping its folder and filter state.
    if (!dialog_) {
        dialog_ = new QFileDialog(parent_);
        // A non-native dialog has a Qt layout, which the preview is inserted into below.
        dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog_->setFileMode(QFileDialog::ExistingFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setNameFilter(qtFileFilter(QString::fromUtf8(kPhotoFilter)));
        preview_ = new ImagePreview(dialog_);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout()))
            grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
        // Each change of the current file in the list updates the preview.
        QObject::connect(dialog_, &QFileDialog::currentChanged, preview_, &ImagePreview::showFile);
    }
    if (!lastFile_.isEmpty()) {
        dialog_->setDirectory(QFileInfo(lastFile_).absolutePath());
        dialog_->selectFile(lastFile_);
        // The list reads its folder later, so the selection alone may not reach the preview yet.
        preview_->showFile(lastFile_);
    }
    return *dialog_;
}

std::optional<QString> PhotoFileDialog::answer(int result)
{
    // A rejected dialog, or one never prepared, gives no file and keeps lastFile_.
    if (result != QDialog::Accepted || !dialog_)
        return std::nullopt;
    const QStringList files = dialog_->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    // Only an accepted choice is remembered, and prepare() reopens its folder next time.
    lastFile_ = files.first();
    return lastFile_;
}

std::optional<QString> PhotoFileDialog::execute()
{
    QFileDialog& dialog = prepare();
    return answer(dialog.exec());
}

} // namespace vorlu::photo
