// The link thread over a scripted line instead of a pseudo-terminal: the exact
// frames it writes, replies put on the line at a chosen moment, and line
// failures a pseudo-terminal cannot produce on demand.
#include "devicestate.h"
#include "frame.h"
#include "linkobservation.h"
#include "moduleresponder.h"
#include "scriptedlinkline.h"
#include "trafficrecord.h"
#include "vuzivevovadu.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using LinkObservation::statuses;
using LinkObservation::recordedEvents;

constexpr int Patience = 10000;  ///< ms; an upper bound for "it happened", never a speed goal
const QString PortName = QStringLiteral("COM3");

OsdParameters moduleParameters()
{
    OsdParameters p;
    p.screenType = 1;
    p.voltageAlarm = 10.5f;
    p.satCountAlarm = 6;
    p.distanceAlarm = 2000;
    p.heightMaxAlarm = 500;
    p.heightMinAlarm = 10;
    return p;
}

// Counts the calls queued to an object's thread: what wakes that thread.
class QueuedCallCounter : public QObject
{
public:
    explicit QueuedCallCounter(QObject *watched) { watched->installEventFilter(this); }
    int count() const { return calls; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return false;
    }

private:
    int calls = 0;
};

} // namespace

class TestLinkLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connect_asksForParametersThenPolls();
    void openRefused_reportsTheReasonOnce();
    void lineFails_data();
    void lineFails();
    void lateParametersReply_keepsTheEditAndTheWrite();
    void idleLink_wakesItsThreadOnlyForAChange();
    void record_holdsTheFramesAndTheConnectionsEvents();
    void record_floodStaysWithinItsBounds();

private:
    void connectAndWaitForParameters();

    std::shared_ptr<ScriptedLinkLine> line;
    std::shared_ptr<ModuleResponder> module;
    std::unique_ptr<VUZIVEVovadu> link;
    std::unique_ptr<QSignalSpy> statusSpy;
    std::unique_ptr<QSignalSpy> paramsSpy;
    std::unique_ptr<QSignalSpy> errorSpy;
    std::unique_ptr<QSignalSpy> lostSpy;
};

void TestLinkLine::init()
{
    line = ScriptedLinkLine::create();
    module = std::make_shared<ModuleResponder>(moduleParameters(), 12);
    line->setResponder(module);
    link = std::make_unique<VUZIVEVovadu>();
    link->setPortFactory(line->factory());
    link->setTimeoutPolls(10);
    statusSpy = std::make_unique<QSignalSpy>(link.get(), &VUZIVEVovadu::statusChangedText);
    paramsSpy = std::make_unique<QSignalSpy>(link.get(), &VUZIVEVovadu::parametersChanged);
    errorSpy = std::make_unique<QSignalSpy>(link.get(), &VUZIVEVovadu::portError);
    lostSpy = std::make_unique<QSignalSpy>(link.get(), &VUZIVEVovadu::portLost);
    QVERIFY(statusSpy->isValid() && paramsSpy->isValid() && errorSpy->isValid() && lostSpy->isValid());
    link->start();
    link->portNameChanged(PortName);
}

void TestLinkLine::cleanup()
{
    statusSpy.reset();
    paramsSpy.reset();
    errorSpy.reset();
    lostSpy.reset();
    link.reset();  // stopped and waited for: the line is no longer used
    module.reset();
    line.reset();
}

void TestLinkLine::connectAndWaitForParameters()
{
    link->connectCom();
    QTRY_VERIFY_WITH_TIMEOUT(paramsSpy->count() == 1, Patience);
    QVERIFY(link->isConnected());
}

void TestLinkLine::connect_asksForParametersThenPolls()
{
    connectAndWaitForParameters();
    QTRY_VERIFY_WITH_TIMEOUT(line->commands().size() >= 5, Patience);

    // The answer to the first request is taken as it comes: the very next
    // frame already polls telemetry.
    QCOMPARE(line->commands().left(5), QByteArray::fromHex("1221212121"));
    QCOMPARE(line->opened(), QStringList{PortName});
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));
    QVERIFY(deviceState().params() == moduleParameters());
}

void TestLinkLine::openRefused_reportsTheReasonOnce()
{
    line->refuseOpen(QStringLiteral("Permission denied"));
    link->connectCom();

    QCOMPARE(errorSpy->count(), 1);
    QCOMPARE(errorSpy->at(0).at(0).toString(), QStringLiteral("Cannot open COM3: Permission denied"));
    QCOMPARE(lostSpy->count(), 1);
    // No port, no polls, so no time-out either.
    QVERIFY(!statusSpy->wait(500));
    QVERIFY(line->frames().isEmpty());
    QVERIFY(!link->isConnected());

    // Refused once is not refused for ever: the next connect opens it.
    line->refuseOpen(QString());
    connectAndWaitForParameters();
    QCOMPARE(errorSpy->count(), 1);
}

