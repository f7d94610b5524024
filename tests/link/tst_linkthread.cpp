// The link thread against the simulated module over a real pseudo-terminal.
#include "bootloaderresponder.h"
#include "devicestate.h"
#include "loaderprotocol.h"
#include "frame.h"
#include "linkrig.h"
#include "linkobservation.h"
#include "moduleresponder.h"
#include "vuzivevovadu.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ModuleFaults)

namespace {

using LinkObservation::statuses;

constexpr int Patience = 10000;  ///< ms; an upper bound for "it happened", never a speed goal
constexpr int ModulePort = 3;   ///< the module is COM3

OsdParameters sampleParameters()
{
    OsdParameters p;
    p.screenType = 2;
    p.voltageAlarm = 11.1f;
    p.satCountAlarm = 7;
    p.distanceAlarm = 1500;
    p.heightMaxAlarm = 400;
    p.heightMinAlarm = -20;
    p.reserved1 = 0x12;
    p.reserved2 = 0x34;
    p.rightIndent = 0xFF;
    p.leftIndent = 1;
    return p;
}

} // namespace

class TestLinkThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connect_firstFrameGives253AndParameters();
    void writeParameters_announces251Then252();
    void flashRequest_data();
    void flashRequest();
    void silentModule_reportsDisconnectedOnceAndRecovers();
    void silentModule_timesOutOnTheSecondFrameAfterTheLimit();
    void silentFromStart_reportsNothing();
    void flashRequest_endsWithItsConnection_data();
    void flashRequest_endsWithItsConnection();
    void unaskedFlashAnswer_reportsNothing();
    void closePort_freesThePortSilently();
    void reconnect_sendsNothingBuiltForTheOldPort();
    void outstandingWrite_data();
    void outstandingWrite();
    void delayedModule_lateParametersKeepTheEdit();
    void charAck_data();
    void charAck();
    void disconnectWithoutPort_reports255();
    void faultyLine_data();
    void faultyLine();
    void vanishedPort_reports255Once();
    void missingPort_reportsReason();
    void enumeration_sortsAndAnnouncesCountChanges();
    void unreadPort_toldAsNotAnsweringNotGone();
    void openFailure_toldInPlainWords_data();
    void openFailure_toldInPlainWords();
    void moduleInBootloader_toldOnceInsteadOfSilence();
    void answeringApplication_neverSentALoaderFrame_data();
    void answeringApplication_neverSentALoaderFrame();

private:
    // A module that runs its application or its bootloader, never both,
    // starting in `start`, in place of the rig made by init().
    void useModuleWithModes(ModuleMode::Running start);
    void startModule(const OsdSimulator::Options &options = OsdSimulator::Options());
    void connectAndWaitForParameters();
    OsdSimulator &simulator() { return rig->simulated().simulator(); }

    std::unique_ptr<LinkRig> rig;
    ModuleResponder *module = nullptr;  ///< the rig's
    VUZIVEVovadu *link = nullptr;       ///< the rig's
    std::unique_ptr<QSignalSpy> statusSpy;
    std::unique_ptr<QSignalSpy> paramsSpy;
};

void TestLinkThread::init()
{
    rig = std::make_unique<LinkRig>(SimulatedModule::Application, sampleParameters(), 12);
    QVERIFY2(rig->ports().isValid(), qPrintable(rig->errorString()));
    module = &rig->module();
    link = &rig->link();
    // Shorter than the product's ~3 s so the time-out cases stay quick.
    link->setTimeoutPolls(10);
    statusSpy = std::make_unique<QSignalSpy>(link, &VUZIVEVovadu::statusChangedText);
    paramsSpy = std::make_unique<QSignalSpy>(link, &VUZIVEVovadu::parametersChanged);
    QVERIFY(statusSpy->isValid() && paramsSpy->isValid());
    rig->startLink();
}

void TestLinkThread::cleanup()
{
    statusSpy.reset();
    paramsSpy.reset();
    module = nullptr;
    link = nullptr;
    rig.reset();  // the link stopped and waited for, then the module, then the port folder
}

