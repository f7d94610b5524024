#ifndef RUNREPORTS_H
#define RUNREPORTS_H

#include "upgradeevent.h"
#include "loaderprotocol.h"

#include <QList>
#include <QStringList>

// What both loader tests read from a run's reports, and what a clean run reports.
namespace RunReports {

using Codes = QList<int>;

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
