#include "platform/TerminationSignals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vorlu::platform {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int readEnd = -1;
volatile std::sig_atomic_t writeEnd = -1;

extern "C" void onTerminationSignal(int number)
{
    // Only async-signal-safe calls here; errno belongs to the code the signal interrupted.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1); // a full pipe already holds a request
    errno = savedErrno;
}

[[noreturn]] void fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void setFlags(int descriptor)
{
    if (::fcntl(descriptor, F_SETFD, FD_CLOEXEC) == -1)
        fail("fcntl(FD_CLOEXEC)");
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags == -1 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == -1)
        fail("fcntl(O_NONBLOCK)");
}

void installHandlers()
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the interrupted call goes on; the pipe carries the request
    for (int number : kSignals) {
        if (::sigaction(number, &action, nullptr) == -1)
            fail("sigaction");
    }
}

} // namespace

int watchTerminationSignals()
{
    if (readEnd < 0) {
        int ends[2];
        if (::pipe(ends) == -1)
            fail("pipe");
        setFlags(ends[0]);
        setFlags(ends[1]); // never blocks the handler
        readEnd = ends[0];
        writeEnd = ends[1];
    }
    installHandlers();
    return readEnd;
}

void retakeTerminationSignals()
{
    if (readEnd >= 0)
        installHandlers();
}

int takeTerminationSignal()
{
    if (readEnd < 0)
        return 0;
    unsigned char byte = 0;
    ssize_t count;
    do
        count = ::read(readEnd, &byte, 1);
    while (count == -1 && errno == EINTR);
    return count == 1 ? byte : 0;
}

} // namespace vorlu::platform