void TestLinkThread::useModuleWithModes(ModuleMode::Running start)
{
    cleanup();
    rig = std::make_unique<LinkRig>(SimulatedModule::Application | SimulatedModule::Bootloader, sampleParameters(), 12);
    QVERIFY2(rig->ports().isValid(), qPrintable(rig->errorString()));
    rig->simulated().runOneAtATime(start);
    module = &rig->module();
    link = &rig->link();
    link->setTimeoutPolls(10);
    statusSpy = std::make_unique<QSignalSpy>(link, &VUZIVEVovadu::statusChangedText);
    paramsSpy = std::make_unique<QSignalSpy>(link, &VUZIVEVovadu::parametersChanged);
    QVERIFY(statusSpy->isValid() && paramsSpy->isValid());
    rig->startLink();
}

void TestLinkThread::startModule(const OsdSimulator::Options &options)
{
    QVERIFY2(rig->startModule(ModulePort, options), qPrintable(rig->errorString()));
}

void TestLinkThread::connectAndWaitForParameters()
{
    // Also waits until the module has seen a telemetry poll and its reply is in.
    QVERIFY2(rig->connectLink(Patience), qPrintable(rig->errorString()));
    QVERIFY(paramsSpy->count() >= 1);
}

void TestLinkThread::connect_firstFrameGives253AndParameters()
{
    startModule();
    connectAndWaitForParameters();

    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));
    QVERIFY(link->isConnected());
    QCOMPARE(link->deviceType(), quint8(6));
    QCOMPARE(deviceState().firmwareVersion(), quint8(12));
    const OsdParameters got = deviceState().params();
    QCOMPARE(got.voltageAlarm, 11.1f);
    QVERIFY(got == module->parameters());
    QCOMPARE(module->commandCount(Frame::CmdWriteParams), 0);

    // Connecting with no port name keeps the open port: nothing is lost.
    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QVERIFY(lost.isValid());
    paramsSpy->clear();
    link->portNameChanged(QString());
    link->connectCom();
    QTRY_VERIFY_WITH_TIMEOUT(paramsSpy->count() >= 1, Patience);
    QCOMPARE(lost.count(), 0);
}

void TestLinkThread::writeParameters_announces251Then252()
{
    startModule();
    connectAndWaitForParameters();
    QSignalSpy uploaded(link, &VUZIVEVovadu::parametersUploadedOk);
    QVERIFY(uploaded.isValid());

    deviceState().modify([](DeviceState &s) {
        s.params.voltageAlarm = 12.58f;
        s.params.heightMinAlarm = 5;
    });
    link->sendCommand(Frame::CmdWriteParams);

    QTRY_VERIFY_WITH_TIMEOUT(uploaded.count() == 1, Patience);
    const QList<quint16> codes = statuses(*statusSpy);
    QVERIFY(codes.indexOf(251) > 0);
    QCOMPARE(codes.last(), quint16(252));
    QCOMPARE(module->parameters().voltageAlarm, 12.5f);  // tenths, truncated
    QCOMPARE(module->parameters().heightMinAlarm, qint16(5));
    QCOMPARE(module->parameters().reserved2, quint8(0x34));
    QTRY_VERIFY_WITH_TIMEOUT(module->lastCommand() == Frame::CmdPollTelemetry, Patience);
}

void TestLinkThread::flashRequest_data()
{
    QTest::addColumn<bool>("moduleFails");
    QTest::addColumn<quint16>("status");
    QTest::newRow("saved") << false << quint16(1);
    QTest::newRow("failed") << true << quint16(129);
}

void TestLinkThread::flashRequest()
{
    QFETCH(bool, moduleFails);
    QFETCH(quint16, status);
    ModuleFaults faults;
    faults.failFlash = moduleFails;
    module->setFaults(faults);
    startModule();
    connectAndWaitForParameters();

    link->setFlashRequest(1);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(*statusSpy).contains(status), Patience);
    // The answer clears the request: later frames carry 0 again. (Frames
    // already on their way may still carry it and be answered once more.)
    QTRY_VERIFY_WITH_TIMEOUT(module->lastFlashRequest() == 0, Patience);
    QVERIFY(!statuses(*statusSpy).contains(moduleFails ? 1 : 129));
}

