// melt_run.h - starts MLT's melt with the built plug-in on its frei0r path.
//
// FREI0R_PATH replaces MLT's own search list, so the system folder is put
// back behind the plug-in's folder. melt's output goes to logPath. Returns
// melt's exit status, or -1 when it could not be started or was killed.
#pragma once

#include <string>
#include <vector>

namespace frei0r_testing {

int RunMelt(const std::vector<std::string>& arguments, const std::string& logPath);

}  // namespace frei0r_testing
