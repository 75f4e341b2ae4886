#include "app/dialogReportFile.h"

#include "app/DesignFonts.h"
#include "app/DesignScale.h"
#include "app/ExceptionDisplay.h"
#include "app/FileChooser.h"
#include "app/MessageBoxes.h"
#include "app/ScreenFit.h"
#include "platform/SpecialFolders.h"
#include "store/StoreSettings.h"

#include <QDir>
#include <QEvent>
#include "platform/file/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

#include <algorithm>
#include <string>


TdlgReportFile* dlgReportFile = nullptr;

namespace {

// The dialog is laid out in pixels at 120 pixels per inch.
int Scaled(int designPixels)
{
    return ScaledToScreen(nullptr, designPixels);
}

int CharCount(const QString& text)
{
    return int(text.toUcs4().size());
}

// One line of the report: the second text starts in column 7 and the third in
// column 46 when the texts before them leave room; a longer text is never cut
// and pushes the rest to the right. An empty text is written as one space.
QString ReportLine(QString first, QString second, QString third)
{
    for (QString* text : {&first, &second, &third})
        if (text->isEmpty())
            *text = QStringLiteral(" ");
    const int gap1 = std::max(0, 6 - CharCount(first));
    const int gap2 = std::max(0, 39 - CharCount(second));
    return first + QString(gap1, QLatin1Char(' ')) + second + QString(gap2, QLatin1Char(' ')) + third;
}

// Everything before the last '/', the root itself for a name directly under
// it, nothing for a name without a separator.
QString FolderPart(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return fileName.left(slash);
}

// The extension (from the last dot of the file part) replaced by ".txt"; a
// name without one gets ".txt" appended.
QString WithTxtExtension(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".txt");
}

} // namespace

