#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <sys/resource.h>

#include <csignal>

// A disk that is full after `bytes` more of a file, as the process's file
// size limit makes it: writes past it fail with EFBIG (SIGXFSZ ignored meanwhile).
// The limit and the signal's handling are given back by release() or at the
// latest by the destructor. NoLimit leaves the limit as it is.
class FileSizeLimit
{
public:
    static constexpr long long NoLimit = -1;

    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return set; }
    // Call before the checks write anything of their own.
    void release();

private:
    struct rlimit previous = {};
    void (*previousSignal)(int) = SIG_DFL;
    bool set = false;
    bool held = false;
};

#endif
