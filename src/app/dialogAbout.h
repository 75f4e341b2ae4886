#pragma once
// The about box: name, description, version, maker, web site and copyright,
// with a button that shows the licence text.
#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;

// The maker's web site, opened by the link in the about box.
inline constexpr char kMakerWebAddress[] = "https://www.brindlecot.example/tallybox";

class TdlgAbout : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAbout(QWidget* owner = nullptr);

    QLabel* imgLogo;
    QPushButton* btnLicense;
    QPushButton* btnOk;
    QWidget* pnlText;
    QLabel* lblTitle;
    QLabel* lblDescription;
    QLabel* lblVersion;
    QLabel* lblBy;
    QLabel* lblBrindlecot;
    QLabel* lblDotCom;
    QLabel* lblCopyright;

public slots:
    void btnOkClick();
    void btnLicenseClick();
    void lblDotComClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The about box while it is shown, else null.
extern TdlgAbout* dlgAbout;

// Shows a new about box modally, then releases it (the main window's
// "About ..." command). Failures are shown by the standard exception display.
void ShowAboutBox(QWidget* owner);
