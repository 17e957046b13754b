/*
 * Keeps per-control data in dynamic Qt properties (the Tag and an Enter flag) and maps tab stops
 * onto the widget's focus policy. focusRefusesExit asks the focused widget through the ExitRefusal
 * interface.
 */
#include "toolkit/Controls.h"

#include <QApplication>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace vorlu::toolkit {

namespace {
constexpr char kTagProperty[] = "Tag";
constexpr char kWantsEnterProperty[] = "vorluWantsEnter";
} // namespace

void setTag(QObject* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

int tag(const QObject* control)
{
    // A null control, or a property never set, gives 0, because an invalid QVariant converts to 0.
    return control ? control->property(kTagProperty).toInt() : 0;
}

void setTabStop(QWidget* control, bool on)
{
    const Qt::FocusPolicy policy = control->focusPolicy();
    // Turning on also adds ClickFocus; turning off removes only TabFocus, so a click still focuses
    // the control.
    control->setFocusPolicy(on ? Qt::FocusPolicy(policy | Qt::TabFocus | Qt::ClickFocus)
                               : Qt::FocusPolicy(policy & ~Qt::TabFocus));
}

bool isTabStop(const QWidget* control)
{
    return (control->focusPolicy() & Qt::TabFocus) != 0;
}

void setWantsEnter(QWidget* control, bool on)
{
    control->setProperty(kWantsEnterProperty, on);
}

bool wantsEnter(const QWidget* control)
{
    if (!control)
        return false;
    const QVariant own = control->property(kWantsEnterProperty);
    // A property that was set explicitly wins, even false on a text edit.
    if (own.isValid())
        return own.toBool();
    return qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

bool focusRefusesExit()
{
    // dynamic_cast crosses from the widget to the interface; no focus widget, or one that does not
    // implement ExitRefusal, gives false.
    const auto* control = dynamic_cast<const ExitRefusal*>(QApplication::focusWidget());
    return control && control->refusesExit();
}

} // namespace vorlu::toolkit
