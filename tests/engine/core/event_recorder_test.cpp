// The event recorder: fields written by an EventWriter read back as the JSON a tree built by hand gives,
// and written events keep their place among the others.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/event_recorder.h"

using engine::EventRecorder;
using engine::EventWriter;
using nlohmann::json;

namespace {

// Each row describes the same fields twice, as calls on the writer and as a JSON tree, and gets a
// fresh recorder so that its event is the only one.
TEST(EventRecorder, WrittenFieldsReadBackAsTheirJson) {
    const std::string longText(300, 'x');
    struct Case {
        const char* name;
        std::function<void(EventWriter&)> write;
        json expected;
    };
    const Case cases[] = {
        {"booleans and null",
         [](EventWriter& w) { w.field("yes", true).field("no", false).field("none", nullptr); },
         {{"yes", true}, {"no", false}, {"none", nullptr}}},
        // Each width of a CBOR count, on both sides of its limit, and negative numbers.
        {"integers",
         [](EventWriter& w) {
             // CBOR keeps values up to 23 in the first byte; 24 to 255 take one more byte, 256 to
             // 65535 two, 65536 to 4294967295 four, and larger ones eight.
             w.field("a", 23)
                 .field("b", 24)
                 .field("c", 255)
                 .field("d", 256)
                 .field("e", 65535)
                 .field("f", 65536);
             w.field("g", std::int64_t(4294967295)).field("h", std::int64_t(4294967296));
             // CBOR stores a negative n as -1 - n: -1 becomes 0, -25 becomes 24, the first to need
             // an extra byte, and the minimum becomes 2^63 - 1, which still fits.
             w.field("i", -1).field("j", -25).field("k", std::numeric_limits<std::int64_t>::min());
             w.field("l", std::numeric_limits<std::int64_t>::max());
         },
         {{"a", 23},
          {"b", 24},
          {"c", 255},
          {"d", 256},
          {"e", 65535},
          {"f", 65536},
          {"g", 4294967295},
          {"h", 4294967296},
          {"i", -1},
          {"j", -25},
          {"k", std::numeric_limits<std::int64_t>::min()},
          {"l", std::numeric_limits<std::int64_t>::max()}}},
        {"numbers keep every bit",
         [](EventWriter& w) { w.field("float", 0.16f).field("double", 0.1).field("negative", -2.5e-300); },
         {{"float", double(0.16f)}, {"double", 0.1}, {"negative", -2.5e-300}}},
        {"strings of every length and any bytes",
         [&](EventWriter& w) {
             w.field("empty", "").field("quote", std::string("say \"hi\"\n")).field("long", longText);
             // The explicit length of 3 keeps the zero byte and the b after it; built from the
             // literal alone, the string would end after the a.
             w.field("nul", std::string("a\0b", 3)).field("utf8", "Kl\xc3\xa4ttern");
         },
         {{"empty", ""},
          {"quote", "say \"hi\"\n"},
          {"long", longText},
          {"nul", std::string("a\0b", 3)},
          {"utf8", "Kl\xc3\xa4ttern"}}},
        {"vectors, nested arrays and objects",
         [](EventWriter& w) {
             // An empty vector must read back as an empty array, not as null, so the expected tree
             // spells out json::array().
             w.field("timings", std::vector<std::int64_t>{0, 30, 1000}).field("empty", std::vector<int>{});
             // Each end() closes the innermost open level: the first closes the object, so the
             // null becomes the second element of the array, and the last closes the array.
             w.key("args").beginArray().beginObject().field("long", 50).end().value(nullptr).end();
             // numberedName joins prefix, name, '#' and number into one string value; the number
             // here is the largest that 32 unsigned bits hold.
             w.key("result")
                 .beginObject()
                 .key("object")
                 .numberedName("class ", "android.os.Build$VERSION", 4294967295u)
                 .end();
         },
         {{"timings", {0, 30, 1000}},
          {"empty", json::array()},
          {"args", {{{"long", 50}}, nullptr}},
          {"result", {{"object", "class android.os.Build$VERSION#4294967295"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecorder recorder;
        recorder.recordWith("test", c.write);
        ASSERT_EQ(recorder.events().size(), 1u);
        EXPECT_EQ(recorder.events()[0].fields, c.expected);
        // The text is compared as well because the JSON library's equality treats 1 and 1.0 as
        // equal, while their dumps differ.
        EXPECT_EQ(recorder.events()[0].fields.dump(), c.expected.dump());
    }
}

TEST(EventRecorder, WrittenAndBuiltEventsKeepTheirOrderAndFrames) {
    EventRecorder recorder;
    recorder.setFrame(1);
    recorder.record("built", engine::fieldsOf("n", 1));
    recorder.recordWith("written", [](EventWriter& w) { w.field("n", 2); });
    EXPECT_EQ(recorder.size(), 2u);
    // The argument of since is a position, not a frame: both events so far belong to frame 1, and
    // skipping the first leaves one. Events recorded after this read must still line up with the
    // earlier ones.
    ASSERT_EQ(recorder.since(1).size(), 1u);  // reading in the middle of a run
    recorder.setFrame(2);
    recorder.recordWith("written", [](EventWriter& w) { w.field("n", 3); });
    recorder.record("built", engine::fieldsOf("n", 4));
    // A writer that adds no field still yields an event, whose fields are an empty object.
    recorder.recordWith("written", [](EventWriter&) {});

    const auto& events = recorder.events();
    ASSERT_EQ(events.size(), 5u);
    const int frames[] = {1, 1, 2, 2, 2};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, frames[i]) << i;
        // The fifth event has no "n", and at() would throw on it.
        if (i < 4) {
            EXPECT_EQ(events[i].fields.at("n"), int(i) + 1) << i;
        }
    }
    EXPECT_EQ(events[4].fields, json::object());
    EXPECT_EQ(recorder.ofKind("written").size(), 3u);

    // Nothing written before a clear comes back after it.
    recorder.recordWith("written", [](EventWriter& w) { w.field("n", 6); });
    // The event with 6 has not been read back yet, so clear must drop written data still waiting
    // to be turned into JSON as well as finished events.
    recorder.clear();
    recorder.recordWith("written", [](EventWriter& w) { w.field("n", 7); });
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events()[0].fields.at("n"), 7);
}

TEST(EventRecorder, ALongRunKeepsEveryEventWhole) {
    // Enough bytes for several blocks of the buffer, with events that straddle a block's end and one
    // larger than any block.
    EventRecorder recorder;
    const std::string huge(200 * 1024, 'h');
    std::vector<std::string> texts;
    // Length and letter follow different cycles, 97 and 26, so a text that is cut, shifted or
    // swapped with its neighbour shows up; number 100, for example, is "www".
    for (int i = 0; i < 3000; ++i) texts.push_back(std::string(std::size_t(i % 97), char('a' + i % 26)));
    // The large text sits in the middle, so ordinary events are checked on both sides of it.
    texts[1500] = huge;
    for (const std::string& t : texts)
        recorder.recordWith("log", [&](EventWriter& w) { w.field("text", t); });

    const auto& events = recorder.events();
    ASSERT_EQ(events.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(events[i].fields.at("text"), texts[i]) << i;
}

}  // namespace
