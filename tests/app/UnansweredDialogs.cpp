// Linked into every test program of the window: a dialog of the program that
// no test answered fails the running test at once and ends as cancelled, and
// answers a test queued but no dialog used are dropped when the test ends.
#include "DialogWatchdog.h"
#include "app/MessageBoxes.h"
#include "app/ModalDialogs.h"

#include <gtest/gtest.h>

namespace {

class DropUnusedAnswers : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        MessageBoxes::ClearAnswers();
        ClearModalHook();
    }
};

class UnansweredDialogs : public ::testing::Environment {
    void SetUp() override
    {
        SetUnansweredModalHandler(tbtest::FailUnansweredDialog);
        ::testing::UnitTest::GetInstance()->listeners().Append(new DropUnusedAnswers);
    }
};

[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new UnansweredDialogs);

} // namespace
