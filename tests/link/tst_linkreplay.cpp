// A run of the link against the simulated module with faults, recorded by the
// link itself, saved as a diagnostics archive saves it and played back by
// `osdsim --replay`: a fresh link connected to the replay sees what the user
// saw then, status for status.
#include "frame.h"
#include "linkrig.h"
#include "linkobservation.h"
#include "moduleresponder.h"
#include "portfolder.h"
#include "simulatorprocess.h"
#include "testfirmware.h"
#include "trafficrecord.h"
#include "trafficrecordtext.h"
#include "vuzivevovadu.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using LinkObservation::statuses;
using LinkObservation::recordedEvents;

constexpr int Patience = 20000;   ///< ms; an upper bound for "it happened", never a speed goal
constexpr int ModulePort = 3;     ///< COM3, in the recording and in the replay
constexpr int TimeoutPolls = 10;  ///< the same in both: a time-out comes after the same frames
// Answered polls after the module came back, before the user disconnects:
// the replay's link must see its last status before the record runs out of
// answers and it falls silent.
constexpr int PollsAfterRecovery = 60;

QString osdsimProgram()
{
    return qEnvironmentVariable("QOR_BIN_DIR") + QStringLiteral("/osdsim");
}

// The link with spies on what it tells the status bar.
struct WatchedLink
{
    explicit WatchedLink(VUZIVEVovadu &link)
        : status(&link, &VUZIVEVovadu::statusChangedText)
        , noAnswer(&link, &VUZIVEVovadu::noAnswer)
        , lost(&link, &VUZIVEVovadu::portLost)
    {
    }
    bool isValid() const { return status.isValid() && noAnswer.isValid() && lost.isValid(); }

    QSignalSpy status;
    QSignalSpy noAnswer;
    QSignalSpy lost;
};

} // namespace

class TestLinkReplay : public QObject
{
    Q_OBJECT

private slots:
    void replayedRecord_givesTheSameStatusTexts();
};

void TestLinkReplay::replayedRecord_givesTheSameStatusTexts()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString file = work.filePath(QStringLiteral("link-record.csv"));
    QList<quint16> recordedStatuses;
    QStringList recordedStatusEvents;

    {
        LinkRig rig;
        QVERIFY2(rig.startModule(ModulePort), qPrintable(rig.errorString()));
        VUZIVEVovadu &link = rig.link();
        ModuleResponder &module = rig.module();
        link.setTimeoutPolls(TimeoutPolls);
        WatchedLink watched(link);
        QVERIFY(watched.isValid());
        rig.startLink();
        QVERIFY2(rig.connectLink(Patience), qPrintable(rig.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(module.commandCount(Frame::CmdPollTelemetry) >= 5, Patience);

        // The module falls silent until the link gives it up...
        ModuleFaults silent;
        silent.silentAfterFrames = 0;
        module.setFaults(silent);
        QTRY_COMPARE_WITH_TIMEOUT(watched.noAnswer.count(), 1, Patience);
        // ...then answers with damaged frames for a while...
        ModuleFaults damaged;
        damaged.damageCrcEvery = 1;
        module.setFaults(damaged);
        const int framesBefore = module.framesReceived();
        QTRY_VERIFY_WITH_TIMEOUT(module.framesReceived() >= framesBefore + 4, Patience);
        // ...and is back, until the user disconnects.
        module.setFaults(ModuleFaults());
        QTRY_COMPARE_WITH_TIMEOUT(watched.status.count(), 3, Patience);
        const int pollsBefore = module.commandCount(Frame::CmdPollTelemetry);
        QTRY_VERIFY_WITH_TIMEOUT(module.commandCount(Frame::CmdPollTelemetry) >= pollsBefore + PollsAfterRecovery,
                                 Patience);
        link.disconnectCom();

        recordedStatuses = statuses(watched.status);
        QCOMPARE(recordedStatuses, QList<quint16>({253, 255, 253, 255}));
        QCOMPARE(watched.noAnswer.count(), 1);
        const TrafficLog log = link.trafficRecord().snapshot();
        recordedStatusEvents = recordedEvents(log);
        QVERIFY(TestFirmware::write(file, TrafficRecordText::write(log)));
    }

    PortFolder ports;
    QVERIFY(ports.isValid());
    SimulatorProcess replay(osdsimProgram());
    QVERIFY2(replay.start(ModulePort, ports.path(), {"--replay", file}), qPrintable(replay.errorString()));

    VUZIVEVovadu link;
    link.setTimeoutPolls(TimeoutPolls);
    WatchedLink watched(link);
    QVERIFY(watched.isValid());
    link.start();
    link.portNameChanged(replay.portName());
    link.connectCom();
    // Everything up to the user's disconnect, which the replay's user does too.
    QTRY_COMPARE_WITH_TIMEOUT(statuses(watched.status), recordedStatuses.mid(0, 3), Patience);
    link.disconnectCom();

    QCOMPARE(statuses(watched.status), recordedStatuses);
    QCOMPARE(watched.noAnswer.count(), 1);
    QCOMPARE(watched.noAnswer.at(0).at(0).toString(), QStringLiteral("COM3"));
    QCOMPARE(watched.lost.count(), 0);
    const QStringList replayedEvents = recordedEvents(link.trafficRecord().snapshot());
    QCOMPARE(replayedEvents, recordedStatusEvents);
    qInfo().noquote() << "replayed:" << replayedEvents.join(QStringLiteral(" | "));
}

QTEST_GUILESS_MAIN(TestLinkReplay)
#include "tst_linkreplay.moc"
