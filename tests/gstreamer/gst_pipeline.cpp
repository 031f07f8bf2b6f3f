/*
 * Drives GStreamer pipelines synchronously in the calling process and collects the outcome as
 * plain strings. Start must come first, since it initialises the library and swaps the default log
 * output for RecordWarnings. While a pipeline runs, that callback appends to one process-wide
 * list, which TakeWarnings later filters and empties. Bus errors travel separately, in the
 * PipelineRun that RunPipeline returns.
 */
#include "tests/gstreamer/gst_pipeline.h"

#include <gst/gst.h>

#include <cstdlib>
#include <mutex>

namespace gst_testing {

namespace {

// Guards the list below, because GStreamer calls the log function on whichever thread logs,
// streaming threads included.
std::mutex warnings_mutex;
struct Warning {
    std::string category, object, text;
};
std::vector<Warning> warnings;

void RecordWarnings(GstDebugCategory* category, GstDebugLevel level, const gchar*, const gchar*, gint,
                    GObject* object, GstDebugMessage* message, gpointer) {
    if (level > GST_LEVEL_WARNING) return;
    Warning w{gst_debug_category_get_name(category), "", gst_debug_message_get(message)};
    if (object != nullptr && GST_IS_OBJECT(object)) {
        gchar* name = gst_object_get_name(GST_OBJECT(object));
        w.object = name != nullptr ? name : "";
        g_free(name);
    }
    std::lock_guard<std::mutex> lock(warnings_mutex);
    warnings.push_back(std::move(w));
}

}  // namespace

void Start(const std::string& plugin_dir, const std::string& frei0r_dir, const std::string& registry) {
    // gst_init reads these variables, so they must be set before it.
    setenv("GST_PLUGIN_PATH", plugin_dir.c_str(), 1);
    setenv("FREI0R_PATH", frei0r_dir.c_str(), 1);
    setenv("GST_REGISTRY", registry.c_str(), 1);
    // Plug-ins are scanned in this process, not in a helper process.
    setenv("GST_REGISTRY_FORK", "no", 1);
    gst_init(nullptr, nullptr);
    gst_debug_remove_log_function(gst_debug_log_default);
    gst_debug_add_log_function(RecordWarnings, nullptr, nullptr);
    gst_debug_set_default_threshold(GST_LEVEL_WARNING);
}

PipelineRun RunPipeline(const std::string& description, int runs, const std::function<void(int run)>& after_run,
                        const std::function<void(GstElement* pipeline)>& setup) {
    PipelineRun result;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // The parser can return a partial pipeline together with an error; that counts as a failure
    // too, and both are released.
    if (pipeline == nullptr || error != nullptr) {
        result.errors.push_back(error != nullptr ? error->message : "parse failed");
        if (error != nullptr) g_error_free(error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return result;
    }
    result.parsed = true;
    if (setup) setup(pipeline);
    GstBus* bus = gst_element_get_bus(pipeline);
    for (int run = 0; run < runs; ++run) {
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        // Messages of other types are discarded during this wait.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* e = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &e, &debug);
            result.errors.push_back(std::string(e->message) + " (" + (debug != nullptr ? debug : "") + ")");
            g_error_free(e);
            g_free(debug);
        }
        gst_message_unref(message);
        // Read before the state drops to NULL, which deactivates the pads and clears their caps. A
        // run without caps leaves the earlier run's text in place.
        if (GstElement* mix = gst_bin_get_by_name(GST_BIN(pipeline), "mix")) {
            if (GstPad* src = gst_element_get_static_pad(mix, "src")) {
                if (GstCaps* caps = gst_pad_get_current_caps(src)) {
                    gchar* text = gst_caps_to_string(caps);
                    result.output_caps = text;
                    g_free(text);
                    gst_caps_unref(caps);
                }
                gst_object_unref(src);
            }
            gst_object_unref(mix);
        }
        gst_element_set_state(pipeline, GST_STATE_NULL);
        // Messages of this run are not the next run's.
        gst_bus_set_flushing(bus, TRUE);
        // A flushing bus refuses new messages, so it has to be reopened before the next run.
        gst_bus_set_flushing(bus, FALSE);
        if (after_run) after_run(run);
    }
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return result;
}

std::vector<std::string> TakeWarnings(const std::vector<std::string>& names) {
    std::lock_guard<std::mutex> lock(warnings_mutex);
    std::vector<std::string> matching;
    for (const Warning& w : warnings)
        for (const std::string& name : names)
            if (w.category == name || w.object == name) {
                matching.push_back(w.category + " " + w.object + ": " + w.text);
                // One match is enough: with names "quadrollmix" and "mix", a line of that category
                // from that object is listed once.
                break;
            }
    warnings.clear();
    return matching;
}

}  // namespace gst_testing
