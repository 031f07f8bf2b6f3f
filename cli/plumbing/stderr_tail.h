// stderr_tail.h - the last bytes a child writes to its stderr, kept in
// memory by a thread of ours so a chatty child never stalls on a full pipe.
//
// StderrTail reads its descriptor (and then closes it) until end of file,
// keeping at most `limit` bytes: the newest, since a program says why it
// failed last. The reading thread is detached and shares its state, so an
// exit straight from the interrupt handler leaves no thread unjoined; it
// starts with the ending signals held, which the main thread handles.
// Finish stops it after the child has ended: what is still in the pipe is
// read for a short while more (a helper the child left behind may hold the
// pipe open and write for ever), then the thread ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quadroll_cli {

class StderrTail {
public:
    StderrTail(int fd, size_t limit);
    ~StderrTail();  // Finish
    StderrTail(const StderrTail&) = delete;
    StderrTail& operator=(const StderrTail&) = delete;

    void Finish();
    std::string Text() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    bool finished_ = false;
};

// The last non-empty line of `text`, without its line end and the blanks
// around it; empty when there is none. Lines end at '\n' or '\r'.
std::string LastLine(const std::string& text);

}  // namespace quadroll_cli
