// The link's command state and the meaning of replies, without a port or a
// thread: scripts of requests and received bytes in, frames and outcomes out.
#include "bootloaderprobe.h"
#include "devicestate.h"
#include "frame.h"
#include "linksession.h"

#include <QtTest>
#include <functional>

namespace {

using Step = std::function<void(LinkSession &)>;
using Script = QList<Step>;

// Turns a hex literal into bytes so that golden frames and bootloader replies can be written as
// readable hex; spaces and odd digits are not used here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A module reply as the firmware sends it: device type 6, version 12, CRC sealed.
QByteArray reply(quint8 code, quint8 flashAnswer = 0, quint8 byte6 = 0, quint8 byte7 = 0)
{
    // Starts from Frame::Size zero bytes, so every byte after byte 7 is zero and two calls with
    // the same arguments give identical frames, which the telemetry-change rows depend on.
    QByteArray f(Frame::Size, '\0');
    f[0] = char(Frame::Header0);
    f[1] = char(Frame::Header1);
    f[2] = 6;
    f[3] = 12;
    f[4] = char(flashAnswer);
    f[5] = char(code);
    f[6] = char(byte6);
    f[7] = char(byte7);
    // The seal covers the bytes set above, so a caller that edits the frame afterwards must seal
    // it again, as the parameters-record test does.
    Frame::sealFrame(reinterpret_cast<quint8 *>(f.data()));
    return f;
}

// A telemetry reply whose payload starts with `first` (the rest zeros).
QByteArray telemetry(quint8 first)
{
    // The first payload byte is byte 6, so telemetry(0) and telemetry(1) differ in exactly one
    // byte and in their seal.
    return reply(Frame::CmdPollTelemetry, 0, first);
}

// A character answer carries the character's index in byte 6 and its status in byte 7; the rows
// show status 0 as a rejection and any non-zero status as an acceptance.
QByteArray characterAnswer(quint8 index, quint8 status)
{
    return reply(Frame::CmdWriteChar, 0, index, status);
}

// Copies the poll's frame out as exactly Frame::Size bytes so two polls can be compared byte for
// byte and printed as hex.
QByteArray bytesOf(const LinkSession::Poll &poll)
{
    return QByteArray(reinterpret_cast<const char *>(poll.frame.data()), Frame::Size);
}

// Each step is deferred in a lambda, so a data row can list actions that only run once the test
// function has made its own session.
Step connecting()
{
    return [](LinkSession &s) { s.startConnection(); };
}

Step closing()
{
    return [](LinkSession &s) { s.endConnection(); };
}

Step sending(quint8 code)
{
    return [code](LinkSession &s) { s.sendCommand(code); };
}

// Value 1 asks the module to save to flash; while the request stands, byte 4 of each polled frame
// carries it.
Step requestingFlash()
{
    return [](LinkSession &s) { s.setFlashRequest(1); };
}

// The bytes arrive while character 5 is being sent.
Step receiving(const QByteArray &bytes)
{
    // Fixes the character index at 5, so characterAnswer(5, ...) answers the character in flight
    // and any other index does not.
    return [bytes](LinkSession &s) { s.receive(bytes, 5); };
}

// The polls' frames and outcomes are dropped; the step only advances the session's counters, for
// example past a time-out.
Step polling(int polls = 1)
{
    return [polls](LinkSession &s) {
        for (int i = 0; i < polls; ++i)
            s.nextPoll(DeviceState());
    };
}

// Runs the steps in order on one session; an empty script leaves the session as constructed.
void run(LinkSession &session, const Script &script)
{
    for (const Step &step : script)
        step(session);
}

// Maps a reply kind to the same strings the data tables use, so failed comparisons print readable
// names; a value outside the listed kinds gives "?".
const char *kindName(LinkSession::Reply::Kind kind)
{
    switch (kind) {
    case LinkSession::Reply::Other: return "Other";
    case LinkSession::Reply::ParametersWritten: return "ParametersWritten";
    case LinkSession::Reply::Parameters: return "Parameters";
    case LinkSession::Reply::LateParameters: return "LateParameters";
    case LinkSession::Reply::Telemetry: return "Telemetry";
    case LinkSession::Reply::CharacterAccepted: return "CharacterAccepted";
    case LinkSession::Reply::CharacterRejected: return "CharacterRejected";
    case LinkSession::Reply::BootloaderWaiting: return "BootloaderWaiting";
    }
    return "?";
}

} // namespace

// Lets Script be stored in a QVariant, which QTest::addColumn and QFETCH need for the script
// columns.
Q_DECLARE_METATYPE(Script)

