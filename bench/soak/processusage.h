#ifndef PROCESSUSAGE_H
#define PROCESSUSAGE_H

#include <QtGlobal>

// What this process holds right now, from /proc/self.
struct ProcessUsage
{
    qint64 residentKiB = 0;
    int openFiles = 0;
    int threads = 0;

    static ProcessUsage now();
};

#endif
