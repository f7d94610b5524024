#ifndef FLASHREPORTER_H
#define FLASHREPORTER_H

#include <QObject>
#include <QTextStream>

// Receives a run's UpgradeEvents, prints one line per report ("<code> <Name>
// [fields] [reason=...]") and quits the event loop with the run's outcome once
// report 1 (Exit) arrives.
class FlashReporter : public QObject
{
public:
    // The program's exit status; 2 is taken by bad arguments.
    enum Outcome { Upgraded = 0, Failed = 1, Stopped = 3, TimedOut = 4, PortFailed = 5 };

    explicit FlashReporter(bool showProgress);
    void markStopping() { stopping = true; }
    bool isStopping() const { return stopping; }

protected:
    bool event(QEvent *event) override;

private:
    QTextStream out;
    bool showProgress;
    bool stopping = false;
    bool upgraded = false;
    bool timedOut = false;
    bool portFailed = false;
};

#endif