class tst_LinkSession : public QObject
{
    Q_OBJECT

private slots:
    void nextPoll_commandAndFlashByte_data();
    void nextPoll_commandAndFlashByte();
    void nextPoll_goldenFrames_data();
    void nextPoll_goldenFrames();
    void reply_meaning_data();
    void reply_meaning();
    void parametersReply_carriesTheRecord();
    void silentModule_timesOutOnceAfterTheLimit_data();
    void silentModule_timesOutOnceAfterTheLimit();
    void afterTimeout_firstReplyBringsTheLinkBack();
    void telemetry_changedOnlyWhenItsPayloadDoes_data();
    void telemetry_changedOnlyWhenItsPayloadDoes();
    void receivedBytes_framesFoundAnywhere_data();
    void receivedBytes_framesFoundAnywhere();
    void receivedBytes_frameStraddlingAReconnectIsTaken();
    void bootloaderProbe_goldenConnectFrame();
    void bootloaderProbe_sentOnlyWhileNothingAnswered_data();
    void bootloaderProbe_sentOnlyWhileNothingAnswered();
    void bootloaderProbe_replyFoundAnywhereAfterTheProbe_data();
    void bootloaderProbe_replyFoundAnywhereAfterTheProbe();
};

// Each row runs a script on a fresh session, then checks the next frame's command byte 5, flash
// byte 4, the upload flag and whether the session awaits a reply; per the golden frames, 18 is the
// parameters request and 33 the telemetry poll.
void tst_LinkSession::nextPoll_commandAndFlashByte_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<int>("command");  ///< byte 5 of the next frame
    QTest::addColumn<int>("flash");    ///< byte 4
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<bool>("awaited");  ///< its reply is worth taking the moment it comes

    // One step object is reused wherever the parameters reply is received; each run calls it on a
    // different session.
    const Step parametersArrived = receiving(reply(Frame::CmdReadParams));
    // A session that was never connected sends idle frames with command 0 and expects nothing.
    QTest::newRow("new link: idle") << Script{} << 0 << 0 << false << false;
    QTest::newRow("connecting asks for the parameters") << Script{connecting()} << 18 << 0 << false << true;
    // A telemetry reply only brings the link up; the parameters request stays until a parameters
    // reply itself comes in.
    QTest::newRow("parameters asked until they arrive")
        << Script{connecting(), polling(5), receiving(reply(Frame::CmdPollTelemetry))} << 18 << 0 << false << true;
    QTest::newRow("parameters arrived: telemetry polls")
        << Script{connecting(), parametersArrived} << 33 << 0 << false << false;
    // Command 2 is the write, sent with the upload flag; command 1 below is a character and is
    // sent without it.
    QTest::newRow("write requested: announced with its frame")
        << Script{connecting(), parametersArrived, sending(2)} << 2 << 0 << true << true;
    QTest::newRow("write outstanding: telemetry leaves it")
        << Script{connecting(), parametersArrived, sending(2), receiving(reply(Frame::CmdPollTelemetry))}
        << 2 << 0 << true << true;
    // Code 0x40 is not a known command, so the reply is reported as Other and does not end the
    // outstanding write.
    QTest::newRow("write outstanding: unlisted reply leaves it")
        << Script{connecting(), parametersArrived, sending(2), receiving(reply(0x40))} << 2 << 0 << true << true;
    QTest::newRow("write acknowledged: back to polling")
        << Script{connecting(), parametersArrived, sending(2), receiving(reply(Frame::CmdWriteParams))}
        << 33 << 0 << false << false;
    // Two read requests went out before the first answer was taken; the
    // second answer comes after the user's edit was queued.
    QTest::newRow("write outstanding: a late parameters reply leaves it")
        << Script{connecting(), parametersArrived, sending(2), parametersArrived} << 2 << 0 << true << true;
    // However many late parameters replies come in first, only the write's own acknowledgement
    // returns the session to telemetry polls.
    QTest::newRow("write outstanding: late parameters replies, then its own answer")
        << Script{connecting(), parametersArrived, sending(2), parametersArrived, parametersArrived,
                  receiving(reply(Frame::CmdWriteParams))} << 33 << 0 << false << false;
    QTest::newRow("character outstanding: a late parameters reply leaves it")
        << Script{connecting(), parametersArrived, sending(1), parametersArrived} << 1 << 0 << false << true;
    // 102 polls reach the time-out, which the silent-module test places at the 102nd frame for a
    // limit of 100; the time-out drops the write and turns back to asking for parameters, and
    // their reply is then taken.
    QTest::newRow("time-out during a write: the parameters asked for again are taken")
        << Script{connecting(), parametersArrived, sending(2), polling(102), parametersArrived}
        << 33 << 0 << false << false;
    // Index 4 does not match character 5 in flight, so the character frame is still sent and still
    // awaited.
    QTest::newRow("character answered for another index: sent again")
        << Script{connecting(), parametersArrived, sending(1), receiving(characterAnswer(4, 1))}
        << 1 << 0 << false << true;
    // Once a character is answered, either way, the session sends idle frames, not telemetry
    // polls.
    QTest::newRow("character accepted: idle frames")
        << Script{connecting(), parametersArrived, sending(1), receiving(characterAnswer(5, 1))}
        << 0 << 0 << false << false;
    QTest::newRow("character rejected: idle frames too")
        << Script{connecting(), parametersArrived, sending(1), receiving(characterAnswer(5, 0))}
        << 0 << 0 << false << false;
    QTest::newRow("after a character, telemetry replies keep idle")
        << Script{connecting(), parametersArrived, sending(1), receiving(characterAnswer(5, 1)),
                  receiving(reply(Frame::CmdPollTelemetry))} << 0 << 0 << false << false;
    // A new write request takes the place of the unanswered character rather than waiting behind
    // it.
    QTest::newRow("a write replaces a character")
        << Script{connecting(), parametersArrived, sending(1), sending(2)} << 2 << 0 << true << true;

    QTest::newRow("flash request carried")
        << Script{connecting(), parametersArrived, requestingFlash()} << 33 << 1 << false << false;
    // Flash byte 0x02 is neither a saved nor a failed answer, so the request is still carried in
    // byte 4.
    QTest::newRow("flash request carried until answered")
        << Script{connecting(), parametersArrived, requestingFlash(), polling(3),
                  receiving(reply(Frame::CmdPollTelemetry, 0x02))}
        << 33 << 1 << false << false;
    // Both 0x01 and the next row's 0x81 end the flash request, so byte 4 returns to 0.
    QTest::newRow("flash saved: request cleared")
        << Script{connecting(), parametersArrived, requestingFlash(), receiving(reply(Frame::CmdPollTelemetry, 0x01))}
        << 33 << 0 << false << false;
    QTest::newRow("flash failed: request cleared")
        << Script{connecting(), parametersArrived, requestingFlash(), receiving(reply(Frame::CmdPollTelemetry, 0x81))}
        << 33 << 0 << false << false;
    // Connecting clears a flash request made before it, so the parameters request goes out with
    // byte 4 at 0.
    QTest::newRow("flash request set before connecting: dropped by it")
        << Script{requestingFlash(), connecting()} << 18 << 0 << false << true;
    QTest::newRow("flash request ends with a new connection")
        << Script{connecting(), parametersArrived, requestingFlash(), connecting()} << 18 << 0 << false << true;
    // Closing drops both the pending command and the flash request, leaving idle frames.
    QTest::newRow("closed: idle, flash request dropped")
        << Script{connecting(), parametersArrived, requestingFlash(), closing()} << 0 << 0 << false << false;
}

