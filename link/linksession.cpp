#include "linksession.h"

#include <algorithm>

void LinkSession::startConnection()
{
    awaiting = true;
    command = Frame::CmdReadParams;
    connected = false;
    // A new connection starts without a save that nobody asked of it.
    flash = 0;
    unansweredPolls = 0;
    silenceTold = false;
    answeredSinceStart = false;
    probeSent = false;
    pollsUnprobed = 0;
    probe.reset();
}

void LinkSession::endConnection()
{
    connected = false;
    probeSent = false;
    probe.reset();
    awaiting = true;
    command = Frame::CmdIdle;
    // A flash request was meant for the module on this port; unanswered, it
    // ends with the connection and must never reach the next module.
    flash = 0;
}

void LinkSession::sendCommand(quint8 code)
{
    awaiting = true;
    command = code;
}

void LinkSession::setFlashRequest(quint8 value)
{
    flash = value;
}

void LinkSession::setTimeoutPolls(int polls)
{
    timeoutPolls = quint16(qBound(0, polls, 0xFFFF - 1));
}

LinkSession::Poll LinkSession::nextPoll(const DeviceState &state)
{
    Poll poll;
    Frame::buildFrame(poll.frame.data(), command, flash, state);
    poll.uploading = command == Frame::CmdWriteParams;
    // This frame goes out as built; the time-out then re-requests the
    // parameters, and keeps doing so while the module is silent.
    if (silentPolls > timeoutPolls) {
        poll.timedOut = connected;
        connected = false;
        awaiting = true;
        command = Frame::CmdReadParams;
    } else {
        ++silentPolls;
    }
    // Counted apart from silentPolls, which a new connection keeps: a port
    // that never answers is told about the time-out after it was opened.
    if (unansweredPolls > timeoutPolls) {
        // A module that answered as its bootloader is not silent: the link tells that instead.
        poll.unanswered = !silenceTold && !probe.answered();
        silenceTold = true;
    } else {
        ++unansweredPolls;
    }
    // Two thirds of the time-out: the bootloader's answer, if any, is in
    // before the silence is told.
    if (!answeredSinceStart && !probeSent && ++pollsUnprobed >= qMax(2, timeoutPolls * 2 / 3)) {
        probeSent = true;
        poll.probeBootloader = true;
        poll.uploading = false;
    }
    return poll;
}

const std::vector<LinkSession::Reply> &LinkSession::receive(const quint8 *data, qsizetype length, quint8 charIndex)
{
    replies.clear();
    parser.feedBytes(data, length, [&](const quint8 *frame) { replies.push_back(meaningOf(frame, charIndex)); });
    // Only while the application has never answered: its own frames could
    // carry anything, a loader reply included.
    if (probeSent && !answeredSinceStart && !probe.answered() && probe.feed(data, length)) {
        Reply reply;
        reply.kind = Reply::BootloaderWaiting;
        replies.push_back(reply);
    }
    return replies;
}

const std::vector<LinkSession::Reply> &LinkSession::receive(const QByteArray &bytes, quint8 charIndex)
{
    return receive(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size(), charIndex);
}

LinkSession::Reply LinkSession::meaningOf(const quint8 *frame, quint8 charIndex)
{
    Reply reply;
    answeredSinceStart = true;
    reply.linkUp = !connected;
    if (reply.linkUp)
        telemetryKnown = false;
    connected = true;
    silentPolls = 0;
    unansweredPolls = 0;
    silenceTold = false;
    reply.deviceType = frame[2];
    reply.firmwareVersion = frame[3];

    const quint8 flashAnswer = frame[4];
    if (flashAnswer == Frame::FlashSaved || flashAnswer == Frame::FlashFailed) {
        // Only a request of this connection is answered: a late answer to one
        // that ended with an earlier connection, or a second answer to frames
        // already on their way, reports nothing.
        if (flash != 0)
            reply.flashAnswer = flashAnswer == Frame::FlashSaved ? LinkStatus::FlashSaved : LinkStatus::FlashFailed;
        flash = 0;
    }

    switch (frame[5]) {
    case Frame::CmdWriteParams:
        reply.kind = Reply::ParametersWritten;
        awaiting = false;
        command = Frame::CmdPollTelemetry;
        break;
    case Frame::CmdReadParams:
        // A module answers in order, so while a write (or a character) waits
        // for its own answer this one answers a read request sent before it:
        // two went out before the first answer was taken. Its record is the
        // one the write replaces; taking it would put the old values back
        // over the edit and end the write before the edit is sent.
        if (command == Frame::CmdWriteParams || command == Frame::CmdWriteChar) {
            reply.kind = Reply::LateParameters;
            break;
        }
        reply.kind = Reply::Parameters;
        reply.parameters = OsdParameters::decodeFrom(frame);
        awaiting = false;
        command = Frame::CmdPollTelemetry;
        break;
    case Frame::CmdPollTelemetry:
        reply.kind = Reply::Telemetry;
        // Nearly every reply of an idle link is this one, unchanged: only a
        // change is worth telling.
        reply.telemetryChanged = !telemetryKnown || !std::equal(frame + 6, frame + 62, lastTelemetry.cbegin());
        std::copy(frame + 6, frame + 62, lastTelemetry.begin());
        telemetryKnown = true;
        if (!awaiting)
            command = Frame::CmdPollTelemetry;
        break;
    case Frame::CmdWriteChar:
        // An answer for another character (a late one for the previous) is ignored.
        if (frame[6] == charIndex) {
            reply.kind = frame[7] == 0 ? Reply::CharacterRejected : Reply::CharacterAccepted;
            reply.charIndex = charIndex;
            command = Frame::CmdIdle;
        }
        break;
    default:
        break;
    }
    return reply;
}
