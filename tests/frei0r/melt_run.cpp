/*
 * Puts the melt program ahead of the caller's arguments and hands the command, one environment
 * setting and the log path to RunProgram.
 */
#include "tests/frei0r/melt_run.h"

#include "tests/support/run_program.h"

namespace frei0r_testing {

int RunMelt(const std::vector<std::string>& arguments, const std::string& logPath) {
    std::vector<std::string> argv{QUADROLL_MELT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing_support::RunProgram(
        argv, {std::string("FREI0R_PATH=") + QUADROLL_FREI0R_DIR + ":" + QUADROLL_SYSTEM_FREI0R_DIR}, logPath);
}

}  // namespace frei0r_testing