void TestLinkThread::silentModule_reportsDisconnectedOnceAndRecovers()
{
    startModule();
    connectAndWaitForParameters();
    paramsSpy->clear();
    statusSpy->clear();

    ModuleFaults silent;
    silent.silentAfterFrames = 0;
    module->setFaults(silent);
    QTRY_VERIFY_WITH_TIMEOUT(statuses(*statusSpy).contains(255), Patience);
    QVERIFY(!link->isConnected());

    // Still polling, now for the parameters, and 255 is not repeated.
    const int asked = module->commandCount(Frame::CmdReadParams);
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdReadParams) > asked + 20, Patience);
    QCOMPARE(statuses(*statusSpy), QList<quint16>({255}));
    QCOMPARE(paramsSpy->count(), 0);

    module->setFaults(ModuleFaults());
    QTRY_VERIFY_WITH_TIMEOUT(paramsSpy->count() >= 1, Patience);
    QCOMPARE(statuses(*statusSpy), QList<quint16>({255, 253}));
    QVERIFY(link->isConnected());
}

void TestLinkThread::silentModule_timesOutOnTheSecondFrameAfterTheLimit()
{
    startModule();
    connectAndWaitForParameters();
    // A wide period, so that the last reply is surely dispatched before the
    // next frame is built, even on a loaded machine.
    link->setPollPeriod(100);
    statusSpy->clear();

    ModuleFaults silent;
    silent.silentAfterFrames = 0;
    module->setFaults(silent);
    QTRY_VERIFY_WITH_TIMEOUT(module->commandsSinceFaults().contains(char(Frame::CmdReadParams)), Patience);

    // With a limit of 10, frames 1 to 12 after the last reply still poll; the
    // time-out on the 12th turns the 13th into a parameters request.
    const QByteArray seen = module->commandsSinceFaults();
    QCOMPARE(seen.indexOf(char(Frame::CmdReadParams)), 12);
    QCOMPARE(seen.left(12), QByteArray(12, char(Frame::CmdPollTelemetry)));
    QCOMPARE(statuses(*statusSpy), QList<quint16>({255}));
}

void TestLinkThread::flashRequest_endsWithItsConnection_data()
{
    QTest::addColumn<QString>("ending");  // how the connection that carried the request ends
    QTest::addColumn<bool>("otherModule");  // the next connection goes to another module
    QTest::newRow("disconnect, another module") << "disconnect" << true;
    QTest::newRow("disconnect, the same module again") << "disconnect" << false;
    QTest::newRow("port freed for the loader, reopened") << "closePort" << false;
    QTest::newRow("port vanished, another module") << "vanish" << true;
}

void TestLinkThread::flashRequest_endsWithItsConnection()
{
    QFETCH(QString, ending);
    QFETCH(bool, otherModule);
    startModule();
    connectAndWaitForParameters();

    // Write Flash while the module has gone silent: the request goes out unanswered.
    ModuleFaults silent;
    silent.silentAfterFrames = 0;
    module->setFaults(silent);
    link->setFlashRequest(1);
    QTRY_VERIFY_WITH_TIMEOUT(module->lastFlashRequest() == 1, Patience);
    QVERIFY(module->flashRequestsReceived() > 0);

    if (ending == QLatin1String("disconnect")) {
        link->disconnectCom();
    } else if (ending == QLatin1String("closePort")) {
        link->closePort();
    } else {
        QSignalSpy errors(link, &VUZIVEVovadu::portError);
        QVERIFY(errors.isValid());
        simulator().vanish();
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() == 1, Patience);
    }

    SimulatedModule other(SimulatedModule::Application, sampleParameters(), 12);
    ModuleResponder *next = module;
    if (otherModule) {
        next = &other.module();
        OsdSimulator::Options delivery;
        delivery.portFolder = rig->ports().path();
        QVERIFY2(other.start(4, delivery), qPrintable(other.errorString()));
        link->portNameChanged(other.portName());
    } else {
        module->setFaults(ModuleFaults());
    }
    statusSpy->clear();
    paramsSpy->clear();
    const int pollsBefore = next->commandCount(Frame::CmdPollTelemetry);
    link->connectCom();

    // Well into the new connection: its first frames have all been answered.
    QTRY_VERIFY_WITH_TIMEOUT(paramsSpy->count() >= 1, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(next->commandCount(Frame::CmdPollTelemetry) >= pollsBefore + 5, Patience);
    // (Frames of the old connection may reach the same module late; none of
    // the new connection carries the request, and no answer is reported.)
    if (otherModule)
        QCOMPARE(next->flashRequestsReceived(), 0);
    else
        QCOMPARE(next->lastFlashRequest(), quint8(0));
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));
}

