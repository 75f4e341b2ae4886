/*
 * Checks the end-of-edit event that BcGroupBox raises for an in-place edit in a list it holds. The
 * fixture fills a shown box with a three-row editable list. WatchEvents installs OnLvEndEdit to
 * record each event along with the text the list holds at that moment, and each test drives an
 * edit through the list's own line editor. A recorded text that still shows the old value proves
 * the handler runs before the list stores the typed text.
 */
#include "app/Bcgroupbox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One OnLvEndEdit call; text is empty for a cancelled edit.
struct Seen {
    int item;
    std::optional<QString> text;
    QString modelTextThen; // what the list held when the event was raised
};

class BcGroupBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.setTitle(QStringLiteral("Stored GUIDs"));
        auto* layout = new QVBoxLayout(&box);
        list = new QListWidget;
        layout->addWidget(list);
        for (const char* text : {"001", "002", "003"}) {
            auto* item = new QListWidgetItem(QLatin1String(text), list);
            // Without ItemIsEditable the list would open no editor, and no test but the last could
            // start an edit.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        // Shown, active and exposed, so that the editor opens and the key clicks reach it.
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    void WatchEvents()
    {
        box.OnLvEndEdit = [this](const LvEndEditInfo& info) {
            EXPECT_EQ(info.view, list);
            // The list is read inside the handler, so modelTextThen is what the list held before
            // the edit was taken in.
            seen.push_back({info.item, info.text, list->item(info.item)->text()});
        };
    }

    // Starts an in-place edit of a row, types over the text and ends the edit with a key.
    void EditRow(int row, const QString& typed, Qt::Key endKey)
    {
        list->setCurrentRow(row);
        list->editItem(list->item(row));
        // The editor is the list's only QLineEdit, made by editItem.
        auto* editor = list->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Selecting all makes the typed keys replace the row's text rather than add to it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, endKey);
        // Lets the editor's commit and close, which may be posted, run before the test looks.
        QCoreApplication::processEvents();
    }

    BcGroupBox box;
    QListWidget* list = nullptr;
    std::vector<Seen> seen;
};

TEST_F(BcGroupBoxTest, AcceptedEditIsSeenBeforeTheListTakesIt)
{
    WatchEvents();
    EditRow(1, QStringLiteral("042"), Qt::Key_Return);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].item, 1);
    EXPECT_EQ(seen[0].text, QStringLiteral("042"));
    EXPECT_EQ(seen[0].modelTextThen, QStringLiteral("002"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("042"));
}

TEST_F(BcGroupBoxTest, CancelledEditCarriesNoText)
{
    WatchEvents();
    EditRow(2, QStringLiteral("999"), Qt::Key_Escape);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].item, 2);
    EXPECT_FALSE(seen[0].text.has_value());
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("003"));
}

TEST_F(BcGroupBoxTest, EditEndedByMovingToAnotherItem)
{
    WatchEvents();
    list->setCurrentRow(0);
    list->editItem(list->item(0));
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("100"));
    // No key ends this edit: moving the current row closes the editor, and the edit is still
    // accepted and reported.
    list->setCurrentRow(2); // the list ends the edit itself
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].item, 0);
    EXPECT_EQ(seen[0].text, QStringLiteral("100"));
    EXPECT_EQ(seen[0].modelTextThen, QStringLiteral("001"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("100"));
}

TEST_F(BcGroupBoxTest, WithoutHandlerTheListEditsAsUsual)
{
    // No handler is installed, so only the list's own behaviour is seen: Return keeps "007",
    // Escape keeps "002".
    EditRow(0, QStringLiteral("007"), Qt::Key_Return);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("007"));
    EditRow(1, QStringLiteral("008"), Qt::Key_Escape);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("002"));
}

TEST_F(BcGroupBoxTest, ListWithoutInPlaceEditingNeverRaisesTheEvent)
{
    WatchEvents();
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setCurrentRow(0);
    // Double-click, F2 and Return are each tried; with NoEditTriggers none opens an editor.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(list->findChild<QLineEdit*>(), nullptr);
}

} // namespace
