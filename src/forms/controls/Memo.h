#pragma once

#include "forms/controls/CharCase.h"

#include <QPlainTextEdit>

#include <optional>

namespace vorlu::controls {

// A multi-line field: a vertical scroll bar, lines wrapped to the width, Enter starting a new
// line and Tab moving on to the next field. With a `CharCase` other than Normal the letters the
// user types (or pastes) are converted as typed; text set by the program is shown as it is.
//
// text() reads the lines joined with CR LF, the line break the other modules of the system store;
// until the user edits the memo it gives back exactly the text the program set.
class Memo : public QPlainTextEdit, public CharCaseProperty {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr);

    QString text() const;
    // Takes CR LF, LF or CR as the line break.
    void setText(const QString& text);
    // Whether the user changed the text since the program last set it.
    bool isModified() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::optional<QString> programText_;
};

} // namespace vorlu::controls
