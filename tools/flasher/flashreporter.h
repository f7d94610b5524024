#ifndef FLASHREPORTER_H
#define FLASHREPORTER_H

#include <QObject>
#include <QTextStream>

// Receives a run's UpgradeEvents, prints one line per report and quits the
// event loop with the run's outcome once report 1 (Exit) arrives.
class FlashReporter : public QObject
{
public:
    enum Outcome { Upgraded = 0, Failed = 1, Stopped = 3 };

    explicit FlashReporter(bool showProgress);
    void markStopping() { stopping = true; }

protected:
    bool event(QEvent *event) override;

private:
    QTextStream out;
    bool showProgress;
    bool stopping = false;
    bool upgraded = false;
};

#endif
