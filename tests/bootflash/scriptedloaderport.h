#ifndef SCRIPTEDLOADERPORT_H
#define SCRIPTEDLOADERPORT_H

#include "loaderport.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

// A bootloader line with no device and no waiting: every frame written is
// answered by the next rule for its command, or accepted at once when none is
// left. Time is the line's own: writing a frame takes its wire time at 115200
// baud, a read that comes up short takes its whole time-out, and a Slow answer
// arrives that long after its frame; clock() reads it, so a run's budgets can
// be tested in an instant. What crossed the line is kept in a Wire that
// outlives the port, as a run through BootflashLib deletes its port when it ends.
class ScriptedLoaderPort final : public LoaderPort
{
public:
    enum class Answer {
        Accept,          // the command's success status (Connect: version 11; LoadData: the offset past the block)
        Status,          // the rule's status and value
        Silence,         // nothing comes back
        DamagedReply,    // a reply with a wrong CRC
        StrayByte,       // a byte of noise ahead of the reply, so the 11 bytes read hold only 10 of it
        Truncated,       // only 10 bytes of the reply arrive
        SameOffset,      // LoadData: status 4 with the block's own offset; the block is not taken
        Late,            // the reply arrives during the read after the next, ahead of newer replies
        Slow,            // the reply arrives the rule's value in ms after the frame, the line silent meanwhile
        AfterEarlier,    // the rule's status and value (a late answer to an earlier frame), then the reply
        LineGone,        // the port fails while the frame is written
        LineGoneWaiting, // the port fails while the reply is awaited
        StopWaiting,     // the run is asked to stop while the reply is awaited; nothing comes back
    };
    static constexpr int Always = -1;

    struct Rule
    {
        quint8 command;
        Answer answer;
        int times = 1; ///< frames of the command it answers, or Always
        quint8 status = 0;
        quint32 value = 0;
    };

    struct Read
    {
        quint8 command; ///< of the frame written last
        qint64 timeoutMs;
    };

    struct Wire
    {
        QList<QByteArray> frames; ///< every frame written, whole, in order
        QList<Read> reads;
        bool open = false;
        int resets = 0;
        bool ranAway = false; ///< the run was stopped for sending (or waiting) without end
        qint64 nowUs = 0;     ///< the line's clock
    };

    // A run that sends this many frames is stopped, so a fault shows as a failure, not a hang.
    static constexpr int MaxFrames = 100000;
    static inline const QString GoneReason = QStringLiteral("Input/output error");

    // requestStop is how StopWaiting and a runaway run ask the run to stop.
    explicit ScriptedLoaderPort(std::function<void()> requestStop, QList<Rule> rules = {});

    void refuseOpen(const QString &reason) { openRefusal = reason; }
    // Bytes that arrive without a frame to answer.
    void deliver(const QByteArray &bytes) { input += bytes; }
    std::shared_ptr<Wire> wire() const { return line; }
    // The line's clock in ms, for the run's budgets; valid while the wire lives.
    std::function<qint64()> clock() const;

    // Views of what crossed the line.
    static QList<QByteArray> payloadsOf(const Wire &wire, quint8 command);
    static QByteArray image(const Wire &wire); ///< the LoadData blocks at their offsets

    bool open() override;
    bool isOpen() const override { return line->open; }
    void close() override { line->open = false; }
    void pulseReset() override { ++line->resets; }
    void discardInput() override { input.clear(); }
    void write(const quint8 *data, int length, const std::atomic<bool> &cancel) override;
    int read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &cancel) override;
    bool hasFailed() const override { return failed; }
    QString errorString() const override { return failed ? GoneReason : openRefusal; }

private:
    struct Pending
    {
        int dueAtRead;    ///< -1 for one due by time
        qint64 dueUs;     ///< on the line's clock, for one due by time
        QByteArray bytes;
    };

    void deliverDueBy(qint64 us);

    Rule nextRule(quint8 command);
    void answer(const QByteArray &payload);

    std::function<void()> requestStop;
    QList<Rule> rules;
    std::shared_ptr<Wire> line = std::make_shared<Wire>();
    QString openRefusal;
    bool failed = false;
    bool failOnRead = false;
    bool stopOnRead = false;
    QByteArray input;
    QList<Pending> pending;
    int readCount = 0;
    quint8 lastCommand = 0;
};

#endif
