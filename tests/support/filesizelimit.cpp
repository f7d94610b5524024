/*
 * Lowers the soft file size limit with SIGXFSZ ignored, so oversized writes fail instead of ending
 * the process; release() restores both exactly once.
 */
#include "filesizelimit.h"

FileSizeLimit::FileSizeLimit(long long bytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &previous) != 0)
        return;
    previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    held = true;
    struct rlimit small = previous;
    if (bytes != NoLimit)
        small.rlim_cur = rlim_t(bytes);
    set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    release();
}

void FileSizeLimit::release()
{
    if (!held)
        return;
    // Cleared first, so the destructor after an explicit release() restores nothing a second time.
    held = false;
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
}
