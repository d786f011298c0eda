// Linked into every client test program: each test starts from the state a process starts
// with, whatever the test before it left behind.
#include <gtest/gtest.h>

#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/process_state.h"

namespace {

class StateReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        ResetEngineState();
        ResetClientOptions();
        ResetRealMouse();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateReset);
    return true;
}();

}  // namespace
