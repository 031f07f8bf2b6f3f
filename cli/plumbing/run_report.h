// run_report.h - what a command tells when it ends: its output's name on
// stdout, or with --json one JSON object on one line of stdout instead.
//
// The program has one RunReport. The command fills it in as it learns
// (output, frames; for clips, the frames encoded and the frames copied
// unencoded); main finishes it with the status and exit code:
//   {"command":"join","status":"done","exit_code":0,"output":"out.mp4",
//    "frames":250,"encoded_frames":34,"copied_frames":216,"seconds":1.82,
//    "reason":null}
// status: "done", "skipped" (-n and the output exists), "failed" (exit 1),
// "usage" (2), "environment" (3), "signal" (128 + N: ended by signal N,
// written by the signal handler with the command and output known then). A number not known or not meaningful
// (frames before the plan, copied frames of a picture) is null; reason is
// the error line's text for a failure, or why a run was skipped.
// Strings are JSON-escaped; bytes that are not UTF-8 become U+FFFD.
#pragma once

#include <cstdint>
#include <string>

namespace quadroll_cli {

struct RunReport {
    bool json = false;  // --json: the JSON line instead of the plain lines
    std::string command;
    std::string output;
    int64_t frames = -1, encoded_frames = -1, copied_frames = -1;  // -1: null
};

RunReport& Report();

// Sets the report's output and arms the line a signal writes.
void SetReportOutput(const std::string& path);
// Arms (again) the line a signal writes, from the report as it is now.
void ArmSignalReport();

// The output's name as the plain result line on stdout (not with --json).
void SayOutput(const std::string& path);

// The JSON line for the report, without its newline.
std::string ReportJson(const RunReport& report, const std::string& status, int exit_code, double seconds,
                       const std::string& reason);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace quadroll_cli
