#ifndef PORTCHECKWINDOW_H
#define PORTCHECKWINDOW_H

#include "portcheck.h"

#include <QDialog>

class QLabel;
class QVBoxLayout;

// The "Port check" window: what keeps a port from working on this machine,
// one finding under the other, each a plain sentence and, where a command
// fixes it, the command with a button that copies it. It changes nothing
// itself; "Check again" looks once more (after the user ran a command).
class PortCheckWindow : public QDialog
{
    Q_OBJECT

public:
    // Checks `portName` ("COM3") at once with `check` (this machine's by default).
    explicit PortCheckWindow(const QString &portName, QWidget *parent = nullptr, const PortCheck &check = PortCheck());

    // The window of `parent` for `portName`: the one already open, checked
    // again, or a new one; shown, raised and centred on `parent`.
    static PortCheckWindow *showFor(const QString &portName, QWidget *parent);

    QString portName() const { return checkedPort; }

public slots:
    void checkAgain();

private:
    void showFindings(const QString &device, const QList<PortFinding> &findings);
    QWidget *findingRow(int index, const PortFinding &finding);

    QString checkedPort;
    PortCheck check;
    QLabel *labelSubject = nullptr;
    QWidget *findingList = nullptr;
    QVBoxLayout *findingLayout = nullptr;
};

#endif
