#pragma once
// The store dialog: shows the ID under which the current GUID is kept, the GUID,
// and a one-line description of at most 47 characters, in a two-line memo. OK or Cancel only; the
// Store command of the main window reads the ID and the description back.
#include "app/DescriptionMemo.h"
#include "store/EntryRules.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;

class QPushButton;

namespace tbstore {
class StoreSession;
}

// What the store dialog knows of the window that shows it.
class StoreDialogOwner {
public:
    struct Entry {
        QString id;
        QString description;
    };
    // The GUID the dialog stores.
    virtual QString CurrentGuid() const = 0;
    // The selected stored entry; none when no entry is selected.
    virtual std::optional<Entry> SelectedEntry() const = 0;
    // The IDs stored so far, for the next free one.
    virtual std::vector<std::string> StoredIds() const = 0;
    // Where the dialog keeps its position; null without a store file.
    virtual tbstore::StoreSession* SettingsStore() = 0;
    // A record of the settings file could not be read.
    virtual void StoreReadFailed(const QString& why) = 0;

protected:
    ~StoreDialogOwner() = default;
};

class TdlgStore : public QDialog {
    Q_OBJECT
public:
    explicit TdlgStore(QWidget* owner = nullptr);
    ~TdlgStore() override;

    // Binds the dialog to the window that shows it and places it where it was last closed.
    void Setup(StoreDialogOwner* owner);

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

    StoreDialogOwner* FMainWindow = nullptr;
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
