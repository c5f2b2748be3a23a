// Formatting of design-data problems.
#include "engine/data/errors.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace engine {

// Formats design-data problems as text and builds the JSON Pointer paths that locate them.
// Problems gather in m_errors through add, and text renders them in that order, one line() per
// row. describeJson words an offending value for a message, while both pointerJoin overloads copy
// the base and leave separator and escaping to pointerAppend.
std::string DataError::line() const {
    if (pointer.empty()) return fmt::format("{}: {}", file, message);
    return fmt::format("{}:{}: {}", file, pointer, message);
}

// Only a match on all three parts counts as a duplicate, so the same message at another pointer is
// kept.
void DataErrors::add(std::string file, std::string pointer, std::string message) {
    // A template included several times reports its own problems once.
    for (const DataError& e : m_errors)
        if (e.file == file && e.pointer == pointer && e.message == message) return;
    m_errors.push_back({std::move(file), std::move(pointer), std::move(message)});
}

std::string DataErrors::text() const {
    std::string out;
    for (const DataError& e : m_errors) {
        out += e.line();
        out += '\n';
    }
    return out;
}

std::string describeJson(const nlohmann::ordered_json& value) {
    using nlohmann::ordered_json;
    switch (value.type()) {
        case ordered_json::value_t::null:
            return "null";
        case ordered_json::value_t::boolean:
            return fmt::format("a bool {}", value.get<bool>());
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned:
            return fmt::format("an int {}", value.dump());
        case ordered_json::value_t::number_float:
            return fmt::format("a number {}", value.dump());
        case ordered_json::value_t::string: {
            std::string s = value.get<std::string>();
            // Sizes are in bytes: 41 becomes 37 plus three dots, 40 in total, while exactly 40
            // stays whole.
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return fmt::format("a string \"{}\"", s);
        }
        case ordered_json::value_t::array:
            return fmt::format("an array of {}", value.size());
        case ordered_json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

// Appends one escaped reference token in place: "a/b~c" adds "/a~1b~0c", and an empty token still
// adds its slash.
void pointerAppend(std::string& pointer, std::string_view token) {
    pointer += '/';
    if (std::none_of(token.begin(), token.end(), [](char c) { return c == '~' || c == '/'; })) {
        pointer.append(token);
        return;
    }
    // A single pass over the source never escapes the '~' it has just written for a '/'.
    for (char c : token) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

void pointerAppend(std::string& pointer, std::size_t index) {
    // A 64-bit index needs at most 20 digits, so to_chars has room; it writes no terminator, hence
    // the append up to end.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    pointer += '/';
    pointer.append(digits, end);
}

std::string pointerJoin(std::string_view base, std::string_view token) {
    std::string out;
    out.reserve(base.size() + 1 + token.size());
    out.append(base);
    pointerAppend(out, token);
    return out;
}

std::string pointerJoin(std::string_view base, std::size_t index) {
    std::string out;
    // 21 is the slash plus those 20 digits.
    out.reserve(base.size() + 21);
    out.append(base);
    pointerAppend(out, index);
    return out;
}

}  // namespace engine
