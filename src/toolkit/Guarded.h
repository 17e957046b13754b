#pragma once

#include "toolkit/Controls.h"

#include <QObject>

#include <functional>
#include <type_traits>
#include <utility>

class QEvent;

namespace vorlu::toolkit {

// The one way into the program's handlers. Qt's event delivery is not written for exceptions
// passing through it, so every slot, event override, event filter, timer and model callback of
// the program runs its body through guarded(): an error that escapes the body is shown there by
// the general error report (ErrorReport.h), and the handler returns normally to Qt.

// Reports an error escaping the handler being run; never throws.
void reportHandlerError() noexcept;


// Runs a handler's body. Returns false when it failed (the error has been reported).
template <class Body>
bool guarded(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        reportHandlerError();
        return false;
    }
}

// Connects a signal to a handler through guarded(). The handler is a member function of
// `context` or any callable, taking the signal's arguments or none; the connection ends with the
// context, as Qt's own does.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection onSignal(Sender* sender, Signal signal, Context* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [context, handler](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                if constexpr (std::is_invocable_v<Handler, Context*, decltype(args)...>)
                    std::invoke(handler, context, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(handler, context);
            } else if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
                handler(std::forward<decltype(args)>(args)...);
            } else {
                handler();
            }
        });
    });
}

// Connects a command button's click to its handler through guarded(), unless the focused
// control refused to be left for the button (see ExitRefusal in Controls.h): the command then
// does not run and the control keeps the focus.
template <class Button, class Context, class Handler>
QMetaObject::Connection onCommand(Button* button, Context* context, Handler handler)
{
    return onSignal(button, &Button::clicked, context, [context, handler] {
        if (focusRefusesExit())
            return;
        if constexpr (std::is_member_function_pointer_v<Handler>)
            std::invoke(handler, context);
        else
            handler();
    });
}

// Hands one object's events to a handler of a form, through guarded(). The handler returns true
// to consume the event; an event whose handler failed is consumed. Owned by the object it
// watches.
class EventHook final : public QObject {
public:
    EventHook(QObject* target, std::function<bool(QEvent&)> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(QEvent&)> handler_;
};

} // namespace vorlu::toolkit