void TestLinkLine::lineFails_data()
{
    QTest::addColumn<bool>("onRead");
    QTest::newRow("a read fails") << true;
    QTest::newRow("a write fails") << false;
}

void TestLinkLine::lineFails()
{
    QFETCH(bool, onRead);
    connectAndWaitForParameters();

    if (onRead)
        line->failNextRead(QStringLiteral("Input/output error"));
    else
        line->failNextWrite(QStringLiteral("Input/output error"));
    QTRY_VERIFY_WITH_TIMEOUT(lostSpy->count() == 1, Patience);

    QCOMPARE(statuses(*statusSpy), QList<quint16>({253, 255}));
    QCOMPARE(errorSpy->count(), 1);
    QCOMPARE(errorSpy->at(0).at(0).toString(), QStringLiteral("COM3 went away: Input/output error"));
    QVERIFY(!line->isOpen());
    QVERIFY(!link->isConnected());

    // The dead line is let go: no frame, no time-out, nothing more to say.
    const int framesAtFailure = line->frames().size();
    QVERIFY(!statusSpy->wait(600));
    QCOMPARE(line->frames().size(), framesAtFailure);
    QCOMPARE(lostSpy->count(), 1);
}

void TestLinkLine::lateParametersReply_keepsTheEditAndTheWrite()
{
    connectAndWaitForParameters();
    // The module takes its time over the write.
    ModuleFaults slowWrites;
    slowWrites.ignoredCommand = Frame::CmdWriteParams;
    module->setFaults(slowWrites);

    OsdParameters edited = moduleParameters();
    edited.voltageAlarm = 12.5f;
    edited.distanceAlarm = 1234;
    deviceState().modify([&edited](DeviceState &s) { s.params = edited; });
    link->sendCommand(Frame::CmdWriteParams);
    QTRY_VERIFY_WITH_TIMEOUT(line->commands().endsWith(char(Frame::CmdWriteParams)), Patience);

    // Now the answer to a second read request sent before the first answer
    // was taken: the module's values from before the edit.
    quint8 request[Frame::Size];
    Frame::buildFrame(request, Frame::CmdReadParams, 0, DeviceState());
    const QByteArray late = module->feed(QByteArray(reinterpret_cast<const char *>(request), Frame::Size));
    QVERIFY(!late.isEmpty());
    const int framesBefore = line->frames().size();
    line->deliver(late);
    QTRY_VERIFY_WITH_TIMEOUT(line->frames().size() >= framesBefore + 3, Patience);

    // Neither the page's values nor the write were touched by it.
    QCOMPARE(paramsSpy->count(), 1);
    QVERIFY(deviceState().params() == edited);
    const QByteArray lastFrame = line->frames().last();
    QCOMPARE(quint8(lastFrame.at(5)), quint8(Frame::CmdWriteParams));
    QVERIFY(OsdParameters::decodeFrom(reinterpret_cast<const quint8 *>(lastFrame.constData())) == edited);

    // The write goes on until its own answer.
    QSignalSpy uploaded(link.get(), &VUZIVEVovadu::parametersUploadedOk);
    QVERIFY(uploaded.isValid());
    module->setFaults(ModuleFaults());
    QTRY_VERIFY_WITH_TIMEOUT(uploaded.count() == 1, Patience);
    QVERIFY(module->parameters() == edited);
    QCOMPARE(statuses(*statusSpy).last(), quint16(252));
    QTRY_VERIFY_WITH_TIMEOUT(line->commands().endsWith(QByteArray::fromHex("2121")), Patience);
    QVERIFY(deviceState().params() == edited);
}

void TestLinkLine::idleLink_wakesItsThreadOnlyForAChange()
{
    // Someone listens to telemetry, as the settings page may.
    QSignalSpy telemetry(link.get(), &VUZIVEVovadu::telemetryChanged);
    QVERIFY(telemetry.isValid());
    connectAndWaitForParameters();
    QTRY_VERIFY_WITH_TIMEOUT(telemetry.count() == 1, Patience);

    // Connected and idle: poll after poll, the same telemetry comes back and
    // nothing is queued to the user-interface thread.
    const QueuedCallCounter queued(link.get());
    const int framesBefore = line->frames().size();
    QTRY_VERIFY_WITH_TIMEOUT(line->frames().size() >= framesBefore + 20, Patience);
    QCOMPARE(queued.count(), 0);
    QCOMPARE(telemetry.count(), 1);
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));

    // Other telemetry is told once; the module's usual one after it is a change again.
    line->deliver(ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, 0, QByteArray("\x01\x02", 2)));
    QTRY_VERIFY_WITH_TIMEOUT(telemetry.count() == 3, Patience);
    const int framesAfter = line->frames().size();
    QTRY_VERIFY_WITH_TIMEOUT(line->frames().size() >= framesAfter + 10, Patience);
    QCOMPARE(telemetry.count(), 3);
}