// Runs the row's script on a fresh session with no timeout set, then takes one poll and checks it
// field by field.
void tst_LinkSession::nextPoll_commandAndFlashByte()
{
    QFETCH(Script, script);
    QFETCH(int, command);
    QFETCH(int, flash);
    QFETCH(bool, uploading);
    QFETCH(bool, awaited);
    LinkSession session;
    run(session, script);
    // Checked before the poll, so it tells the state the script left, not the state after a poll.
    QCOMPARE(session.awaitsReply(), awaited);

    const LinkSession::Poll poll = session.nextPoll(DeviceState());
    QCOMPARE(int(poll.frame[5]), command);
    QCOMPARE(int(poll.frame[4]), flash);
    QCOMPARE(poll.uploading, uploading);
    QVERIFY(!poll.timedOut);
    // Every polled frame, idle or not, must carry a valid CRC.
    QVERIFY(Frame::frameCrcMatches(poll.frame.data()));
    // The frame is repeated as it is until something answers it.
    QCOMPARE(bytesOf(session.nextPoll(DeviceState())), bytesOf(poll));
}

// The expected frames are 64 bytes: AB CD, device type and version zero, flash byte, command, 56
// zero bytes, then two closing bytes.
void tst_LinkSession::nextPoll_goldenFrames_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray zeros(56, '\0');
    // 0x12 in byte 5 is the parameters request, 18 in the command rows; only the command byte and
    // the two closing bytes differ from the telemetry poll.
    QTest::newRow("parameters request") << Script{connecting()} << hex("abcd00000012") + zeros + hex("406e");
    QTest::newRow("telemetry poll") << Script{connecting(), receiving(reply(Frame::CmdReadParams))}
                                    << hex("abcd00000021") + zeros + hex("41eb");
}

// Compares as hex so a mismatch shows which byte of the 64 differs.
void tst_LinkSession::nextPoll_goldenFrames()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, expected);
    LinkSession session;
    run(session, script);
    QCOMPARE(bytesOf(session.nextPoll(DeviceState())).toHex(), expected.toHex());
}

