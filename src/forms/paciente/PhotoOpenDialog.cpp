/*
 * Runs the file-open dialog for a patient photo with an image preview beside the file list, and
 * remembers the last file chosen so the next call offers it again.
 */
#include "forms/paciente/PhotoOpenDialog.h"
#include "toolkit/Guarded.h"

#include "photo/view/ImagePreview.h"
#include "toolkit/Dialogs.h"

#include <QFileDialog>
#include <QGridLayout>

namespace vorlu::forms::paciente {

std::optional<QString> PhotoOpenDialog::execute()
{
    toolkit::FileOpenRequest request;
    request.owner = owner_;
    request.filter = QString::fromUtf8(photo::kPhotoFilter);
    request.fileName = lastFile_;
    const QString offered = lastFile_;
    request.customize = [offered](QFileDialog& dialog) {
        auto* preview = new photo::ImagePreview(&dialog);
        // The preview takes a new column to the right of the dialog's grid and spans all its rows;
        // without a grid layout it is created but not placed.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
        toolkit::onSignal(&dialog, &QFileDialog::currentChanged, preview, &photo::ImagePreview::showFile);
        // The list reads its folder later; the offered file is previewed at once.
        preview->showFile(offered);
    };
    const QString chosen = toolkit::GetOpenFileName(request);
    // A cancelled dialog gives an empty name, so lastFile_ keeps the previous choice for the next
    // call.
    if (chosen.isEmpty())
        return std::nullopt;
    lastFile_ = chosen;
    return chosen;
}

} // namespace vorlu::forms::paciente