void TestLinkThread::unaskedFlashAnswer_reportsNothing()
{
    // "Save Flash OK" only answers a request of this connection.
    startModule();
    connectAndWaitForParameters();
    const int pollsBefore = module->commandCount(Frame::CmdPollTelemetry);
    simulator().sendRaw(ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, Frame::FlashSaved)
                        + ModuleResponder::replyFrame(Frame::CmdPollTelemetry, 12, Frame::FlashFailed));
    // Each poll reads what came before it: five polls on, both have been taken.
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdPollTelemetry) >= pollsBefore + 5, Patience);
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));
}

void TestLinkThread::silentFromStart_reportsNothing()
{
    ModuleFaults silent;
    silent.silentAfterFrames = 0;
    module->setFaults(silent);
    startModule();
    link->portNameChanged(rig->simulated().portName());
    link->connectCom();

    // Well past the time-out: the link was never up, so there is nothing to report.
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdReadParams) > 30, Patience);
    QCOMPARE(statusSpy->count(), 0);
    QVERIFY(!link->isConnected());
}

void TestLinkThread::closePort_freesThePortSilently()
{
    startModule();
    connectAndWaitForParameters();
    statusSpy->clear();

    link->closePort();
    QVERIFY(!link->isConnected());
    // The flash loader opens the same device next.
    QSerialPort loader(simulator().publishedPath());
    QVERIFY2(loader.open(QIODevice::ReadWrite), qPrintable(loader.errorString()));
    // Absence needs a wait: ten poll periods without a signal or a new frame.
    QVERIFY(!statusSpy->wait(300));
    const int framesAfterClose = module->framesReceived();
    QVERIFY(!statusSpy->wait(300));
    QCOMPARE(module->framesReceived(), framesAfterClose);
}

void TestLinkThread::reconnect_sendsNothingBuiltForTheOldPort()
{
    startModule();
    connectAndWaitForParameters();

    // A busy user-interface thread while the link keeps polling.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    link->closePort();
    // A frame written just before the close may still be on its way to the
    // module; it belongs to the old port, not to what is counted below.
    // (Still without running this thread's events.)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    module->setFaults(ModuleFaults());
    link->connectCom();

    // The new port starts with the parameters request, not a leftover poll.
    QTRY_VERIFY_WITH_TIMEOUT(!module->commandsSinceFaults().isEmpty(), Patience);
    QCOMPARE(quint8(module->commandsSinceFaults().at(0)), quint8(Frame::CmdReadParams));
}

void TestLinkThread::outstandingWrite_data()
{
    QTest::addColumn<quint8>("injectedReply");
    QTest::newRow("telemetry keeps the write") << quint8(Frame::CmdPollTelemetry);
    // (A record of zeros: taken, it would show on the page.)
    QTest::newRow("a late parameters reply keeps the write") << quint8(Frame::CmdReadParams);
}

void TestLinkThread::outstandingWrite()
{
    QFETCH(quint8, injectedReply);
    startModule();
    connectAndWaitForParameters();

    ModuleFaults ignoreWrites;
    ignoreWrites.ignoredCommand = Frame::CmdWriteParams;
    module->setFaults(ignoreWrites);
    OsdParameters edited = sampleParameters();
    edited.satCountAlarm = 9;
    deviceState().modify([&edited](DeviceState &s) { s.params = edited; });
    link->sendCommand(Frame::CmdWriteParams);
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdWriteParams) > 0, Patience);

    const int paramsBefore = paramsSpy->count();
    simulator().sendRaw(ModuleResponder::replyFrame(injectedReply, 12, 0));
    // The reply is taken as it comes: well before three more writes.
    const int writesSeen = module->commandCount(Frame::CmdWriteParams);
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdWriteParams) > writesSeen + 3, Patience);
    QCOMPARE(module->lastCommand(), quint8(Frame::CmdWriteParams));
    QCOMPARE(paramsSpy->count(), paramsBefore);
    QVERIFY(deviceState().params() == edited);
}

