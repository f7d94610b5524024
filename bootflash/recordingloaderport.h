#ifndef RECORDINGLOADERPORT_H
#define RECORDINGLOADERPORT_H

#include "loaderport.h"

#include <QString>
#include <memory>

class TrafficRecord;

// The run's line with a witness: everything goes to the port it wraps, and
// what crossed the line goes into a traffic record as well: each frame
// written, the bytes of each read, the line's opening, reset, failure and
// closing. Nothing is kept on disk. Called from the run's thread only, like
// any LoaderPort; the record may be read from any thread meanwhile.
class RecordingLoaderPort final : public LoaderPort
{
public:
    // portName ("COM7") is what the record calls the line.
    RecordingLoaderPort(std::unique_ptr<LoaderPort> port, TrafficRecord &record, const QString &portName);
    ~RecordingLoaderPort() override;

    bool open() override;
    bool isOpen() const override;
    void close() override;
    void pulseReset() override;
    void discardInput() override;
    void write(const quint8 *data, int length, const std::atomic<bool> &cancel) override;
    int read(quint8 *data, int count, qint64 timeoutMs, const std::atomic<bool> &cancel) override;
    bool hasFailed() const override;
    QString errorString() const override;

private:
    // Records the line's failure once, when it is first seen.
    void noteFailure();

    const std::unique_ptr<LoaderPort> port;
    TrafficRecord &record;
    const QString name;
    bool failureRecorded = false;
};

#endif
