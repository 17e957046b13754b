#pragma once

#include "TestDatabase.h"
#include "app/StartupTestSupport.h"
#include "toolkit/testing/RecordingDialogs.h"

namespace vorlu::testing {

// What a test of the started record screen needs: fresh settings that name a fresh database,
// and the message boxes answered by the test.
struct ProgramSession {
    ProgramSession() { storeText("CaminhoBD", database.location()); }

    TempSettings settings;
    TempDatabase database;
    toolkit::testing::RecordingDialogs dialogs;
};

} // namespace vorlu::testing