void TestLinkThread::delayedModule_lateParametersKeepTheEdit()
{
    // Replies 100 ms late: three or four read requests go out before the
    // first answer, and the rest of the answers come after the user's edit.
    OsdSimulator::Options slow;
    slow.replyDelay = 100;
    startModule(slow);
    OsdParameters edited = sampleParameters();
    edited.voltageAlarm = 12.5f;
    edited.satCountAlarm = 9;

    // The user edits the moment the page shows the module's values.
    bool edit = true;
    const QMetaObject::Connection editing = connect(link, &VUZIVEVovadu::parametersChanged, this, [&] {
        if (!edit)
            return;
        edit = false;
        deviceState().modify([&edited](DeviceState &s) { s.params = edited; });
        link->sendCommand(Frame::CmdWriteParams);
    });
    QSignalSpy uploaded(link, &VUZIVEVovadu::parametersUploadedOk);
    QVERIFY(uploaded.isValid());
    link->portNameChanged(rig->simulated().portName());
    link->connectCom();

    QTRY_VERIFY_WITH_TIMEOUT(uploaded.count() == 1, Patience);
    disconnect(editing);
    QVERIFY(module->commandCount(Frame::CmdReadParams) >= 3);  // the late answers did come
    QVERIFY(module->parameters() == edited);
    QVERIFY(deviceState().params() == edited);
    QTRY_VERIFY_WITH_TIMEOUT(module->lastCommand() == Frame::CmdPollTelemetry, Patience);
    QVERIFY(deviceState().params() == edited);
}

void TestLinkThread::charAck_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<bool>("acked");
    QTest::addColumn<bool>("rejected");

    ModuleFaults none;
    ModuleFaults wrongIndex;
    wrongIndex.wrongAckIndex = true;
    ModuleFaults reject;
    reject.rejectCharIndex = 5;
    QTest::newRow("accepted") << none << true << false;
    QTest::newRow("rejected sets both flags") << reject << true << true;
    QTest::newRow("wrong index is ignored") << wrongIndex << false << false;
}

void TestLinkThread::charAck()
{
    QFETCH(ModuleFaults, faults);
    QFETCH(bool, acked);
    QFETCH(bool, rejected);
    startModule();
    connectAndWaitForParameters();
    module->setFaults(faults);

    QByteArray glyph(Frame::CharPayloadSize, '\0');
    for (int i = 0; i < glyph.size(); ++i)
        glyph[i] = char(0x55 ^ i);
    deviceState().modify([&glyph](DeviceState &s) {
        std::copy(glyph.cbegin(), glyph.cend(), s.charBuffer.begin());
        s.charIndex = 5;
    });
    link->setCharAcked(false);
    link->setCharRejected(false);
    link->sendCommand(Frame::CmdWriteChar);

    if (acked) {
        QTRY_VERIFY_WITH_TIMEOUT(link->isCharAcked(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(module->lastCommand() == Frame::CmdIdle, Patience);
    } else {
        // The character goes out again and again; the stray answers change nothing.
        QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdWriteChar) >= 5, Patience);
        QVERIFY(!link->isCharAcked());
        QCOMPARE(module->lastCommand(), quint8(Frame::CmdWriteChar));
    }
    QCOMPARE(link->charRejected(), rejected);
    QCOMPARE(module->character(5), rejected ? QByteArray() : glyph);
}

void TestLinkThread::disconnectWithoutPort_reports255()
{
    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QVERIFY(lost.isValid());
    link->disconnectCom();
    QCOMPARE(statuses(*statusSpy), QList<quint16>({255}));
    link->closePort();
    QCOMPARE(statusSpy->count(), 1);
    QCOMPARE(lost.count(), 0);  // closed on request, not lost
}

