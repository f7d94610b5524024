// barepoller DEVICE: the least a host can do to keep the module polled. Every
// 30 ms it writes one 64-byte telemetry poll, waits for the reply and reads it;
// nothing else, no toolkit, one thread. Runs until it is killed. idlebench
// measures the program against it.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long PeriodNs = 30L * 1000 * 1000;
constexpr int FrameSize = 64;

// AB CD, no flash request, command 33, 56 zero bytes, CRC 41 EB.
void buildTelemetryPoll(unsigned char *frame)
{
    for (int i = 0; i < FrameSize; ++i)
        frame[i] = 0;
    frame[0] = 0xAB;
    frame[1] = 0xCD;
    frame[5] = 0x21;
    frame[62] = 0x41;
    frame[63] = 0xEB;
}

long nanosecondsUntil(const timespec &due)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (due.tv_sec - now.tv_sec) * 1000000000L + (due.tv_nsec - now.tv_nsec);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: barepoller DEVICE\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    termios line{};
    if (tcgetattr(fd, &line) == 0) {
        cfmakeraw(&line);
        cfsetspeed(&line, B115200);
        line.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        line.c_cflag |= CS8 | CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &line);
    }

    unsigned char telemetryPoll[FrameSize];
    buildTelemetryPoll(telemetryPoll);
    unsigned char reply[256];
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        if (write(fd, telemetryPoll, FrameSize) < 0 && errno != EAGAIN)
            return 1;
        next.tv_nsec += PeriodNs;
        if (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        // The reply, or whatever of it comes before the next poll is due.
        int got = 0;
        while (got < FrameSize) {
            const long left = nanosecondsUntil(next);
            if (left <= 0)
                break;
            pollfd watched{fd, POLLIN, 0};
            if (poll(&watched, 1, int((left + 999999) / 1000000)) <= 0)
                break;
            const ssize_t n = read(fd, reply, sizeof reply);
            if (n <= 0)
                break;
            got += int(n);
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}