// Each row feeds a single sealed reply to a session after its script and checks the kind reported,
// whether it brought the link up, the flash answer and, for characters, the index.
void tst_LinkSession::reply_meaning_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("linkUp");
    QTest::addColumn<int>("flashAnswer");  ///< status code, 0 for none
    QTest::addColumn<int>("charIndex");    ///< of a character answer, -1 for none

    // The parameters reply marks the link up, so rows using this step start with the link already
    // up.
    const Step up = receiving(reply(Frame::CmdReadParams));
    QTest::newRow("first frame after connecting: link up")
        << Script{connecting()} << reply(Frame::CmdPollTelemetry) << "Telemetry" << true << 0 << -1;
    // Even without startConnection, the first valid frame reports the link coming up.
    QTest::newRow("first frame of a fresh link: link up")
        << Script{} << reply(Frame::CmdPollTelemetry) << "Telemetry" << true << 0 << -1;
    QTest::newRow("later frames: no second link up")
        << Script{connecting(), up} << reply(Frame::CmdPollTelemetry) << "Telemetry" << false << 0 << -1;
    QTest::newRow("reconnecting: link up again")
        << Script{connecting(), up, connecting()} << reply(Frame::CmdPollTelemetry) << "Telemetry" << true << 0 << -1;
    QTest::newRow("after closing: link up again")
        << Script{connecting(), up, closing()} << reply(Frame::CmdPollTelemetry) << "Telemetry" << true << 0 << -1;
    // Unknown and idle codes still count as a reply: they refresh the link, as the common checks
    // in reply_meaning show, but carry no meaning of their own.
    QTest::newRow("unlisted code: only refreshes")
        << Script{connecting(), up} << reply(0x40) << "Other" << false << 0 << -1;
    QTest::newRow("idle code: only refreshes")
        << Script{connecting(), up} << reply(Frame::CmdIdle) << "Other" << false << 0 << -1;
    QTest::newRow("write acknowledged")
        << Script{connecting(), up, sending(2)}
        << reply(Frame::CmdWriteParams) << "ParametersWritten" << false << 0 << -1;
    // A write acknowledgement is reported even when no write was outstanding.
    QTest::newRow("write acknowledged unasked: still reported")
        << Script{connecting(), up} << reply(Frame::CmdWriteParams) << "ParametersWritten" << false << 0 << -1;
    QTest::newRow("parameters")
        << Script{connecting()} << reply(Frame::CmdReadParams) << "Parameters" << true << 0 << -1;
    QTest::newRow("parameters while polling: taken")
        << Script{connecting(), up} << reply(Frame::CmdReadParams) << "Parameters" << false << 0 << -1;
    // While a write or a character is outstanding, a parameters reply is tagged LateParameters so
    // the caller can leave its own values alone.
    QTest::newRow("parameters while a write waits: late, not taken")
        << Script{connecting(), up, sending(2)} << reply(Frame::CmdReadParams) << "LateParameters" << false << 0 << -1;
    QTest::newRow("parameters while a character waits: late, not taken")
        << Script{connecting(), up, sending(1)} << reply(Frame::CmdReadParams) << "LateParameters" << false << 0 << -1;

    // A flash answer is only reported while a request stands: 0x01 gives 1, 0x81 gives 129.
    QTest::newRow("flash saved, as asked")
        << Script{connecting(), up, requestingFlash()}
        << reply(Frame::CmdPollTelemetry, 0x01) << "Telemetry" << false << 1 << -1;
    QTest::newRow("flash failed, as asked")
        << Script{connecting(), up, requestingFlash()}
        << reply(Frame::CmdPollTelemetry, 0x81) << "Telemetry" << false << 129 << -1;
    // The flash answer can come with the very frame that brings the link up.
    QTest::newRow("flash answer with the link coming up")
        << Script{connecting(), requestingFlash()}
        << reply(Frame::CmdReadParams, 0x01) << "Parameters" << true << 1 << -1;
    // 0x80 is not one of the answers, so flashAnswer stays empty though a request stands.
    QTest::newRow("other flash byte: no answer")
        << Script{connecting(), up, requestingFlash()}
        << reply(Frame::CmdPollTelemetry, 0x80) << "Telemetry" << false << 0 << -1;
    QTest::newRow("flash answer unasked: nothing")
        << Script{connecting(), up} << reply(Frame::CmdPollTelemetry, 0x01) << "Telemetry" << false << 0 << -1;
    // The first 0x01 ended the request, so the same byte again reports nothing.
    QTest::newRow("second flash answer: nothing")
        << Script{connecting(), up, requestingFlash(), receiving(reply(Frame::CmdPollTelemetry, 0x01))}
        << reply(Frame::CmdPollTelemetry, 0x01) << "Telemetry" << false << 0 << -1;
    // Closing dropped the request, so the flash byte of a later connection's first frame is
    // ignored while the link still comes up.
    QTest::newRow("flash answer after the request's connection closed: nothing")
        << Script{connecting(), up, requestingFlash(), closing(), connecting()}
        << reply(Frame::CmdPollTelemetry, 0x81) << "Telemetry" << true << 0 << -1;

    QTest::newRow("character accepted")
        << Script{connecting(), up, sending(1)} << characterAnswer(5, 1) << "CharacterAccepted" << false << 0 << 5;
    QTest::newRow("character accepted, any non-zero status")
        << Script{connecting(), up, sending(1)} << characterAnswer(5, 0xFF) << "CharacterAccepted" << false << 0 << 5;
    QTest::newRow("character rejected")
        << Script{connecting(), up, sending(1)} << characterAnswer(5, 0) << "CharacterRejected" << false << 0 << 5;
    // An answer for index 6 while 5 is in flight is reported as Other; the character stays
    // outstanding.
    QTest::newRow("character answer for another index: ignored")
        << Script{connecting(), up, sending(1)} << characterAnswer(6, 1) << "Other" << false << 0 << -1;
}

