// The checks made on the raw text before parsing, and the parse itself.
#include "engine/data/json_text.h"

#include "engine/data/json_reader.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace engine {

namespace {

// Line and column (1-based) of a byte offset.
std::string lineColumn(std::string_view text, std::size_t byte) {
    int line = 1, column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("{}:{}", line, column);
}

// The parser's explanation without its own prefix and position.
std::string parseReason(const std::string& what) {
    std::string reason = what;
    if (const auto at = reason.find("column "); at != std::string::npos) {
        if (const auto colon = reason.find(": ", at); colon != std::string::npos)
            reason = reason.substr(colon + 2);
    } else if (const auto bracket = reason.find("] "); bracket != std::string::npos) {
        reason = reason.substr(bracket + 2);
    }
    return reason;
}

bool numberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Walks the text outside strings: brackets for the depth, number tokens for their size. Malformed text
// is left for the parser to describe.
bool scan(std::string_view text, const std::string& display, DataErrors& errors) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxJsonDepth) {
                errors.add(
                    display, lineColumn(text, i),
                    fmt::format("expected arrays and objects nested at most {} deep, found deeper nesting",
                                MaxJsonDepth));
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            std::size_t end = i;
            while (end < text.size() && numberChar(text[end])) ++end;
            const std::string token(text.substr(i, end - i));
            const double value = std::strtod(token.c_str(), nullptr);
            if (!std::isfinite(value)) {
                errors.add(display, lineColumn(text, i),
                           fmt::format("expected a number of finite size, found {}", token));
                return false;
            }
            i = end - 1;
        }
    }
    return true;
}

}  // namespace

std::optional<Json> parseJsonText(std::string_view text, const std::string& display, DataErrors& errors) {
    // Well-formed text, as every shipped file is, takes one lean pass; anything else the checked path
    // below, which says what is wrong and where.
    if (std::optional<Json> doc = readWellFormedJson(text, MaxJsonDepth)) return doc;
    if (!scan(text, display, errors)) return std::nullopt;
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        errors.add(display, lineColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                   "malformed JSON: " + parseReason(e.what()));
    } catch (const Json::exception& e) {
        // Whatever else the parser refuses is still a problem of this file, never the end of the run.
        errors.add(display, "", "malformed JSON: " + parseReason(e.what()));
    }
    return std::nullopt;
}

}  // namespace engine
