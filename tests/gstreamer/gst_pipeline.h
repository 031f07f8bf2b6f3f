// gst_pipeline.h - runs a gst-launch style pipeline inside the test process
// and waits for it to end, as an application would.
//
// Start() once per process: it points GStreamer at the build's plug-in
// folders (GST_PLUGIN_PATH, FREI0R_PATH) and keeps its registry in the
// build tree, then records every debug message of level WARNING or worse.
// RunPipeline parses `description`, sets it PLAYING `runs` times, each time
// waiting on the bus for EOS or an ERROR (no timer: every pipeline of the
// tests is bounded by num-buffers or identity eos-after), then NULL, then
// calls after_run(run) (a filesink starts its file afresh on each run).
#pragma once

#include <gst/gst.h>

#include <functional>
#include <string>
#include <vector>

namespace gst_testing {

void Start(const std::string& plugin_dir, const std::string& frei0r_dir, const std::string& registry);

struct PipelineRun {
    bool parsed = false;
    std::vector<std::string> errors;  // one per run that ended in an ERROR; empty: every run reached EOS
    std::string output_caps;          // the caps on the src pad of the element named "mix", from the last run
};

// `setup`, when given, sees the parsed pipeline before its first run.
PipelineRun RunPipeline(const std::string& description, int runs,
                        const std::function<void(int run)>& after_run = {},
                        const std::function<void(GstElement* pipeline)>& setup = {});

// The WARNING-or-worse debug lines so far ("category object: text") whose
// category or object name is one of `names`; all lines are cleared.
std::vector<std::string> TakeWarnings(const std::vector<std::string>& names);

}  // namespace gst_testing
