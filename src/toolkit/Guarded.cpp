/*
 * Routes escaping handler errors to the general error report and runs EventHook's filtered events
 * through guarded().
 */
#include "toolkit/Guarded.h"

#include "toolkit/ErrorReport.h"

namespace vorlu::toolkit {

void reportHandlerError() noexcept
{
    HandleException();
}

EventHook::EventHook(QObject* target, std::function<bool(QEvent&)> handler)
    : QObject(target)
    , handler_(std::move(handler))
{
    target->installEventFilter(this);
}

bool EventHook::eventFilter(QObject*, QEvent* event)
{
    // Stays true when the handler throws, so a failed event is consumed.
    bool consumed = true;
    guarded([&] { consumed = handler_(*event); });
    return consumed;
}

} // namespace vorlu::toolkit
