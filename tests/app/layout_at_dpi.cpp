// Every window and dialog laid out at the screen resolution the test runs at
// (CTest runs it at 96, 120 and 192 dpi through the offscreen platform's screen), first with the
// design's fonts and then with the fonts that stand in when those are missing:
// no control's text is wider than the control, no label runs under its box,
// and nothing sticks out of its window.
#include "platform/file/FileLayer.h"
#include "UserFolders.h"
#include "app/dialogAbout.h"
#include "app/dialogLicense.h"
#include "app/dialogReportFile.h"
#include "app/dialogStore.h"
#include "app/formMain.h"
#include "app/DescriptionMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTreeView>
#include "app/Bcgroupbox.h"
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

QString WithoutAccel(QString text)
{
    text.remove(QLatin1Char('&'));
    return text;
}

// The room a control leaves for its text, and the texts it must show whole.
void CheckControl(QWidget* w, const std::string& where)
{
    const QFontMetrics fm = w->fontMetrics();
    const std::string name = where + " " + w->objectName().toStdString() + " (" + w->metaObject()->className() + ")";
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText || label->pixmap().cacheKey() != 0)
            return;
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        } else {
            EXPECT_LE(fm.horizontalAdvance(WithoutAccel(label->text())), label->contentsRect().width()) << name;
        }
        // A label ends before the box it names begins, when they share a row.
        if (QWidget* buddy = label->buddy(); buddy && buddy->isVisible()) {
            const QRect l(label->mapTo(w->window(), QPoint()), label->size());
            const QRect b(buddy->mapTo(w->window(), QPoint()), buddy->size());
            if (l.top() < b.bottom() && b.top() < l.bottom() && l.left() < b.left()) {
                EXPECT_LE(l.left() + fm.horizontalAdvance(WithoutAccel(label->text())), b.left()) << name;
            }
        }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        EXPECT_LE(fm.horizontalAdvance(WithoutAccel(button->text())) + 4, button->width()) << name;
        EXPECT_LE(fm.height(), button->height()) << name;
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            EXPECT_LE(fm.horizontalAdvance(combo->itemText(i)), field.width()) << name << " item " << i;
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (!edit->isReadOnly() || edit->text().isEmpty())
            return; // the user's own text may scroll
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        EXPECT_LE(fm.horizontalAdvance(edit->text()), room.width() - 4) << name;
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (!group->title().isEmpty()) {
            EXPECT_LE(fm.horizontalAdvance(WithoutAccel(group->title())) + 16, group->width()) << name;
        }
    }
}

// Every visible control of a window, and each one inside its parent.
void CheckWindow(QWidget* window, const std::string& where)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow())
            continue;
        CheckControl(w, where);
        if (QWidget* parent = w->parentWidget(); parent && !qobject_cast<QAbstractScrollArea*>(parent->parentWidget())) {
            EXPECT_TRUE(parent->rect().contains(w->geometry()))
                << where << " " << w->objectName().toStdString() << " sticks out of "
                << parent->objectName().toStdString();
        }
    }
}

int Design(const QWidget* w, int pixels)
{
    return qRound(pixels * w->screen()->logicalDotsPerInch() / 120.0);
}

class Layout : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        QFontDatabase::removeAllApplicationFonts();
        if (GetParam()) {
            for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf",
                                     "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"})
                QFontDatabase::addApplicationFont(QLatin1String(file));
        }
        // Without them the stand-ins take over.
        folders = std::make_unique<UserFolders>();
        main = std::make_unique<TfrmMain>(tbfile::RealFiles());
        where = std::string(GetParam() ? "design fonts" : "stand-in fonts") + " at " +
                std::to_string(qRound(main->screen()->logicalDotsPerInch())) + " dpi:";
    }
    std::unique_ptr<UserFolders> folders;
    std::unique_ptr<TfrmMain> main;
    std::string where;
};

TEST_P(Layout, MainWindowShowsEveryTextWhole)
{
    CheckWindow(main.get(), where + " main window");
    // The longest format name fits the format box.
    main->cbxFormat->setCurrentIndex(5);
    EXPECT_EQ(main->cbxFormat->currentText(), QStringLiteral("IMPLEMENT_OLECREATE (MFC)"));
}

