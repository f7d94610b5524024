#ifndef SHOWNTEXT_H
#define SHOWNTEXT_H

#include <QString>
#include <Qt>

class QLabel;
class QMessageBox;

// What a widget shows of its text, decided as Qt decides: plain text shows its
// characters as they are; rich text (AutoText that Qt::mightBeRichText() takes
// for markup) shows what its markup renders to. A name from outside is shown
// as text when it comes back unchanged from here.
namespace ShownText {

QString of(const QString &text, Qt::TextFormat format);
QString ofLabel(const QLabel *label);
QString ofMessageBox(const QMessageBox *box);
// Tool tips have no format of their own: they are AutoText.
QString ofToolTip(const QString &toolTip);

} // namespace ShownText

#endif
