// What the tests take from GStreamer's log: its criticals, and its
// warnings that name an element of the service's own (the names it gives
// begin with "pellax-"), such as a pad that got its caps before its
// stream-start; the same warning of an element of GStreamer's own is not
// the service's fault and passes.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GstLog.h"

namespace {

TEST(GstLog, WarningsThatNameAnElementOfOursAreCaught) {
    gst_init(nullptr, nullptr);
    const struct {
        const char* name;
        bool caught;
    } cases[] = {{"pellax-identity-7", true}, {"identity7", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const support::GstCriticals log;
        GstElement* e = gst_element_factory_make("identity", c.name);
        ASSERT_NE(e, nullptr);
        gst_object_ref_sink(e);
        GstPad* src = gst_element_get_static_pad(e, "src");
        gst_pad_set_active(src, TRUE);
        GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
        gst_pad_push_event(src, gst_event_new_caps(caps));
        gst_caps_unref(caps);
        gst_pad_push_event(src, gst_event_new_stream_start("late"));  // after the caps: out of order
        gst_pad_set_active(src, FALSE);
        gst_object_unref(src);
        gst_object_unref(e);
        const std::vector<std::string> messages = log.Messages();
        if (!c.caught) {
            EXPECT_TRUE(messages.empty()) << messages.front();
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("Sticky event misordering"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.name), std::string::npos) << messages[0];
    }
}

}  // namespace
