#include "app/DescriptionMemo.h"

#include "store/EntryRules.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

DescriptionMemo::DescriptionMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines fill the designed height, as in the design's memo.
    document()->setDocumentMargin(1);
}

bool DescriptionMemo::Allowed(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (!tbstore::IsDescriptionChar(c))
            return false;
    }
    return true;
}

void DescriptionMemo::setText(const QString& text)
{
    setPlainText(text.left(m_maxLength));
    moveCursor(QTextCursor::End);
}

bool DescriptionMemo::InsertChecked(QString text)
{
    QTextCursor cursor = textCursor();
    const int room = m_maxLength - int(toPlainText().size()) + int(cursor.selectedText().size());
    if (!Allowed(text) || room <= 0)
        return false;
    text.truncate(room);
    cursor.insertText(text);
    setTextCursor(cursor);
    return true;
}

void DescriptionMemo::keyPressEvent(QKeyEvent* event)
{
    // Enter starts no new line: it reaches the dialog and its default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                           typed.at(0).unicode() >= 0x20 && typed.at(0).unicode() != 0x7F;
    if (printable && !isReadOnly()) {
        if (!InsertChecked(typed))
            emit inputRejected();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DescriptionMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed by an input method is held to the same rule as typed text.
    if (event->preeditString().isEmpty() && !event->commitString().isEmpty() && event->replacementLength() == 0) {
        if (!InsertChecked(event->commitString()))
            emit inputRejected();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool DescriptionMemo::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void DescriptionMemo::insertFromMimeData(const QMimeData* source)
{
    QString text = source->text();
    // One line break at the end of a paste is dropped; one anywhere else is refused.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (!InsertChecked(text))
        emit inputRejected();
}
