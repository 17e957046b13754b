#include "app/TerminationWatch.h"

#include "toolkit/Application.h"
#include "toolkit/Guarded.h"

#include <QSocketNotifier>

#include <system_error>

#ifndef _WIN32
#include "platform/TerminationSignals.h"
#endif

namespace vorlu::app {

TerminationWatch::TerminationWatch(QObject* parent)
    : QObject(parent)
{
#ifndef _WIN32
    int descriptor = -1;
    try {
        descriptor = platform::watchTerminationSignals();
    } catch (const std::system_error&) {
        // No pipe or handler to be had: the program still runs, as it would without the watch.
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    toolkit::onSignal(notifier_.get(), &QSocketNotifier::activated, this, &TerminationWatch::takeSignals);
#endif
}

TerminationWatch::~TerminationWatch() = default;

void TerminationWatch::takeSignals()
{
#ifndef _WIN32
    // Empty the pipe, so the notifier does not fire again for signals already seen.
    while (const int number = platform::takeTerminationSignal()) {
        if (signal_ == 0)
            signal_ = number;
    }
    if (signal_ != 0)
        toolkit::VorluApplication::Terminate();
#endif
}

void retakeTerminationSignals()
{
#ifndef _WIN32
    platform::retakeTerminationSignals();
#endif
}

} // namespace vorlu::app
