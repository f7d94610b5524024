#ifndef FIRSTFRAMESTAMP_H
#define FIRSTFRAMESTAMP_H

class QWidget;

// For the start-up bench: when the environment variable QOR_FIRST_FRAME is
// set, the moment the window's first frame has been painted and handed to the
// window system is written to standard error as
//     first-frame <steady clock in ns> <resident memory in kB> <CPU time of the process in µs>
// and with QOR_FIRST_FRAME=quit the program then ends as if closed; with
// QOR_FIRST_FRAME=exit it ends at once, nothing more run (for counting the
// instructions of the start alone, under valgrind --tool=callgrind). Without
// the variable nothing is watched.
namespace FirstFrameStamp {

// Call right after the window's first show().
void watch(QWidget *window);

} // namespace FirstFrameStamp

#endif