// Besides the row's values, every reply here must carry device type 6 and version 12 from the
// frame, mark the session connected and reset the silent-poll count to 0.
void tst_LinkSession::reply_meaning()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);
    QFETCH(bool, linkUp);
    QFETCH(int, flashAnswer);
    QFETCH(int, charIndex);
    LinkSession session;
    run(session, script);

    const std::vector<LinkSession::Reply> replies = session.receive(bytes, 5);
    QCOMPARE(replies.size(), size_t(1));
    const LinkSession::Reply &got = replies.front();
    QCOMPARE(QString::fromLatin1(kindName(got.kind)), kind);
    QCOMPARE(got.linkUp, linkUp);
    // An absent flash answer is compared as 0, matching the column's convention.
    QCOMPARE(got.flashAnswer ? int(*got.flashAnswer) : 0, flashAnswer);
    // Rows with -1 do not check the index, since it means nothing for other kinds.
    if (charIndex >= 0)
        QCOMPARE(int(got.charIndex), charIndex);
    QCOMPARE(got.deviceType, quint8(6));
    QCOMPARE(got.firmwareVersion, quint8(12));
    QVERIFY(session.isConnected());
    QCOMPARE(session.pollsSinceReply(), quint16(0));
}

// Writes a known parameters record into a parameters reply and checks how each field is read.
void tst_LinkSession::parametersReply_carriesTheRecord()
{
    QByteArray frame = reply(Frame::CmdReadParams);
    // The 16-bit fields are little-endian: 7d00 is 125, read as 12.5 volts; dc05 is 1500, 9001 is
    // 400 and ecff is -20.
    const QByteArray record = hex("7d00" "dc05" "9001" "ecff" "07" "12" "34" "ff" "01" "02");
    // The record starts at byte 6, right after the command byte, and its 14 bytes run up to byte
    // 19.
    frame.replace(6, record.size(), record);
    // Replacing the bytes broke the seal made by reply(), so without resealing the frame would
    // fail its CRC and be dropped.
    Frame::sealFrame(reinterpret_cast<quint8 *>(frame.data()));
    LinkSession session;
    session.startConnection();

    const std::vector<LinkSession::Reply> replies = session.receive(frame, 0);
    QCOMPARE(replies.size(), size_t(1));
    const OsdParameters &p = replies.front().parameters;
    QCOMPARE(p.voltageAlarm, 12.5f);
    QCOMPARE(p.distanceAlarm, qint16(1500));
    QCOMPARE(p.heightMaxAlarm, qint16(400));
    QCOMPARE(p.heightMinAlarm, qint16(-20));
    QCOMPARE(p.satCountAlarm, quint8(7));
    QCOMPARE(p.reserved1, quint8(0x12));
    QCOMPARE(p.reserved2, quint8(0x34));
    QCOMPARE(p.rightIndent, quint8(0xFF));
    QCOMPARE(p.leftIndent, quint8(1));
    QCOMPARE(p.screenType, quint8(2));
}

// Each row fixes a timeout limit and expects the time-out on frame limit + 2 after the last reply:
// 102 for 100, 12 for 10, 2 for 0.
void tst_LinkSession::silentModule_timesOutOnceAfterTheLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("wasConnected");
    QTest::addColumn<int>("timeoutFrame");  ///< 1-based frame after the last reply that times out

    QTest::newRow("product limit: the 102nd frame, about 3 s") << 100 << true << 102;
    QTest::newRow("limit 10: the 12th frame") << 10 << true << 12;
    QTest::newRow("limit 0: the 2nd frame") << 0 << true << 2;
    // Without any reply the time-out frame still comes, but nothing was up to be lost, so no
    // time-out is announced.
    QTest::newRow("silent from the start: nothing announced") << 10 << false << 12;
}

// Polls limit + 2 + 50 frames after the optional reply, recording each command byte and which
// frames report a time-out.
void tst_LinkSession::silentModule_timesOutOnceAfterTheLimit()
{
    QFETCH(int, limit);
    QFETCH(bool, wasConnected);
    QFETCH(int, timeoutFrame);
    LinkSession session;
    session.setTimeoutPolls(limit);
    session.startConnection();
    // The parameters reply is what makes the link count as up before the silence starts.
    if (wasConnected)
        session.receive(reply(Frame::CmdReadParams), 0);

    QByteArray commands;
    QList<int> announced;
    for (int frame = 1; frame <= timeoutFrame + 50; ++frame) {
        const LinkSession::Poll poll = session.nextPoll(DeviceState());
        commands.append(char(poll.frame[5]));
        if (poll.timedOut)
            announced.append(frame);
    }
    const quint8 polled = wasConnected ? Frame::CmdPollTelemetry : Frame::CmdReadParams;
    // Up to and including the time-out frame the command stays the same: telemetry if the link was
    // up, parameters otherwise.
    QCOMPARE(commands.left(timeoutFrame), QByteArray(timeoutFrame, char(polled)));
    // From the frame after the time-out on: the parameters, again and again.
    QCOMPARE(commands.mid(timeoutFrame), QByteArray(50, char(Frame::CmdReadParams)));
    // The time-out is announced once, on its frame, and not again on the 50 silent frames after
    // it.
    QCOMPARE(announced, wasConnected ? QList<int>{timeoutFrame} : QList<int>{});
    QVERIFY(!session.isConnected());
    // After the time-out the session is disconnected but still awaits the parameters reply.
    QVERIFY(session.awaitingReply());
}

