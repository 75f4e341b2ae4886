#pragma once
// A group box that lets its owner see the end of an in-place edit in an item
// view (a list view) placed inside it, before the view itself takes the edit.
#include <QGroupBox>
#include <QString>
#include <functional>
#include <optional>

class QAbstractItemView;

// What the end of an in-place edit carries: the row of the edited item and the
// edited text, or no text when the edit was cancelled.
struct LvEndEditInfo {
    QAbstractItemView* view = nullptr;
    int item = -1;
    std::optional<QString> text;
};

class BcGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit BcGroupBox(QWidget* parent = nullptr);
    explicit BcGroupBox(const QString& title, QWidget* parent = nullptr);
    ~BcGroupBox() override;

    // Raised when an in-place edit in a child item view ends, before the view
    // writes the text to its model (edit accepted) or drops it (cancelled).
    // The handler cannot stop the edit. Empty by default.
    std::function<void(const LvEndEditInfo&)> OnLvEndEdit;

protected:
    bool event(QEvent* e) override;

private:
    void watchItemViews();
    void raiseEndEdit(const LvEndEditInfo& info);
    friend class BcEndEditDelegate;
};
