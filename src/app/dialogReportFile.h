#pragma once
#include "store/StoredEntry.h"

#include <QDialog>
#include <QString>

namespace tbstore {
class StoreSession;
}

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace tbfile {
class FileLayer;
}

// The "Save to File" dialog: takes a file name and writes the stored list into
// it as a plain-text table. Its position and the last file name are kept in
// the store file between uses.
class TdlgReportFile : public QDialog {
    Q_OBJECT
public:
    // files: the layer the report file is written through.
    explicit TdlgReportFile(tbfile::FileLayer& files, QWidget* owner = nullptr);

    // The main window's store file (for the two settings) and its stored
    // entries in list order (the report's content). Neither is owned; either
    // may be null.
    void SetSource(tbstore::StoreSession* store, const tbstore::StoredEntries* entries);

    QGroupBox* gbxDlgReportFile;
    QLabel* lblReportFile;
    QLineEdit* ebxReportFileName;
    QToolButton* btnFileDilog;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormShow();
    void FormActivate();
    void FormClose();
    void UpdateOkButton();
    void btnFileDilogClick();
    void btnOkClick();
    void btnCancelClick();
    void WriteReport();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
    int LabelOverhang() const;
    void ReportFailure(const QString& message);

    tbfile::FileLayer& FFiles;
    tbstore::StoreSession* FStore = nullptr;
    const tbstore::StoredEntries* FEntries = nullptr;
};

// The dialog while the menu command shows it; null otherwise.
extern TdlgReportFile* dlgReportFile;