TdlgReportFile::TdlgReportFile(tbfile::FileLayer& files, QWidget* owner)
    : QDialog(owner), FFiles(files)
{
    setObjectName(QStringLiteral("dlgReportFile"));
    setWindowTitle(QStringLiteral("Tallybox"));
    setFont(DesignFont(Scaled(13)));

    gbxDlgReportFile = new QGroupBox(this);
    gbxDlgReportFile->setObjectName(QStringLiteral("gbxDlgReportFile"));

    lblReportFile = new QLabel(QStringLiteral("Report file name:"), gbxDlgReportFile);
    lblReportFile->setObjectName(QStringLiteral("lblReportFile"));

    ebxReportFileName = new QLineEdit(gbxDlgReportFile);
    ebxReportFileName->setObjectName(QStringLiteral("ebxReportFileName"));
    lblReportFile->setBuddy(ebxReportFileName);

    btnFileDilog = new QToolButton(gbxDlgReportFile);
    btnFileDilog->setObjectName(QStringLiteral("btnFileDilog"));
    btnFileDilog->setIcon(QIcon(QStringLiteral(":/folder_open.svg")));
    btnFileDilog->setIconSize(QSize(Scaled(16), Scaled(16)));
    btnFileDilog->setAccessibleName(QStringLiteral("Choose file"));
    btnFileDilog->setAccessibleDescription(QStringLiteral("Choose the report file in a file dialog"));

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connect(ebxReportFileName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(btnFileDilog, &QToolButton::clicked, this, [this] { btnFileDilogClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Only the width can change. The client area sits inside a 6-pixel border,
    // and widens by whatever the label needs beyond its designed room.
    const int border = Scaled(6);
    setFixedHeight(Scaled(127) + 2 * border);
    setMinimumWidth(Scaled(200) + 2 * border + LabelOverhang());
    resize(Scaled(414) + 2 * border + LabelOverhang(), Scaled(127) + 2 * border);
    move(0, 0);
    PlaceControls();
    UpdateOkButton();
}

void TdlgReportFile::SetSource(tbstore::StoreSession* store, const tbstore::StoredEntries* entries)
{
    FStore = store;
    FEntries = entries;
}

int TdlgReportFile::LabelOverhang() const
{
    // The edit box starts 6 pixels after the label's text, never before its designed place.
    const int labelEnd = Scaled(16) + lblReportFile->sizeHint().width() + Scaled(6);
    return std::max(0, labelEnd - Scaled(122));
}

void TdlgReportFile::PlaceControls()
{
    // Controls anchored on the right follow the right edge; the edit box widens.
    const int border = Scaled(6);
    const int shift = LabelOverhang();
    const int clientWidth = width() - 2 * border;
    const int grow = clientWidth - Scaled(414) - shift;
    gbxDlgReportFile->setGeometry(border, border, clientWidth, Scaled(81));
    lblReportFile->move(Scaled(16), Scaled(33));
    lblReportFile->adjustSize();
    ebxReportFileName->setGeometry(Scaled(122) + shift, Scaled(29), std::max(0, Scaled(249) + grow), Scaled(24));
    btnFileDilog->setGeometry(Scaled(377) + shift + grow, Scaled(29), Scaled(25), Scaled(25));
    // The buttons keep their designed size unless their captions need more.
    const int cancelWidth = std::max(Scaled(75), btnCancel->sizeHint().width());
    const int okWidth = std::max(Scaled(75), btnOk->sizeHint().width());
    const int cancelLeft = border + clientWidth - cancelWidth;
    btnCancel->setGeometry(cancelLeft, border + Scaled(96), cancelWidth, Scaled(25));
    btnOk->setGeometry(cancelLeft - Scaled(14) - okWidth, border + Scaled(96), okWidth, Scaled(25));
}

void TdlgReportFile::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceControls();
}

void TdlgReportFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TdlgReportFile::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TdlgReportFile::FormShow()
{
    if (FStore) {
        try {
            tbstore::WindowBounds pos{x(), y(), width(), height()};
            tbstore::ReadWindowBounds(*FStore, tbstore::kReportDialogBoundsKey, pos);
            PlaceWindow(this, pos.left, pos.top, pos.width, height());
            ebxReportFileName->setText(QString::fromStdString(tbstore::ReadReportFileName(*FStore)));
        } catch (...) {
            ShowCurrentException(this);
        }
    }
    UpdateOkButton();
}

void TdlgReportFile::FormActivate()
{
    UpdateOkButton();
}

void TdlgReportFile::FormClose()
{
    if (FStore) {
        try {
            tbstore::WriteWindowBounds(*FStore, tbstore::kReportDialogBoundsKey, {x(), y(), width(), height()});
            // An empty name, or one that would come back as another, leaves
            // the previous name.
            tbstore::WriteReportFileName(*FStore, ebxReportFileName->text().toStdString());
        } catch (...) {
            ShowCurrentException(this);
        }
    }
}

void TdlgReportFile::done(int result)
{
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

void TdlgReportFile::UpdateOkButton()
{
    const QString folder = FolderPart(ebxReportFileName->text());
    btnOk->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
}

void TdlgReportFile::btnFileDilogClick()
{
    // The documents folder, or the home folder when there is none.
    QString start = QString::fromStdString(PersonalFolder());
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const std::optional<QString> chosen =
        ChooseFileName(this, start, {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")});
    if (chosen)
        ebxReportFileName->setText(WithTxtExtension(*chosen));
}

void TdlgReportFile::btnOkClick()
{
    WriteReport();
    done(QDialog::Accepted);
}

void TdlgReportFile::btnCancelClick()
{
    done(QDialog::Rejected);
}

void TdlgReportFile::ReportFailure(const QString& message)
{
    ShowMessage(this, QMessageBox::Critical, QStringLiteral("Tallybox"), message);
}

void TdlgReportFile::WriteReport()
{
    if (!FEntries)
        return;

    QByteArray text;
    const auto writeLine = [&text](const QString& line) { text += line.toUtf8() + "\r\n"; };
    writeLine(ReportLine(QStringLiteral("ID"), QStringLiteral("GUID"), QStringLiteral("Description")));
    writeLine(QString(94, QLatin1Char('-')));
    writeLine(QString());
    for (const tbstore::StoredEntry& e : *FEntries)
        writeLine(ReportLine(QString::fromStdString(e.id), QString::fromStdString(e.guid),
                             QString::fromStdString(e.description)));
    // Replaced whole or not at all: a full disk leaves the old report as it was.
    bool begun = false;
    if (tbfile::WriteFileWhole(FFiles, ebxReportFileName->text().toStdString(), std::string_view(text.constData(), text.size()),
                               0666, &begun))
        ReportFailure(begun ? QStringLiteral("Failed writing data to report file.   ")
                            : QStringLiteral("Failed to create report file.   "));
}
