/*
 * Builds the store dialog's fixed-size layout, binds it through Setup to a StoreDialogOwner, and
 * fills its fields each time it is shown. Setup places the window from bounds kept in the owner's
 * settings store under FWinPosKey. showEvent clears the closed flag and calls FormActivate, which
 * shows the selected entry or proposes the next free ID. OK, Cancel and the close box all pass
 * through done, which writes the bounds back once per showing. A description the memo refuses
 * gives a beep and a tooltip.
 */
#include "app/dialogStore.h"

#include "app/DescriptionMemo.h"
#include "app/DesignFonts.h"
#include "app/DesignScale.h"
#include "app/ExePaths.h"
#include "app/ExceptionDisplay.h"
#include "app/ScreenFit.h"
#include "store/EntryRules.h"
#include "store/StoreError.h"
#include "store/StoreSettings.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>
#include <cstring>

TdlgStore* dlgStore = nullptr;

const char* const TdlgStore::RefusedText =
    "A description holds at most 47 characters of the Windows-1252 character set, on one line.";

namespace {

// The design's fixed-pitch font at the given pixel size, used by the three fields.
QFont CourierNew(int pixelSize)
{
    QFont font = DesignFixedFont();
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TdlgStore::TdlgStore(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgStore"));
    setWindowTitle(QStringLiteral("Tallybox"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Every geometry below goes through px, so the whole layout scales together from its design
    // pixels.
    const auto px = [this](int design) { return ScaledToScreen(this, design); };
    setFont(DesignFont(px(13)));
    const int border = px(4);

    gbxdlgStore = new QGroupBox(QStringLiteral("Store GUID"), this);
    lblId = new QLabel(QStringLiteral("ID:"), gbxdlgStore);
    lblId->move(px(9), px(32));
    lblGuid = new QLabel(QStringLiteral("GUID:"), gbxdlgStore);
    lblGuid->move(px(9), px(63));
    lblDescription = new QLabel(QStringLiteral("Description:"), gbxdlgStore);
    lblDescription->move(px(9), px(91));
    // The boxes start 6 pixels after the longest label, never before their
    // designed place; the dialog widens by what that takes.
    int labelEnd = 0;
    for (QLabel* label : {lblId, lblGuid, lblDescription}) {
        label->adjustSize();
        labelEnd = std::max(labelEnd, label->x() + label->width() + px(6));
    }
    // Example at scale 1: a Description label 80 wide at x 9 ends at 9 + 80 + 6 = 95, so shift is
    // 4. The boxes then start at 95, and the dialog and group box grow 4 wider. When every label
    // ends by 91, shift is 0.
    const int shift = std::max(0, labelEnd - px(91));
    setFixedSize(px(477) + shift + 2 * border, px(192) + 2 * border);
    gbxdlgStore->setGeometry(border, border, px(477) + shift, px(145));

    ebxID = new QLineEdit(gbxdlgStore);
    ebxID->setGeometry(px(91) + shift, px(28), px(53), px(25));
    ebxID->setReadOnly(true);
    ebxID->setFont(CourierNew(px(15)));
    ebxGuid = new QLineEdit(gbxdlgStore);
    ebxGuid->setGeometry(px(91) + shift, px(59), px(373), px(25));
    ebxGuid->setReadOnly(true);
    ebxGuid->setFont(CourierNew(px(15)));
    mmoDescription = new DescriptionMemo(gbxdlgStore);
    mmoDescription->setGeometry(px(91) + shift, px(91), px(373), px(40));
    mmoDescription->setFont(CourierNew(px(15)));
    mmoDescription->setMaxLength(kMaxDescription);
    mmoDescription->clear();
    connect(mmoDescription, &DescriptionMemo::inputRejected, this, &TdlgStore::DescriptionRefused);
    lblId->setBuddy(ebxID);
    lblGuid->setBuddy(ebxGuid);
    lblDescription->setBuddy(mmoDescription);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    // The buttons move right by the same shift, so they stay under the right edge of the widened
    // group box.
    btnOk->setGeometry(border + shift + px(312), border + px(157), px(76), px(26));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setGeometry(border + shift + px(403), border + px(157), px(74), px(26));
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TdlgStore::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgStore::btnCancelClick);

    const std::pair<QObject*, const char*> names[] = {
        {gbxdlgStore, "gbxdlgStore"},       {lblId, "lblId"},   {lblGuid, "lblGuid"},
        {lblDescription, "lblDescription"}, {ebxID, "ebxID"},   {ebxGuid, "ebxGuid"},
        {mmoDescription, "mmoDescription"}, {btnOk, "btnOk"},   {btnCancel, "btnCancel"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QLatin1String(name));

    setTabOrder(ebxID, ebxGuid);
    setTabOrder(ebxGuid, mmoDescription);
    setTabOrder(mmoDescription, btnOk);
    setTabOrder(btnOk, btnCancel);

    // The buffer has 8 bytes. At most 7 key characters are copied and the memset leaves the last
    // byte zero, so a longer key is cut to its first 7 characters.
    std::memset(FWinPosKey, 0, sizeof FWinPosKey);
    std::strncpy(FWinPosKey, tbstore::kStoreDialogBoundsKey, sizeof FWinPosKey - 1); // bounded, zero kept
    // The starting position, which Setup reads back as its fallback when the stored bounds cannot
    // be read.
    move(0, 0);
}

TdlgStore::~TdlgStore() = default;

void TdlgStore::Setup(StoreDialogOwner* owner)
{
    FMainWindow = owner;
    // With no owner, the GUID field stays empty and no settings are read.
    FGuid = owner ? owner->CurrentGuid() : QString();
    tbstore::WindowBounds pos{x(), y(), width(), height()};
    if (tbstore::StoreSession* store = owner ? owner->SettingsStore() : nullptr) {
        try {
            // Only StoreError is caught: pos returns to the current geometry and the owner is
            // told. Any other exception leaves Setup.
            tbstore::ReadWindowBounds(*store, FWinPosKey, pos);
        } catch (const tbstore::StoreError&) {
            pos = {x(), y(), width(), height()};
            owner->StoreReadFailed(CurrentExceptionText());
        }
    }
    // Only the stored left and top are used; the size stays the dialog's fixed size.
    PlaceWindow(this, pos.left, pos.top, width(), height());
}

QString TdlgStore::NextFreeID() const
{
    if (!FMainWindow)
        return QString::fromStdString(tbstore::NextFreeId({}));
    return QString::fromStdString(tbstore::NextFreeId(FMainWindow->StoredIds()));
}

QString TdlgStore::GetID() const
{
    return ebxID->text();
}

QString TdlgStore::GetDescription() const
{
    return mmoDescription->text();
}

void TdlgStore::FormActivate()
{
    if (FMainWindow) {
        QString id;
        if (const auto selected = FMainWindow->SelectedEntry()) {
            id = selected->id;
            mmoDescription->setText(selected->description);
        } else {
            id = NextFreeID();
        }
        ebxID->setText(id);
        ebxGuid->setText(FGuid);
    }
    // The memo gets focus on every showing, with or without an owner.
    mmoDescription->setFocus();
}

void TdlgStore::FormClose()
{
    if (tbstore::StoreSession* store = FMainWindow ? FMainWindow->SettingsStore() : nullptr) {
        try {
            // Any failure is shown here and not passed on, so the dialog still closes.
            tbstore::WriteWindowBounds(*store, FWinPosKey, {x(), y(), width(), height()});
        } catch (...) {
            ShowCurrentException(this);
        }
    }
}

void TdlgStore::btnOkClick()
{
    accept();
}

void TdlgStore::btnCancelClick()
{
    reject();
}

void TdlgStore::done(int result)
{
    // OK, Cancel and the title bar's close box all end here.
    if (!FClosed) {
        // The flag makes the bounds get written only once, even if done runs more than once in a
        // showing.
        FClosed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TdlgStore::showEvent(QShowEvent* event)
{
    // Cleared here so that the next closing writes the bounds again.
    FClosed = false;
    QDialog::showEvent(event);
    FormActivate();
}

void TdlgStore::keyPressEvent(QKeyEvent* event)
{
    // Escape does not cancel this dialog; only the Cancel button and the close box do.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TdlgStore::DescriptionRefused()
{
    QApplication::beep();
    // The tooltip opens just below the memo's bottom-left corner, mapped to screen coordinates.
    QToolTip::showText(mmoDescription->mapToGlobal(QPoint(0, mmoDescription->height())),
                       QString::fromLatin1(RefusedText), mmoDescription);
}