// Worked case with limit 10: the time-out comes at the 12th of the 20 polls.
void tst_LinkSession::afterTimeout_firstReplyBringsTheLinkBack()
{
    LinkSession session;
    session.setTimeoutPolls(10);
    session.startConnection();
    session.receive(reply(Frame::CmdReadParams), 0);
    for (int i = 0; i < 20; ++i)
        session.nextPoll(DeviceState());
    QVERIFY(!session.isConnected());

    // A late telemetry reply brings the link back but not the polling: the
    // parameters are still asked for, and their reply is reported.
    std::vector<LinkSession::Reply> replies = session.receive(reply(Frame::CmdPollTelemetry), 0);
    QVERIFY(replies.front().linkUp);
    // The command pending stays the parameters request, since the telemetry reply does not answer
    // it.
    QCOMPARE(session.pendingCommand(), quint8(Frame::CmdReadParams));
    replies = session.receive(reply(Frame::CmdReadParams), 0);
    QCOMPARE(replies.front().kind, LinkSession::Reply::Parameters);
    QVERIFY(!replies.front().linkUp);
    // Only the parameters reply moves the session on to telemetry polls, and it is not a second
    // link-up.
    QCOMPARE(session.pendingCommand(), quint8(Frame::CmdPollTelemetry));
    // The count starts again: no time-out for another 11 frames.
    for (int i = 0; i < 11; ++i)
        QVERIFY(!session.nextPoll(DeviceState()).timedOut);
    // Counting from the parameters reply, frames 1 to 11 pass and the 12th times out again, as
    // limit 10 gives.
    QVERIFY(session.nextPoll(DeviceState()).timedOut);
}

// Each row checks whether one telemetry reply is flagged as changed against the last telemetry
// payload the session remembers.
void tst_LinkSession::telemetry_changedOnlyWhenItsPayloadDoes_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("changed");

    const Step up = receiving(reply(Frame::CmdReadParams));
    QTest::newRow("first telemetry of a connection") << Script{connecting(), up} << telemetry(0) << true;
    QTest::newRow("the same again") << Script{connecting(), up, receiving(telemetry(0))} << telemetry(0) << false;
    // A write's acknowledgement does not clear the remembered payload, so telemetry(7) again is no
    // change.
    QTest::newRow("the same after a write's answer")
        << Script{connecting(), up, receiving(telemetry(7)), sending(2), receiving(reply(Frame::CmdWriteParams))}
        << telemetry(7) << false;
    QTest::newRow("another payload") << Script{connecting(), up, receiving(telemetry(0))} << telemetry(1) << true;
    // Only the last payload is remembered: going back to 0 after 1 is a change.
    QTest::newRow("back to the earlier payload")
        << Script{connecting(), up, receiving(telemetry(0)), receiving(telemetry(1))} << telemetry(0) << true;
    // A new connection forgets the payload, and so does a time-out in the next row.
    QTest::newRow("the same on a new connection")
        << Script{connecting(), up, receiving(telemetry(0)), connecting(), up} << telemetry(0) << true;
    QTest::newRow("the same once the link is back after a time-out")
        << Script{connecting(), up, receiving(telemetry(0)), polling(102)} << telemetry(0) << true;
}

void tst_LinkSession::telemetry_changedOnlyWhenItsPayloadDoes()
{
    QFETCH(Script, script);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, changed);
    LinkSession session;
    run(session, script);
    const std::vector<LinkSession::Reply> replies = session.receive(bytes, 5);
    QCOMPARE(replies.size(), size_t(1));
    QCOMPARE(replies.front().kind, LinkSession::Reply::Telemetry);
    QCOMPARE(replies.front().telemetryChanged, changed);
}

// Each row feeds the reads one by one to a connected session and lists the kinds of the replies in
// order.
void tst_LinkSession::receivedBytes_framesFoundAnywhere_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");  ///< as the port delivers them
    QTest::addColumn<QStringList>("kinds");

    const QByteArray params = reply(Frame::CmdReadParams);
    const QByteArray telemetry = reply(Frame::CmdPollTelemetry);
    QByteArray damaged = telemetry;
    // Flipping one bit at byte 30 leaves the header intact but fails the CRC.
    damaged[30] = char(damaged[30] ^ 0x01);
    QTest::newRow("one read, two frames") << QList<QByteArray>{params + telemetry}
                                          << QStringList{"Parameters", "Telemetry"};
    // 10 + 30 + 24 make the 64 bytes of one frame, so the session must hold partial bytes across
    // reads.
    QTest::newRow("split 10, 30, 24") << QList<QByteArray>{params.left(10), params.mid(10, 30), params.mid(40)}
                                      << QStringList{"Parameters"};
    QTest::newRow("one byte at a time") << [&] {
        QList<QByteArray> reads;
        for (char c : params)
            reads.append(QByteArray(1, c));
        return reads;
    }() << QStringList{"Parameters"};
    // Leading bytes that do not start a header are skipped, including a lone AB AB.
    QTest::newRow("noise before") << QList<QByteArray>{hex("00ff12abab") + params} << QStringList{"Parameters"};
    QTest::newRow("AB AB CD starts a frame") << QList<QByteArray>{hex("ab") + params} << QStringList{"Parameters"};
    // AB followed by anything but CD does not start a frame, so these three bytes are discarded.
    QTest::newRow("AB 00 CD does not") << QList<QByteArray>{hex("ab00cd") + params} << QStringList{"Parameters"};
    QTest::newRow("damaged frame dropped, the next one taken") << QList<QByteArray>{damaged, params}
                                                              << QStringList{"Parameters"};
    // A 64-byte candidate starting at the false AB CD covers the real frame's first 52 bytes,
    // since the real one starts at offset 12; the real frame is found only if the search goes on
    // after the candidate fails its CRC.
    QTest::newRow("false header and ten bytes before a frame")
        << QList<QByteArray>{hex("abcd") + QByteArray(10, '\x11') + params} << QStringList{"Parameters"};
    // The false header and the real frame arrive in three reads of 4, 20 and 44 bytes.
    QTest::newRow("false header, frame split across reads")
        << QList<QByteArray>{hex("abcd0102"), params.left(20), params.mid(20)} << QStringList{"Parameters"};
}

