// run_program.h - starts a real program (melt, gst-launch-1.0, xvfb-run) the
// way a user would, and waits for it.
//
// argv[0] is the program's full path (or a name on PATH); it runs as a
// ChildProcess of the host program's own plumbing. The environment is this process's,
// with each "NAME=value" of setEnv replacing any NAME already there. stdin
// is /dev/null; stdout and stderr go to logPath. Returns the exit status, or
// -1 when the program could not be started or did not exit normally.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

int RunProgram(std::vector<std::string> argv, const std::vector<std::string>& setEnv, const std::string& logPath);

}  // namespace testing_support
