/*
 * Reduces a label's, message box's or tool tip's text to what Qt shows. Plain text passes through
 * unchanged. Rich text is loaded into a QTextDocument and read back as plain text, with line
 * separators turned into newlines.
 */
#include "showntext.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace ShownText {

QString of(const QString &text, Qt::TextFormat format)
{
    // AutoText counts as rich only when Qt::mightBeRichText() takes it for markup; any other
    // AutoText is returned unchanged.
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    // Line breaks of the markup come back as paragraph or line separators.
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QString ofLabel(const QLabel *label)
{
    return of(label->text(), label->textFormat());
}

QString ofMessageBox(const QMessageBox *box)
{
    return of(box->text(), box->textFormat());
}

QString ofToolTip(const QString &toolTip)
{
    return of(toolTip, Qt::AutoText);
}

} // namespace ShownText