// After any row the link must be up and, because every row ends with a parameters reply, the
// pending command must be the telemetry poll.
void tst_LinkSession::receivedBytes_framesFoundAnywhere()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, kinds);
    LinkSession session;
    session.startConnection();
    QStringList got;
    for (const QByteArray &bytes : reads)
        for (const LinkSession::Reply &r : session.receive(bytes, 0))
            got.append(QString::fromLatin1(kindName(r.kind)));
    QCOMPARE(got, kinds);
    // However the bytes came, the link came up with the first frame, and
    // parameters, once they are in, end the request for them.
    QVERIFY(session.isConnected());
    QCOMPARE(session.pendingCommand(), quint8(Frame::CmdPollTelemetry));
}

void tst_LinkSession::receivedBytes_frameStraddlingAReconnectIsTaken()
{
    // Bytes left over from the previous connection are completed by the first
    // ones of the next, and that frame is judged by its CRC like any other.
    const QByteArray params = reply(Frame::CmdReadParams);
    LinkSession session;
    session.startConnection();
    // 40 of the 64 bytes are no frame yet, so nothing is reported.
    QVERIFY(session.receive(params.left(40), 0).empty());
    // Ending and starting the connection leaves the 40 buffered bytes in place, so the next 24
    // complete the frame.
    session.endConnection();
    session.startConnection();
    const std::vector<LinkSession::Reply> replies = session.receive(params.mid(40), 0);
    QCOMPARE(replies.size(), size_t(1));
    QCOMPARE(replies.front().kind, LinkSession::Reply::Parameters);
    QVERIFY(replies.front().linkUp);
}

// The bootloader's Connect as its loader sends it, with a head word of zeros:
// sync, length twice, command 1, "@QOR$", head word, CRC-16 high byte first.
void tst_LinkSession::bootloaderProbe_goldenConnectFrame()
{
    // The Connect frame is 16 bytes, so FrameSize must be 16 for the sizes to match.
    const std::array<quint8, BootloaderProbe::FrameSize> frame = BootloaderProbe::connectFrame();
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(frame.data()), int(frame.size())),
             hex("eb900a0a" "01" "40514f5224" "00000000" "9148"));
}

// The frames of one connection: which poll carries the probe (1-based, 0 for
// none), and whether the silence is still told at the time-out.
void tst_LinkSession::bootloaderProbe_sentOnlyWhileNothingAnswered_data()
{
    // Each row sets a limit, a script run after connecting, the bytes received once the probe is
    // out, the expected 1-based probe frame and whether silence is reported.
    QTest::addColumn<int>("limit");
    QTest::addColumn<Script>("beforePolling");
    QTest::addColumn<QByteArray>("afterProbe");  ///< received once the probe is out
    QTest::addColumn<int>("probedAt");
    QTest::addColumn<bool>("silenceTold");

    // A bootloader reply: two sync bytes, length 5 twice, five bytes, then two CRC bytes.
    const QByteArray connectOk = hex("eb900505010b000000b44e");
    QTest::newRow("product limit: never answered, probed at frame 66, about 2 s")
        << 100 << Script{} << QByteArray() << 66 << true;
    QTest::newRow("limit 10: probed at frame 6") << 10 << Script{} << QByteArray() << 6 << true;
    // Even with limit 0 the probe is not sent with the first frame; it comes on the second.
    QTest::newRow("limit 0: never on the first frame") << 0 << Script{} << QByteArray() << 2 << true;
    // Receiving a bootloader reply after the probe means the silence is never reported as
    // unanswered.
    QTest::newRow("the bootloader answers: no silence told") << 10 << Script{} << connectOk << 6 << false;
    // An application reply on this connection rules out the probe for the rest of it.
    QTest::newRow("the application answered, then fell silent: never probed")
        << 10 << Script{receiving(reply(Frame::CmdReadParams))} << QByteArray() << 0 << true;
    // A reply on the previous connection does not count: a new connection probes again at frame 6.
    QTest::newRow("the application answered on an earlier connection only: probed")
        << 10 << Script{receiving(reply(Frame::CmdReadParams)), closing(), connecting()} << QByteArray() << 6 << true;
}