void TestLinkThread::faultyLine_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("delay");

    ModuleFaults none;
    ModuleFaults damaged;
    damaged.damageCrcEvery = 2;
    ModuleFaults noisy;
    noisy.noiseBytes = 7;
    QTest::newRow("every second reply damaged") << damaged << 0 << 0;
    QTest::newRow("replies in 5-byte chunks") << none << 5 << 0;
    QTest::newRow("noise before replies") << noisy << 0 << 0;
    QTest::newRow("late replies") << none << 0 << 60;
    ModuleFaults falseHeader;
    falseHeader.falseHeaderBytes = 10;
    QTest::newRow("false header and ten bytes before every reply") << falseHeader << 0 << 0;
    QTest::newRow("false header before replies in 5-byte chunks") << falseHeader << 5 << 0;
    QTest::newRow("noise, chunks and damage") << [&] { ModuleFaults f = damaged; f.noiseBytes = 3; return f; }() << 7 << 0;
}

void TestLinkThread::faultyLine()
{
    QFETCH(ModuleFaults, faults);
    QFETCH(int, chunkSize);
    QFETCH(int, delay);
    module->setFaults(faults);
    OsdSimulator::Options options;
    options.replyChunkSize = chunkSize;
    options.replyDelay = delay;
    startModule(options);

    connectAndWaitForParameters();
    // Twenty polls over the faulty line without a time-out or a second "connected".
    const int pollsBefore = module->commandCount(Frame::CmdPollTelemetry);
    QTRY_VERIFY_WITH_TIMEOUT(module->commandCount(Frame::CmdPollTelemetry) >= pollsBefore + 20, Patience);
    QVERIFY(deviceState().params() == sampleParameters());
    QCOMPARE(statuses(*statusSpy), QList<quint16>({253}));
}

void TestLinkThread::vanishedPort_reports255Once()
{
    startModule();
    connectAndWaitForParameters();
    QSignalSpy errors(link, &VUZIVEVovadu::portError);
    QVERIFY(errors.isValid());
    statusSpy->clear();

    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QVERIFY(lost.isValid());
    simulator().vanish();
    QTRY_VERIFY_WITH_TIMEOUT(statusSpy->count() >= 1, Patience);
    QCOMPARE(statuses(*statusSpy), QList<quint16>({255}));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(lost.count(), 1);
    QVERIFY(errors.at(0).at(0).toString().contains("COM3"));
    QVERIFY(!link->isConnected());

    // With the port still counted as open, a time-out would follow within
    // 11 polls; nothing more may come.
    QVERIFY(!statusSpy->wait(1000));
    QCOMPARE(statusSpy->count(), 1);
}

void TestLinkThread::missingPort_reportsReason()
{
    QSignalSpy errors(link, &VUZIVEVovadu::portError);
    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QVERIFY(errors.isValid() && lost.isValid());
    link->portNameChanged(QStringLiteral("COM7"));
    link->connectCom();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(lost.count(), 1);
    const QString message = errors.at(0).at(0).toString();
    QVERIFY2(message.contains("COM7") && message.size() > 20, qPrintable(message));
    QCOMPARE(statusSpy->count(), 0);

    // A name that is not a COM port opens nothing and says nothing, but the
    // link is still without a port.
    link->portNameChanged(QStringLiteral("ttyUSB0"));
    link->connectCom();
    QCOMPARE(errors.count(), 1);
    QCOMPARE(lost.count(), 2);
    QCOMPARE(statusSpy->count(), 0);
}

void TestLinkThread::enumeration_sortsAndAnnouncesCountChanges()
{
    QSignalSpy announced(link, &VUZIVEVovadu::updatePortNames);
    QVERIFY(announced.isValid());
    const QString target = rig->ports().filePath("device");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto publish = [&](const QString &name) { QVERIFY(rig->ports().publish(name, target)); };

    publish("COM2");
    publish("COM10");
    publish("COM1");
    QCOMPARE(link->portNames(), QStringList({"COM1", "COM10", "COM2"}));
    QCOMPARE(announced.count(), 0);

    // Same count, other names: not announced.
    QVERIFY(QFile::remove(rig->ports().filePath("COM2")));
    publish("COM4");
    link->refreshDevices();
    QCOMPARE(announced.count(), 0);

    publish("COM12");
    link->refreshDevices();
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.at(0).at(0).toStringList(), QStringList({"COM1", "COM10", "COM12", "COM4"}));
}

