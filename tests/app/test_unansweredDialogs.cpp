// The test programs' own seam: a dialog nobody answers fails its test at once
// and ends as cancelled; one a hook leaves open is closed by the watchdog.
#include "DialogWatchdog.h"
#include "ModalAnswer.h"
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// The failures that an action reported, caught in place of failing the test.
struct Failures {
    int count = 0;
    std::string messages;
};

template <class Action>
Failures FailuresOf(Action action)
{
    ::testing::TestPartResultArray caught;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        action();
    }
    Failures failures{caught.size(), {}};
    for (int i = 0; i < caught.size(); ++i)
        failures.messages += caught.GetTestPartResult(i).message() + std::string("\n");
    return failures;
}

TEST(UnansweredDialogs, MessageBoxFailsAtOnceNamingCaptionAndTextAndAnswersNothing)
{
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    const auto failures = FailuresOf([&] {
        answer = ShowMessage(nullptr, QMessageBox::Warning, QStringLiteral("Store in use"),
                             QStringLiteral("The file is open elsewhere."), QMessageBox::Yes | QMessageBox::No);
    });
    EXPECT_EQ(answer, QMessageBox::NoButton);
    ASSERT_EQ(failures.count, 1) << failures.messages;
    EXPECT_NE(failures.messages.find("\"Store in use\": \"The file is open elsewhere.\""), std::string::npos)
        << failures.messages;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(UnansweredDialogs, ModalDialogFailsAtOnceAndEndsCancelled)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Report file"));
    int result = -1;
    const auto failures = FailuresOf([&] { result = RunModal(&dialog); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_NE(failures.messages.find("\"Report file\""), std::string::npos) << failures.messages;
    EXPECT_FALSE(dialog.isVisible());
}

TEST(UnansweredDialogs, AnsweredBoxAndHookedDialogPassQuietly)
{
    QDialog dialog;
    const auto failures = FailuresOf([&] {
        MessageBoxes::SetNextAnswer(QMessageBox::Yes);
        EXPECT_EQ(ShowMessage(nullptr, QMessageBox::Question, QStringLiteral("Delete"), QStringLiteral("Sure?"),
                              QMessageBox::Yes | QMessageBox::No),
                  QMessageBox::Yes);
        WhenModal([](QWidget* shown) { static_cast<QDialog*>(shown)->accept(); });
        EXPECT_EQ(RunModal(&dialog), QDialog::Accepted);
    });
    EXPECT_EQ(failures.count, 0) << failures.messages;
}

// A hook that returns with its dialog still open: the watchdog (here one that
// checks every 50 ms) closes it and fails the test, in well under a second.
TEST(UnansweredDialogs, DialogLeftOpenByItsHookIsClosedByTheWatchdog)
{
    tbtest::DialogWatchdog watchdog(3, 50);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Left open"));
    int result = -1;
    QElapsedTimer clock;
    clock.start();
    const auto failures = FailuresOf([&] {
        WhenModal([](QWidget*) {});
        result = RunModal(&dialog);
    });
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_NE(failures.messages.find("left open"), std::string::npos) << failures.messages;
    EXPECT_NE(failures.messages.find("\"Left open\""), std::string::npos) << failures.messages;
}

// A hook that stops at a failed assertion cancels its dialog on the way out.
TEST(UnansweredDialogs, HookOfTheWrongDialogClassFailsAndCancelsIt)
{
    QDialog dialog;
    int result = -1;
    const auto failures = FailuresOf([&] {
        WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        result = RunModal(&dialog);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_NE(failures.messages.find("not a QMessageBox"), std::string::npos) << failures.messages;
}

} // namespace
