#pragma once
// The store dialog: shows the ID under which the current GUID is kept, the GUID,
// and a one-line description of at most 47 characters, in a two-line memo. OK or Cancel only; the
// Store command of the main window reads the ID and the description back.
#include "app/DescriptionMemo.h"
#include "store/EntryRules.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;

class QPushButton;
class TfrmMain;

class TdlgStore : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStore(QWidget* owner = nullptr);
    ~TdlgStore() override;

    // Binds the dialog to the main window and places it where it was last closed.
    void Setup(TfrmMain* main);

    // The proposed ID for a new entry: the first gap in 1, 2, 3, ... at the start
    // of the list, as "%0.3d", never an ID the list already holds.
    QString NextFreeID() const;
    QString GetID() const;
    QString GetDescription() const;

    // Longest description the store file can keep.
    static constexpr int kMaxDescription = int(tbstore::kMaxDescriptionLength);
    // Shown (with a beep) when a typed or pasted description is refused.
    static const char* const RefusedText;

    QGroupBox* gbxdlgStore;
    QLabel* lblId;
    QLabel* lblGuid;
    QLabel* lblDescription;
    QLineEdit* ebxID;
    QLineEdit* ebxGuid;
    DescriptionMemo* mmoDescription;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormActivate();
    void FormClose();
    void btnOkClick();
    void btnCancelClick();

    TfrmMain* FMainWindow = nullptr;
    QString FGuid;
    char FWinPosKey[8];

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DescriptionRefused();
    bool FClosed = false;
};

// The store dialog while a Store command shows it, else null.
extern TdlgStore* dlgStore;
