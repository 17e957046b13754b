#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class QMovie;

namespace vorlu::photo {

// The filter of the photo dialog in the form "description|*.a;*.b".
inline constexpr char kPhotoFilter[] = "JPEG Bitmap (JPG;JPEG)|*.jpg;*.jpeg";

// The pane beside the file list that shows the selected file's picture, animated when the
// file is an animation.
class ImagePreview : public QLabel {
    Q_OBJECT

public:
    explicit ImagePreview(QWidget* parent = nullptr);
    void showFile(const QString& path);

private:
    QPointer<QMovie> movie_;
};

} // namespace vorlu::photo