void TestLinkLine::record_holdsTheFramesAndTheConnectionsEvents()
{
    QSignalSpy noAnswerSpy(link.get(), &VUZIVEVovadu::noAnswer);
    QVERIFY(noAnswerSpy.isValid());

    line->refuseOpen(QStringLiteral("Permission denied"));
    link->connectCom();
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy->count(), 1, Patience);
    line->refuseOpen(QString());
    connectAndWaitForParameters();
    line->setResponder(nullptr);  // the module falls silent
    QTRY_COMPARE_WITH_TIMEOUT(noAnswerSpy.count(), 1, Patience);
    line->failNextWrite(QStringLiteral("Input/output error"));
    QTRY_COMPARE_WITH_TIMEOUT(lostSpy->count(), 2, Patience);
    line->setResponder(module);
    link->connectCom();
    QTRY_COMPARE_WITH_TIMEOUT(paramsSpy->count(), 2, Patience);
    link->disconnectCom();

    const TrafficLog log = link->trafficRecord().snapshot();
    QCOMPARE(recordedEvents(log), QStringList({
                                      "note: cannot open COM3: Permission denied",
                                      "connect: COM3",
                                      "status: 253 Connected",
                                      "status: 255 Disconnected",
                                      "timeout: no valid reply on COM3 within the time-out",
                                      "port-lost: COM3 went away: Input/output error",
                                      "status: 255 Disconnected",
                                      "connect: COM3",
                                      "status: 253 Connected",
                                      "disconnect: COM3",
                                      "status: 255 Disconnected",
                                  }));
    // Every status the link announced is in the record, in order.
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253, 255, 255, 253, 255}));

    // Every frame written, as written; every byte read, as the module answered.
    QList<QByteArray> sent;
    QByteArray received;
    for (const TrafficEntry &entry : log.entries) {
        QVERIFY(!entry.isCut());
        if (entry.kind == TrafficEntry::Kind::Sent)
            sent << entry.data;
        else if (entry.kind == TrafficEntry::Kind::Received)
            received += entry.data;
    }
    QCOMPARE(sent, line->frames());
    QVERIFY(received.size() >= 2 * Frame::Size);
    QCOMPARE(received.size() % Frame::Size, 0);
    QCOMPARE(quint8(received.at(5)), quint8(Frame::CmdReadParams));
    QCOMPARE(log.dropped, 0);
}

void TestLinkLine::record_floodStaysWithinItsBounds()
{
    connectAndWaitForParameters();
    // Longer than the record keeps of one read.
    const QByteArray burst = ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, 0).repeated(24);
    const TrafficRecord &record = link->trafficRecord();

    // The module floods the line until the record has let go of more
    // entries than it can hold at all.
    QElapsedTimer flooding;
    flooding.start();
    TrafficLog log;
    do {
        for (int i = 0; i < 200; ++i) {
            line->deliver(burst);
            link->readMyCom();
        }
        QTest::qWait(5);
        log = record.snapshot();
        QVERIFY2(flooding.elapsed() < 10 * Patience, "the flood does not reach the link");
    } while (log.dropped < TrafficRecord::MaxEntries);

    QVERIFY(record.entryCount() <= TrafficRecord::MaxEntries);
    QVERIFY(qsizetype(log.entries.size()) <= qsizetype(TrafficRecord::MaxEntries));
    qsizetype kept = 0;
    bool cutRead = false;
    for (const TrafficEntry &entry : log.entries) {
        QVERIFY(entry.data.size() <= TrafficRecord::MaxFrameBytes);
        kept += entry.data.size();
        cutRead = cutRead || (entry.kind == TrafficEntry::Kind::Received && entry.isCut());
    }
    QVERIFY(kept <= TrafficRecord::MaxStoredBytes);
    QVERIFY(cutRead);

    // The newest entries are the ones kept, and the link still works.
    link->disconnectCom();
    log = record.snapshot();
    QCOMPARE(recordedEvents(log).last(), QStringLiteral("status: 255 Disconnected"));
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253, 255}));
}

QTEST_GUILESS_MAIN(TestLinkLine)
#include "tst_linkline.moc"
