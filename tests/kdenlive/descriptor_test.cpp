// The Kdenlive descriptor against the built frei0r plug-in: it parses, its
// tag is the service name MLT gives quadroll0r.so, and its parameters are the
// plug-in's, in count, index, type and meaning (what each index controls
// and where it starts).
//
// The descriptor read is the source file, or the one named by
// QUADROLL_KDENLIVE_DESCRIPTOR (the package check points it at the file the
// package installs).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/frei0r/f0r_plugin.h"

namespace {

namespace fs = std::filesystem;
using frei0r_testing::Plugin;

std::string DescriptorPath() {
    const char* path = std::getenv("QUADROLL_KDENLIVE_DESCRIPTOR");
    return path != nullptr && *path != '\0' ? path : QUADROLL_KDENLIVE_DESCRIPTOR;
}

std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) return "(none)";
    std::string s(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return s;
}

bool Named(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::vector<xmlNode*> Children(xmlNode* node, const char* name) {
    std::vector<xmlNode*> found;
    for (xmlNode* c = node->children; c != nullptr; c = c->next)
        if (Named(c, name)) found.push_back(c);
    return found;
}

std::string Text(xmlNode* node) {
    xmlChar* text = xmlNodeGetContent(node);
    std::string s(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    xmlFree(text);
    return s;
}

// What each frei0r parameter means, and how the descriptor must offer it.
// position is a switch between two relative keyframe strings: off runs it
// from 0 at the composition's first frame to 1 at its last (-1), on runs it
// back. The two bools start off, as the plug-in does.
struct ExpectedParam {
    const char* f0rName;
    int f0rType;
    const char* kdenliveType;
    const char* defaultValue;
    const char* min;  // "(none)": no such attribute
    const char* max;
    double f0rDefault;  // the plug-in's value in a new instance
    const char* f0rDefaultText = nullptr;  // the same for a string parameter
};
const ExpectedParam kExpected[] = {
    {"position", F0R_PARAM_DOUBLE, "switch", "0=0;-1=1", "0=0;-1=1", "0=1;-1=0", 0.0},
    {"vertical", F0R_PARAM_BOOL, "bool", "0", "(none)", "(none)", 0.0},
    {"reverse", F0R_PARAM_BOOL, "bool", "0", "(none)", "(none)", 0.0},
    {"horizontal mirror", F0R_PARAM_BOOL, "bool", "0", "(none)", "(none)", 0.0},
    {"vertical mirror", F0R_PARAM_BOOL, "bool", "0", "(none)", "(none)", 0.0},
    {"easing", F0R_PARAM_STRING, "list", "linear", "(none)", "(none)", 0.0, "linear"},
    {"keep alpha", F0R_PARAM_BOOL, "bool", "0", "(none)", "(none)", 0.0},
};

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

TEST(KdenliveDescriptor, MatchesThePlugin) {
    const std::string path = DescriptorPath();
    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET));
    ASSERT_NE(doc, nullptr) << path << " does not parse";
    xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_TRUE(root != nullptr && Named(root, "transition")) << path;

    // MLT names a frei0r plug-in after its file, up to the first dot; Kdenlive
    // replaces the bare entry of that service when id equals the tag, and
    // its own descriptors are named after the tag.
    const std::string stem = fs::path(QUADROLL_FREI0R_PATH).filename().string();
    const std::string service = "frei0r." + stem.substr(0, stem.find('.'));
    EXPECT_EQ(Attribute(root, "tag"), service);
    EXPECT_EQ(Attribute(root, "id"), service);
    EXPECT_EQ(fs::path(path).filename().string(), "frei0r_" + stem.substr(0, stem.find('.')) + ".xml");

    f0r_plugin_info_t info{};
    Plugin().get_plugin_info(&info);
    for (const char* field : {"name", "description", "author"}) {
        const std::vector<xmlNode*> nodes = Children(root, field);
        ASSERT_EQ(nodes.size(), 1u) << field;
        EXPECT_FALSE(Text(nodes[0]).empty()) << field;
    }
    EXPECT_EQ(Text(Children(root, "name")[0]), info.name);

    const std::vector<xmlNode*> params = Children(root, "parameter");
    ASSERT_EQ(params.size(), static_cast<size_t>(info.num_params));
    ASSERT_EQ(params.size(), std::size(kExpected));
    f0r_instance_t instance = Plugin().construct(16, 8);
    ASSERT_NE(instance, nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        const ExpectedParam& want = kExpected[i];
        SCOPED_TRACE(::testing::Message() << "parameter " << i << " (" << want.f0rName << ")");
        f0r_param_info_t p{};
        Plugin().get_param_info(&p, static_cast<int>(i));
        EXPECT_STREQ(p.name, want.f0rName);
        EXPECT_EQ(p.type, want.f0rType);
        if (want.f0rType == F0R_PARAM_STRING) {
            f0r_param_string text = nullptr;
            Plugin().get_param_value(instance, &text, static_cast<int>(i));
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, want.f0rDefaultText);
            // A list offers exactly the words the plug-in takes.
            EXPECT_EQ(Attribute(params[i], "paramlist"), "linear;in;out;in-out");
        } else {
            double value = -1;
            Plugin().get_param_value(instance, &value, static_cast<int>(i));
            EXPECT_EQ(value, want.f0rDefault);
        }

        EXPECT_EQ(Attribute(params[i], "name"), std::to_string(i));
        EXPECT_EQ(Attribute(params[i], "type"), want.kdenliveType);
        EXPECT_EQ(Attribute(params[i], "default"), want.defaultValue);
        EXPECT_EQ(Attribute(params[i], "min"), want.min);
        EXPECT_EQ(Attribute(params[i], "max"), want.max);
        const std::vector<xmlNode*> label = Children(params[i], "name");
        ASSERT_EQ(label.size(), 1u);
        EXPECT_FALSE(Text(label[0]).empty());
    }
    Plugin().destruct(instance);
}

}  // namespace
