#ifndef RUNREPORTS_H
#define RUNREPORTS_H

#include "upgradeevent.h"
#include "loaderprotocol.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <iterator>

// What both loader tests read from a run's reports, what a clean run reports,
// and how the bootloader's error statuses end a run.
namespace RunReports {

using Codes = QList<int>;

inline QString commandName(quint8 command)
{
    static const char *const names[] = {"", "Connect", "Check", "EraseFlash", "LoadData", "AppHead", "GoToApp"};
    return QString::fromLatin1(command < std::size(names) ? names[command] : "unknown command");
}

// A status the bootloader answers a command with that ends the run, and the
// report the run ends with.
struct ErrorStatusRow
{
    quint8 command;
    quint8 status;
    int report;

    QString name() const
    {
        return QStringLiteral("%1 answers %2: report %3").arg(commandName(command)).arg(status).arg(report);
    }
};

// Every error status of every command, with its report: both loader tests
// take their rows from here, each in its own form.
inline QList<ErrorStatusRow> errorStatusRows()
{
    namespace P = LoaderProtocol;
    return {
        {P::Connect, 9, 2}, {P::Connect, 28, 2},
        {P::Check, 18, 31}, {P::Check, 20, 20}, {P::Check, 25, 23}, {P::Check, 28, 32},
        {P::Check, 4, 2}, {P::Check, 3, 2},
        {P::EraseFlash, 17, 18}, {P::EraseFlash, 19, 19}, {P::EraseFlash, 20, 20}, {P::EraseFlash, 28, 32},
        {P::EraseFlash, 4, 2},
        {P::LoadData, 20, 20}, {P::LoadData, 21, 24}, {P::LoadData, 25, 23}, {P::LoadData, 28, 32},
        {P::LoadData, 5, 2},
        {P::AppHead, 24, 26}, {P::AppHead, 28, 32}, {P::AppHead, 6, 2},
        {P::GoToApp, 27, 28}, {P::GoToApp, 28, 32}, {P::GoToApp, 4, 2},
    };
}

inline int blocksOf(int bodySize)
{
    return (bodySize + LoaderProtocol::MaxBlock - 1) / LoaderProtocol::MaxBlock;
}

// The run's own reports of a clean upgrade over a body of this size; the
// library adds the port's report before them and Exit after them.
inline Codes successCodes(int bodySize)
{
    Codes codes{13, 15, 5, 6, 29};
    if (bodySize > 0)
        codes << 30;
    codes << 16 << 17 << 21;
    for (int block = 0; block < blocksOf(bodySize); ++block)
        codes << 11;
    codes << 11 << 22 << 25 << 27;
    return codes;
}

// The rows of a clean run's table: the body size and the progress
// percentages its reports carry, in order.
inline void addSuccessfulRunRows()
{
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<QList<int>>("percents");

    QTest::newRow("256 bytes") << 256 << QList<int>{51, 101, 100};
    QTest::newRow("empty body: no Check, no LoadData") << 0 << QList<int>{100};
    QTest::newRow("144 bytes: a full and a 16-byte block") << 144 << QList<int>{91, 102, 100};
    QList<int> percents4096;
    for (int block = 1; block <= 32; ++block)
        percents4096 << (4 + block * 128) * 100 / 4096;
    percents4096 << 100;
    QTest::newRow("4096 bytes") << 4096 << percents4096;
}

struct ReportList
{
    QList<UpgradeReport> reports;
    QStringList reasons; ///< one per report

    Codes codes() const
    {
        Codes list;
        for (const UpgradeReport &report : reports)
            list << report.code;
        return list;
    }
    QList<int> percents() const
    {
        QList<int> list;
        for (const UpgradeReport &report : reports) {
            if (report.code == UpgradeCode::Progress)
                list << report.percent;
        }
        return list;
    }
    UpgradeReport first(qint32 code) const
    {
        for (const UpgradeReport &report : reports) {
            if (report.code == code)
                return report;
        }
        return {};
    }
};

} // namespace RunReports

#endif
