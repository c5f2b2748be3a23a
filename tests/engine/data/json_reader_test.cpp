// The lean reader against the library's parser: every text the parser takes (within the nesting limit
// and with finite numbers) must come out the same document, with the same number kinds, and every
// text it refuses must be left to the checked path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/json_reader.h"
#include "engine/data/json_text.h"

namespace {

namespace fs = std::filesystem;

// The document and the kind of every number in it, which == and dump() alone do not tell apart.
std::string shapeOf(const engine::Json& j) {
    std::string out = std::to_string(int(j.type())) + ":";
    if (j.is_object())
        for (const auto& [key, value] : j.items()) out += key + "=" + shapeOf(value) + ",";
    else if (j.is_array())
        for (const auto& value : j) out += shapeOf(value) + ",";
    else
        out += j.dump();
    return out;
}

int depthOf(const engine::Json& j) {
    int deepest = 0;
    if (j.is_structured())
        for (const auto& value : j) deepest = std::max(deepest, depthOf(value));
    return j.is_structured() ? deepest + 1 : 0;
}

// What the library makes of `text` within the loader's nesting limit, or null when it refuses it.
std::optional<engine::Json> libraryParse(const std::string& text) {
    try {
        engine::Json doc = engine::Json::parse(text);
        if (depthOf(doc) > engine::MaxJsonDepth) return std::nullopt;
        return doc;
    } catch (const engine::Json::exception&) {
        return std::nullopt;
    }
}

void expectSameAsLibrary(const std::string& text) {
    SCOPED_TRACE(text.size() > 200 ? text.substr(0, 200) + "..." : text);
    const std::optional<engine::Json> want = libraryParse(text);
    const std::optional<engine::Json> got = engine::readWellFormedJson(text, engine::MaxJsonDepth);
    if (!want) {
        EXPECT_FALSE(got.has_value()) << "took text the parser refuses";
        return;
    }
    // Giving up on valid text is allowed (the checked path reads it), but not on anything ordinary.
    ASSERT_TRUE(got.has_value()) << "gave up on valid text";
    EXPECT_EQ(shapeOf(*got), shapeOf(*want));
    EXPECT_EQ(got->dump(), want->dump());
}

TEST(JsonReader, ReadsWhatTheLibraryReads) {
    const std::vector<std::string> texts = {
        "{}",
        "[]",
        "0",
        "-0",
        "1",
        "-1",
        "0.5",
        "-0.0",
        "1e5",
        "1E+5",
        "2.5e-3",
        "123456789012345678",
        "18446744073709551615",
        "-9223372036854775808",
        "9223372036854775807",
        "-9223372036854775807",
        "1e-400",
        "4.9e-324",
        "1.7976931348623157e308",
        "0.1",
        "3.14159265358979323846",
        " \t\r\n{ \"a\" : 1 , \"b\" : [ true , false , null ] } \n",
        "\"\"",
        "\"plain\"",
        R"("esc \" \\ \/ \b \f \n \r \t")",
        R"("\u0041\u00e9\u20ac\ud83d\ude00\u0000x")",
        "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
        R"({"a": 1, "a": 2})",
        R"({"a": {"x": 1}, "b": 2, "a": [3]})",
        R"({"z": 1, "y": 2, "x": 3})",
        R"([[[]], [{}], {"k": [1, 2.0, "3"]}])",
        "[1,2,3,4,5,6,7,8,9,10,11,12]",
        // Refused by the parser.
        "",
        " ",
        "{",
        "}",
        "[1,]",
        "{\"a\":1,}",
        "{a:1}",
        "{\"a\" 1}",
        "[1 2]",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "0x10",
        "Infinity",
        "NaN",
        "tru",
        "nul",
        "falsey",
        "\"open",
        "\"bad \\x escape\"",
        "\"\\u12\"",
        "\"\\ud83d\"",
        "\"\\ud83d\\u0041\"",
        "\"\\ude00\"",
        "\"tab\there\"",
        "\"nl\nhere\"",
        "\"\xc3\"",
        "\"\xc0\xaf\"",
        "\"\xe0\x80\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xff\"",
        "\"\x80\"",
        "[1] [2]",
        "{} x",
        "\xef\xbb\xbf{}",
        "1e999",
        "-1e999",
        "99999999999999999999",
        "-99999999999999999999",
        std::string("[1,\0]", 5),
        std::string(200, '[') + std::string(200, ']'),
        std::string(201, '[') + std::string(201, ']'),
    };
    for (const std::string& text : texts) expectSameAsLibrary(text);
}

TEST(JsonReader, ReadsDecimalsToTheSameDoubleAsTheLibrary) {
    // Short decimals take the reader's own exact path, long ones strtod: both must give the very bits.
    std::mt19937_64 random(7);
    const char* exponents[] = {"",    "e0",   "e5",   "e-7",   "E+22", "e-22",
                               "e23", "e-23", "e280", "e-300", "e-330"};
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 19);
        std::string text = random() % 2 ? "-" : "";
        std::string mantissa;
        for (int d = 0; d < digits; ++d) mantissa += char('0' + random() % 10);
        const std::size_t point = random() % (mantissa.size() + 1);
        const std::string whole = mantissa.substr(0, point), part = mantissa.substr(point);
        text += whole.empty() ? "0" : std::to_string(std::stoull(whole));
        if (!part.empty()) text += "." + part;
        text += exponents[random() % std::size(exponents)];
        const std::optional<engine::Json> got = engine::readWellFormedJson(text, engine::MaxJsonDepth);
        const engine::Json want = engine::Json::parse(text);
        ASSERT_TRUE(got.has_value()) << text;
        ASSERT_EQ(int(got->type()), int(want.type())) << text;
        if (want.is_number_float()) {
            const double a = got->get<double>(), b = want.get<double>();
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text << ": " << a << " against " << b;
        } else {
            ASSERT_EQ(got->dump(), want.dump()) << text;
        }
    }
}

TEST(JsonReader, ReadsEveryShippedAndFixtureFileAsTheLibraryDoes) {
    int files = 0;
    for (const fs::path& root : {fs::path(HOLDFAST_DATA_DIR), fs::path(HOLDFAST_FIXTURES_DIR)}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            expectSameAsLibrary(text.str());
            ++files;
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
