#pragma once

namespace vorlu::platform {

// The signals by which a desktop session (logout), a service manager, kill, timeout or a
// terminal end a program: SIGTERM, SIGINT and SIGHUP. Their handler only writes the signal's
// number, one byte, to a pipe, so that the program ends in its own time on its own thread.
// POSIX only.

// Installs the handler for the three signals; the first call makes the pipe, later calls
// install the handler again and return the same descriptor. Returns the pipe's read end
// (non-blocking). Throws std::system_error when the pipe or a handler cannot be set up.
int watchTerminationSignals();

// Installs the handler again over whatever a library put in its place since (the embedded
// database engine installs its own for SIGTERM and SIGINT when it is first used). Does nothing
// before watchTerminationSignals().
void retakeTerminationSignals();

// The next signal number waiting in the pipe; 0 when none is waiting.
int takeTerminationSignal();

} // namespace vorlu::platform
