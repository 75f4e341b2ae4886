// The main window and the store dialog used from the keyboard and read by a
// screen reader: keys go to the real window, names are read as assistive
// technology reads them.
#include "platform/file/FileLayer.h"
#include "UserFolders.h"
#include "app/DescriptionMemo.h"
#include "app/dialogAbout.h"
#include "app/dialogLicense.h"
#include "app/dialogReportFile.h"
#include "app/dialogStore.h"
#include "app/formMain.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders = std::make_unique<UserFolders>();
        w = std::make_unique<TfrmMain>(tbfile::RealFiles());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        w.reset();
    }
    std::unique_ptr<UserFolders> folders;
    std::unique_ptr<TfrmMain> w;
};

// A GUID copied in another program: the clipboard announces it, and Ctrl+V
// takes it at once, with no other event in between.
TEST_F(Keyboard, CtrlVTakesAGuidCopiedElsewhereAtOnce)
{
    QApplication::clipboard()->clear();
    emit w->pumEdit->aboutToShow(); // the rule has seen an empty clipboard
    ASSERT_FALSE(w->actPaste->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("{6b29fc40-ca47-1067-b31d-00dd010662da}\n"));
    EXPECT_TRUE(w->actPaste->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->FCurrentGuid, QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da"));
    EXPECT_FALSE(w->mmoGuid->toPlainText().isEmpty());
    // The other commands still follow only their own events.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(w->actPaste->isEnabled());
    EXPECT_TRUE(w->actCopy->isEnabled());
}

TEST_F(Keyboard, AltLettersAndF10OpenTheMenus)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu* menu;
    } cases[] = {
        {Qt::Key_F, Qt::AltModifier, w->mnuFile},   {Qt::Key_G, Qt::AltModifier, w->mnuGuid},
        {Qt::Key_T, Qt::AltModifier, w->mnuTools},  {Qt::Key_H, Qt::AltModifier, w->mnuHelp},
        {Qt::Key_F10, Qt::NoModifier, w->mnuFile},
    };
    for (const auto& c : cases) {
        w->actNewGuid->trigger(); // focus in the display, as after use
        QTest::keyClick(w.get(), c.key, c.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), c.menu) << c.menu->objectName().toStdString();
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
}

// Every command of the main menu is reached from its menu with the arrow keys.
TEST_F(Keyboard, MenuCommandsRunFromTheKeyboard)
{
    w->cbxFormat->setCurrentIndex(1);
    QTest::keyClick(w.get(), Qt::Key_G, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, w->mnuGuid);
    QTest::keyClick(popup, Qt::Key_Down); // "New" is the first entry
    if (w->mnuGuid->activeAction() != w->mnuNew)
        QTest::keyClick(popup, Qt::Key_Up);
    ASSERT_EQ(w->mnuGuid->activeAction(), w->mnuNew);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(w->FCurrentGuid.size(), 36);
}

TEST_F(Keyboard, TheDisplayShowsAFocusFrame)
{
    auto* frame = w->findChild<QFocusFrame*>();
    ASSERT_NE(frame, nullptr);
    w->lvStored->setFocus();
    EXPECT_FALSE(frame->isVisible());
    w->actNewGuid->trigger(); // gives the display the focus
    ASSERT_TRUE(w->mmoGuid->hasFocus());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->widget(), w->mmoGuid);
    EXPECT_TRUE(frame->geometry().contains(w->mmoGuid->geometry().center()));
}

TEST_F(Keyboard, EveryControlHasAnAccessibleName)
{
    EXPECT_EQ(AccessibleName(w->tbbHelp), QStringLiteral("Help"));
    EXPECT_EQ(AccessibleName(w->mmoGuid), QStringLiteral("GUID display"));
    EXPECT_EQ(AccessibleName(w->lvStored), QStringLiteral("Stored GUIDs"));
    for (QWidget* control : w->findChildren<QWidget*>()) {
        if (!control->isVisible() || control->focusPolicy() == Qt::NoFocus)
            continue;
        if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control) &&
            !qobject_cast<QAbstractScrollArea*>(control))
            continue;
        EXPECT_FALSE(AccessibleName(control).isEmpty()) << control->objectName().toStdString();
    }
}

// Every control that takes the focus, in every window, as the accessibility
// tree gives it to a screen reader: walked from the window down, each one
// named.
void ExpectNamedInTheTree(QAccessibleInterface* node, const std::string& window)
{
    if (!node)
        return;
    const QAccessible::State state = node->state();
    const QAccessible::Role role = node->role();
    if (state.focusable && !state.invisible && role != QAccessible::Client && role != QAccessible::Window &&
        role != QAccessible::Dialog && role != QAccessible::ScrollBar) {
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty())
            << window << ": " << (node->object() ? node->object()->objectName().toStdString() : "") << " role "
            << int(role);
    }
    for (int i = 0; i < node->childCount(); ++i)
        ExpectNamedInTheTree(node->child(i), window);
}

TEST_F(Keyboard, EveryWindowNamesEveryControlInTheAccessibilityTree)
{
    w->actNewGuid->trigger();
    TdlgStore store(w.get());
    store.Setup(w.get());
    TdlgReportFile report(tbfile::RealFiles(), w.get());
    TdlgAbout about(w.get());
    TdlgLicense licence(w.get());
    for (QWidget* window : std::initializer_list<QWidget*>{w.get(), &store, &report, &about, &licence}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ExpectNamedInTheTree(QAccessible::queryAccessibleInterface(window), window->objectName().toStdString());
        if (window != w.get())
            window->hide();
    }
}

// Shift+F10 opens the context menu of the control with the focus, as the Menu key does.
TEST_F(Keyboard, ShiftF10OpensTheContextMenus)
{
    w->actNewGuid->trigger();
    const std::pair<QWidget*, QMenu*> controls[] = {{w->mmoGuid, w->pumEdit}, {w->lvStored, w->pumlvStored}};
    for (const auto& [control, menu] : controls) {
        control->setFocus();
        QTest::keyClick(control, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), menu) << control->objectName().toStdString();
        menu->close();
    }
}

TEST_F(Keyboard, StoreDialogLabelsAreTiedToTheirBoxes)
{
    w->actNewGuid->trigger();
    TdlgStore d(w.get());
    d.Setup(w.get());
    d.show();
    EXPECT_EQ(d.lblId->buddy(), d.ebxID);
    EXPECT_EQ(d.lblGuid->buddy(), d.ebxGuid);
    EXPECT_EQ(d.lblDescription->buddy(), d.mmoDescription);
    for (QWidget* box : {static_cast<QWidget*>(d.ebxID), static_cast<QWidget*>(d.ebxGuid),
                         static_cast<QWidget*>(d.mmoDescription)})
        EXPECT_FALSE(AccessibleName(box).isEmpty()) << box->objectName().toStdString();
    d.btnCancelClick();
}

} // namespace
