// Termination signals reach the program through its pipe instead of ending the process, also
// after another handler (as the database engine's) has been put in place of ours.

#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace vorlu::platform;

namespace {

volatile std::sig_atomic_t foreignHandlerRan = 0;

extern "C" void foreignHandler(int) { foreignHandlerRan = 1; }

class TerminationSignalsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        watchTerminationSignals();
        while (takeTerminationSignal() != 0) {
        }
    }
};

} // namespace

TEST_P(TerminationSignalsTest, ArrivesThroughThePipeOnce)
{
    ASSERT_EQ(std::raise(GetParam()), 0); // with the default action the process would end here
    EXPECT_EQ(takeTerminationSignal(), GetParam());
    EXPECT_EQ(takeTerminationSignal(), 0);
}

TEST_P(TerminationSignalsTest, TakenBackFromAHandlerInstalledLater)
{
    struct sigaction foreign {};
    foreign.sa_handler = foreignHandler;
    sigemptyset(&foreign.sa_mask);
    ASSERT_EQ(::sigaction(GetParam(), &foreign, nullptr), 0);
    foreignHandlerRan = 0;

    retakeTerminationSignals();
    ASSERT_EQ(std::raise(GetParam()), 0);

    EXPECT_EQ(takeTerminationSignal(), GetParam());
    EXPECT_EQ(foreignHandlerRan, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             switch (info.param) {
                             case SIGTERM: return "SIGTERM";
                             case SIGINT: return "SIGINT";
                             default: return "SIGHUP";
                             }
                         });

TEST(TerminationSignals, SeveralWaitInOrder)
{
    watchTerminationSignals();
    while (takeTerminationSignal() != 0) {
    }
    ASSERT_EQ(std::raise(SIGHUP), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(takeTerminationSignal(), SIGHUP);
    EXPECT_EQ(takeTerminationSignal(), SIGTERM);
    EXPECT_EQ(takeTerminationSignal(), 0);
}
