#pragma once
// The store dialog's description box: a memo of two visible lines that holds
// one line of text, at most a set number of characters, all of them
// characters the store file's code page can hold. Enter is left to the
// dialog's default button. A paste that ends in a line break (as copied from
// a terminal) loses that line break; any other text that breaks the rule is
// refused whole.
#include <QPlainTextEdit>

class DescriptionMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DescriptionMemo(QWidget* parent = nullptr);

    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }
    QString text() const { return toPlainText(); }
    // Sets the text as far as the rule allows: cut to the maximum length.
    void setText(const QString& text);

    // True when `text` may stand in the box: one line of allowed characters.
    static bool Allowed(const QString& text);

signals:
    // A typed or pasted text was refused.
    void inputRejected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts `text` at the cursor when the result keeps the rule; a text too
    // long for the room left is cut to it.
    bool InsertChecked(QString text);

    int m_maxLength = 32767;
};