// Polls limit + 50 frames, and the moment the probe goes out feeds the row's bytes back as if from
// the port.
void tst_LinkSession::bootloaderProbe_sentOnlyWhileNothingAnswered()
{
    QFETCH(int, limit);
    QFETCH(Script, beforePolling);
    QFETCH(QByteArray, afterProbe);
    QFETCH(int, probedAt);
    QFETCH(bool, silenceTold);
    LinkSession session;
    session.setTimeoutPolls(limit);
    session.startConnection();
    run(session, beforePolling);

    QList<int> probes;
    bool told = false;
    for (int frame = 1; frame <= limit + 50; ++frame) {
        const LinkSession::Poll poll = session.nextPoll(DeviceState());
        // Records whether any poll reported the silence, however often.
        told = told || poll.unanswered;
        if (poll.probeBootloader) {
            probes.append(frame);
            if (!afterProbe.isEmpty()) {
                const std::vector<LinkSession::Reply> replies = session.receive(afterProbe, 0);
                QCOMPARE(replies.size(), size_t(1));
                QCOMPARE(replies.front().kind, LinkSession::Reply::BootloaderWaiting);
                QVERIFY(session.bootloaderWaiting());
                // It is no reply of the application's: the link stays down.
                QVERIFY(!session.isConnected());
            }
        }
    }
    // At most one probe per connection, on the expected frame, or none.
    QCOMPARE(probes, probedAt ? QList<int>{probedAt} : QList<int>{});
    QCOMPARE(told, silenceTold);

    // A new connection asks again, once.
    session.endConnection();
    session.startConnection();
    int again = 0;
    for (int frame = 1; frame <= limit + 50; ++frame)
        again += session.nextPoll(DeviceState()).probeBootloader ? 1 : 0;
    QCOMPARE(again, 1);
}

// Each row says whether the probe goes out first, the reads that arrive and whether the bootloader
// must then be reported waiting.
void tst_LinkSession::bootloaderProbe_replyFoundAnywhereAfterTheProbe_data()
{
    QTest::addColumn<bool>("probeFirst");
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<bool>("waiting");

    const QByteArray connectOk = hex("eb900505010b000000b44e");
    const QByteArray stateError = hex("eb9005051c000000008f71");  // any status tells the bootloader is there
    QByteArray damaged = connectOk;
    // Byte 9 is the first CRC byte, so the flipped bit makes the reply fail its check.
    damaged[9] = char(damaged[9] ^ 0x01);
    QTest::newRow("the Connect's reply") << true << QList<QByteArray>{connectOk} << true;
    QTest::newRow("an error status counts too") << true << QList<QByteArray>{stateError} << true;
    QTest::newRow("one byte at a time") << true << [&] {
        QList<QByteArray> reads;
        for (char c : connectOk)
            reads.append(QByteArray(1, c));
        return reads;
    }() << true;
    // A lone trailing EB, then a sync with lengths but no body before the real reply: the search
    // must skip the false starts.
    QTest::newRow("noise and a false sync before") << true
                                                   << QList<QByteArray>{hex("00eb90eb"), hex("eb900505") + connectOk}
                                                   << true;
    // A candidate from the first sync would run into the real reply's sync, so the real one is
    // found only if the search resumes after the false start fails.
    QTest::newRow("a false start hides the real one") << true << QList<QByteArray>{hex("eb900505eb90") + connectOk}
                                                      << true;
    QTest::newRow("damaged reply") << true << QList<QByteArray>{damaged} << false;
    // The two length bytes differ, 5 and 6, so the bytes are not taken as a bootloader reply.
    QTest::newRow("lengths differ") << true << QList<QByteArray>{hex("eb900506010b000000b44e")} << false;
    // Without a probe sent, bootloader replies are not looked for.
    QTest::newRow("before the probe went out") << false << QList<QByteArray>{connectOk} << false;
    // Once the application answered, the bootloader reply that follows is ignored.
    QTest::newRow("after the application answered")
        << true << QList<QByteArray>{reply(Frame::CmdReadParams), connectOk} << false;
}

// With limit 10 the probe goes out within a few polls; the wait loop relies on nothing having
// answered since connecting.
void tst_LinkSession::bootloaderProbe_replyFoundAnywhereAfterTheProbe()
{
    QFETCH(bool, probeFirst);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(bool, waiting);
    LinkSession session;
    session.setTimeoutPolls(10);
    session.startConnection();
    // Polls until the poll that carries the probe, so the reads arrive right after it.
    while (probeFirst && !session.nextPoll(DeviceState()).probeBootloader) {
    }
    // Counts BootloaderWaiting replies over all reads, since a reply split byte by byte completes
    // only in its last read.
    int told = 0;
    for (const QByteArray &bytes : reads)
        for (const LinkSession::Reply &r : session.receive(bytes, 0))
            told += r.kind == LinkSession::Reply::BootloaderWaiting ? 1 : 0;
    QCOMPARE(told, waiting ? 1 : 0);
    QCOMPARE(session.bootloaderWaiting(), waiting);
    // Told once: the same reply again says nothing new.
    if (waiting)
        QVERIFY(session.receive(reads.last(), 0).empty());
}

// Runs the tests without a GUI application object, since the session needs neither a port nor an
// event loop.
QTEST_GUILESS_MAIN(tst_LinkSession)
#include "tst_linksession.moc"
