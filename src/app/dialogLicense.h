#pragma once
// The licence text dialog: shows "Tallybox_license.txt" from the program folder.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TdlgLicense : public QDialog {
    Q_OBJECT
public:
    explicit TdlgLicense(QWidget* owner = nullptr);

    QWidget* pnlControl;
    QPushButton* btnOk;
    QPlainTextEdit* mmoLicense;

    // At most this much of the licence file is read; the rest is not shown.
    static constexpr qint64 kMaxLicenseBytes = 16 * 1024 * 1024;

public slots:
    void btnOkClick();

private:
    void FormCreate();
};

// The dialog while the about box shows it, else null.
extern TdlgLicense* dlgLicense;