// The list's columns are screen pixels, whatever Qt's own scaling: 40 and 320
// unless the text needs more. The group box keeps its designed height, also
// in a larger window.
TEST_P(Layout, ListColumnsAndGroupBoxKeepTheirDesignSizes)
{
    const qreal ratio = main->devicePixelRatioF();
    const QFontMetrics list(main->lvStored->font());
    const int guid = list.horizontalAdvance(QString(36, QLatin1Char('D')));
    if (main->screen()->logicalDotsPerInch() * ratio <= 120) { // three digits need more only on finer screens
        EXPECT_NEAR(main->lvStored->columnWidth(0) * ratio, 40, 1) << where;
    }
    if (guid < qRound(300 / ratio)) {
        EXPECT_NEAR(main->lvStored->columnWidth(1) * ratio, 320, 1) << where;
    } else {
        EXPECT_GT(main->lvStored->columnWidth(1), guid) << where;
    }

    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    for (const QSize size : {main->size(), main->size() + QSize(200, 300)}) {
        main->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(main->gbStored->height(), Design(main.get(), 313)) << where;
        EXPECT_EQ(main->gbStored->geometry().bottom() + 1 + Design(main.get(), 6), main->centralWidget()->height())
            << where;
    }
}

TEST_P(Layout, StoreDialogShowsEveryTextWhole)
{
    main->actNewGuid->trigger();
    TdlgStore d(main.get());
    d.Setup(main.get());
    d.ebxGuid->setText(main->FCurrentGuid); // the longest text it shows
    d.ebxID->setText(QStringLiteral("999"));
    CheckWindow(&d, where + " store dialog");
    // The memo shows all 47 characters of the widest description on its two lines.
    d.mmoDescription->setText(QString(47, QLatin1Char('W')));
    const QTextBlock block = d.mmoDescription->document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_LE(block.layout()->lineCount(), 2) << where;
    const QRectF shown = d.mmoDescription->document()->documentLayout()->blockBoundingRect(block);
    EXPECT_LE(shown.height(), d.mmoDescription->viewport()->height()) << where;
    d.btnCancelClick();
}

TEST_P(Layout, ReportDialogShowsEveryTextWholeInsideItsBorder)
{
    TdlgReportFile d(tbfile::RealFiles(), main.get());
    CheckWindow(&d, where + " report dialog");
    const int border = Design(&d, 6);
    for (QWidget* w : {static_cast<QWidget*>(d.btnOk), static_cast<QWidget*>(d.btnCancel),
                       static_cast<QWidget*>(d.gbxDlgReportFile)}) {
        EXPECT_GE(w->x(), border) << where;
        EXPECT_LE(w->geometry().right() + 1, d.width() - border) << where << w->objectName().toStdString();
        EXPECT_LE(w->geometry().bottom() + 1, d.height() - border) << where << w->objectName().toStdString();
    }
    // Wider, the edit box takes the room and the buttons keep to the right border.
    d.resize(d.width() + 100, d.height());
    EXPECT_EQ(d.btnCancel->geometry().right() + 1, d.width() - border);
    d.reject();
}

TEST_P(Layout, AboutAndLicenceShowEveryTextWhole)
{
    TdlgAbout about(main.get());
    CheckWindow(&about, where + " about box");
    about.reject();
    TdlgLicense licence(main.get());
    CheckWindow(&licence, where + " licence");
    licence.reject();
}

// A desktop set to a large font (for reading, say) gives the about box's
// buttons and texts that font: every one is still whole, inside the box.
TEST_P(Layout, AboutBoxUnderALargeSystemFontShowsEveryTextWhole)
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(Design(main.get(), 30));
    QApplication::setFont(large);
    {
        TdlgAbout about(main.get());
        CheckWindow(&about, where + " about box in a large font");
        EXPECT_EQ(about.btnLicense->font().pixelSize(), large.pixelSize());
        about.reject();
    }
    QApplication::setFont(before);
}

INSTANTIATE_TEST_SUITE_P(Fonts, Layout, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "DesignFonts" : "StandInFonts"; });

} // namespace