// A port that opens but whose far end never reads (a device that takes no
// bytes): once its buffer is full the frames stop going out. The port is
// still there: it does not answer, which is told once, and it is kept.
void TestLinkThread::unreadPort_toldAsNotAnsweringNotGone()
{
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    int slave = -1;
    char name[128] = {};
    QCOMPARE(openpty(&master, &slave, name, &raw, nullptr), 0);
    QCOMPARE(::fcntl(master, F_SETFL, O_NONBLOCK), 0);
    const auto closeBoth = qScopeGuard([&] {
        ::close(slave);
        ::close(master);
    });
    QVERIFY(rig->ports().publish(QStringLiteral("COM2"), QString::fromLocal8Bit(name)));
    QSignalSpy errors(link, &VUZIVEVovadu::portError);
    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QSignalSpy silence(link, &VUZIVEVovadu::noAnswer);
    QVERIFY(errors.isValid() && lost.isValid() && silence.isValid());
    // 1 ms polls fill the line's buffer within a second or two, as 30 ms ones do in about 20 s.
    link->setPollPeriod(1);
    link->setTimeoutPolls(100);
    link->portNameChanged(QStringLiteral("COM2"));
    link->connectCom();

    QTRY_COMPARE_WITH_TIMEOUT(silence.count(), 1, Patience);
    QCOMPARE(silence.at(0).at(0).toString(), QStringLiteral("COM2"));
    // The pseudo-terminal's buffer fills (4095 bytes), then a second of frames meets it full.
    const auto pending = [master] {
        int bytes = 0;
        return ::ioctl(master, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(pending() >= 4095, Patience);
    QTest::qWait(1000);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
    QCOMPARE(lost.count(), 0);
    QCOMPARE(silence.count(), 1);

    // Once the far end reads again, frames flow: the port was kept.
    char drained[4096];
    const auto drain = [&] {
        qint64 got = 0;
        for (ssize_t n; (n = ::read(master, drained, sizeof drained)) > 0;)
            got += n;
        return got;
    };
    drain();
    qint64 received = 0;
    QTRY_VERIFY_WITH_TIMEOUT((received += drain()) > 0, Patience);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(lost.count(), 0);
}

void TestLinkThread::openFailure_toldInPlainWords_data()
{
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("target");   // what the port's entry in the port folder points at; empty: none
    QTest::addColumn<QString>("message");  // %1: the target as shown

    QTest::newRow("no port at all") << QString() << QString()
                                    << QStringLiteral("No serial port found: plug in the module's USB adapter");
    QTest::newRow("a port that is not there")
        << QStringLiteral("COM7") << QString()
        << QStringLiteral("Cannot open COM7: no such port: plug in the module's USB adapter, or choose its port");
    const QString notSerial = QStringLiteral("Cannot open COM4: %1 is not a serial port: choose the module's port");
    QTest::newRow("a regular file") << QStringLiteral("COM4") << QStringLiteral("file") << notSerial;
    QTest::newRow("a folder") << QStringLiteral("COM4") << QStringLiteral("folder") << notSerial;
    QTest::newRow("a device that is no terminal") << QStringLiteral("COM4") << QStringLiteral("/dev/null") << notSerial;
}

// Why a port cannot be opened, in words that say what is wrong and what to
// do, never the system's "Inappropriate ioctl for device".
void TestLinkThread::openFailure_toldInPlainWords()
{
    QFETCH(QString, portName);
    QFETCH(QString, target);
    QFETCH(QString, message);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString device = target;
    if (target == QLatin1String("file")) {
        device = scratch.filePath(QStringLiteral("notes.txt"));
        QFile file(device);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("not a port\n") > 0);
    } else if (target == QLatin1String("folder")) {
        device = scratch.filePath(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(device));
    }
    if (!device.isEmpty())
        QVERIFY(rig->ports().publish(portName, device));
    QSignalSpy errors(link, &VUZIVEVovadu::portError);
    QSignalSpy lost(link, &VUZIVEVovadu::portLost);
    QVERIFY(errors.isValid() && lost.isValid());
    link->portNameChanged(portName);
    link->connectCom();

    QCOMPARE(errors.count(), 1);
    // The port folder's entry stands for the device, as /dev/ttyUSB0 would.
    const QString shown = QDir(rig->ports().path()).filePath(portName);
    QCOMPARE(errors.at(0).at(0).toString(), message.contains(QLatin1String("%1")) ? message.arg(shown) : message);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(statusSpy->count(), 0);
    QVERIFY(!link->isConnected());
}

void TestLinkThread::moduleInBootloader_toldOnceInsteadOfSilence()
{
    useModuleWithModes(ModuleMode::Running::Bootloader);
    startModule();
    QSignalSpy waiting(link, &VUZIVEVovadu::bootloaderWaiting);
    QSignalSpy silence(link, &VUZIVEVovadu::noAnswer);
    QVERIFY(waiting.isValid() && silence.isValid());
    link->portNameChanged(rig->simulated().portName());
    link->connectCom();

    QTRY_COMPARE_WITH_TIMEOUT(waiting.count(), 1, Patience);
    QCOMPARE(waiting.at(0).at(0).toString(), QStringLiteral("COM3"));
    // Well past the time-out: the module answered, as its bootloader, so no
    // silence is told, and the link is not up either.
    QTest::qWait(1000);
    QCOMPARE(rig->simulated().bootloader().totalFramesReceived(), 1);
    QCOMPARE(rig->simulated().bootloader().framesReceived(LoaderProtocol::Connect), 1);
    QCOMPARE(waiting.count(), 1);
    QCOMPARE(silence.count(), 0);
    QCOMPARE(statusSpy->count(), 0);
    QVERIFY(!link->isConnected());

    // Asked again on the next connection, once.
    link->connectCom();
    QTRY_COMPARE_WITH_TIMEOUT(waiting.count(), 2, Patience);
    QTest::qWait(1000);
    QCOMPARE(rig->simulated().bootloader().framesReceived(LoaderProtocol::Connect), 2);
}

void TestLinkThread::answeringApplication_neverSentALoaderFrame_data()
{
    QTest::addColumn<ModuleFaults>("faults");
    QTest::addColumn<int>("latency");  ///< ms every reply leaves late

    ModuleFaults damaged;
    damaged.damageCrcEvery = 2;
    QTest::newRow("prompt replies") << ModuleFaults() << 0;
    QTest::newRow("replies behind a 16 ms adapter latency") << ModuleFaults() << 16;
    QTest::newRow("replies 100 ms late, past three polls") << ModuleFaults() << 100;
    QTest::newRow("every second reply damaged") << damaged << 0;
}

void TestLinkThread::answeringApplication_neverSentALoaderFrame()
{
    QFETCH(ModuleFaults, faults);
    QFETCH(int, latency);
    useModuleWithModes(ModuleMode::Running::Application);
    module->setFaults(faults);
    OsdSimulator::Options delivery;
    delivery.latency = latency;
    startModule(delivery);
    QSignalSpy waiting(link, &VUZIVEVovadu::bootloaderWaiting);
    QVERIFY(waiting.isValid());
    connectAndWaitForParameters();

    // Three time-outs long: had a loader Connect gone out, the module would
    // have left its application for its bootloader.
    const int frames = module->framesReceived();
    QTRY_VERIFY_WITH_TIMEOUT(module->framesReceived() > frames + 30, Patience);
    QCOMPARE(rig->simulated().bootloader().totalFramesReceived(), 0);
    QCOMPARE(rig->simulated().running(), ModuleMode::Running::Application);
    QCOMPARE(waiting.count(), 0);
    QVERIFY(link->isConnected());
}

QTEST_GUILESS_MAIN(TestLinkThread)
#include "tst_linkthread.moc"
