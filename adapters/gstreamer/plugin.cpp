// The plug-in libgstquadroll.so: it registers the element quadrollmix.
#include <gst/gst.h>

#include "adapters/gstreamer/quadroll_mix.h"
#include "quadroll_version.h"

namespace {

gboolean PluginInit(GstPlugin* plugin) {
    return gst_element_register(plugin, "quadrollmix", GST_RANK_NONE, QUADROLL_TYPE_MIX);
}

}  // namespace

// GST_PLUGIN_DEFINE names the package through PACKAGE, as autotools would.
#define PACKAGE "quadroll"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, quadroll,
                  "The four-piece roll transition between two video streams", PluginInit,
                  QUADROLL_VERSION_STRING, "MIT/X11", "quadroll", "Unknown package origin")
