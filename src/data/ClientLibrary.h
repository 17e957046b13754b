#pragma once

#include <string>

namespace Firebird {
class IMaster;
}

namespace vorlu::data {

// The Firebird client library is loaded by name when first needed, not linked: a workstation
// where it is missing or broken still starts, and the failed connection leads to the location
// dialog like any other.

// The name the library is loaded by: libfbclient.so.2, or fbclient.dll on Windows, unless
// another was set.
std::string clientLibraryName();
// Loads the library by this name instead (a path or a bare name for the system's search).
// Only before the first load; the library once loaded stays for the life of the process.
void setClientLibraryName(std::string name);

// The library's master interface, loading the library on the first call. When it cannot be
// loaded, or lacks what the program calls, every call raises DatabaseError naming it.
Firebird::IMaster* clientMaster();

// Whether the library has been loaded; nothing asks for it to be loaded.
bool clientLibraryLoaded();

} // namespace vorlu::data
