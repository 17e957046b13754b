#pragma once

// Internal to the data layer: the client library's entry points, as the loaded library has them.

#include <ibase.h>

namespace Firebird {
class IMaster;
}

namespace vorlu::data::fb {

struct ClientCalls {
    Firebird::IMaster* master = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_sqlcode) sqlcode = nullptr;
};

// Loads the library on the first call (see ClientLibrary.h); raises DatabaseError when it cannot.
const ClientCalls& clientCalls();

} // namespace vorlu::data::fb
