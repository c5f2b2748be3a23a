// The lean reader: a recursive descent over the bytes. Members and elements are gathered on two shared
// stacks and moved into their object or array once its size is known, so a container is allocated once
// and never copied as it grows.
#include "engine/data/json_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/utf8.h"

namespace engine {

namespace {

class Reader {
  public:
    Reader(std::string_view text, int maxDepth)
        : m_at(text.data()), m_end(text.data() + text.size()), m_maxDepth(maxDepth) {}

    bool document(Json& out) {
        // A byte-order mark is allowed at the start, as the library allows it.
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0) m_at += 3;
        skipSpace();
        if (!value(out)) return false;
        skipSpace();
        return m_at == m_end;
    }

  private:
    const char* m_at;
    const char* m_end;
    int m_maxDepth;
    int m_depth = 0;
    std::vector<std::pair<std::string, Json>> m_members;  // of the objects being read, innermost last
    std::vector<Json> m_elements;                         // of the arrays being read, innermost last

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) ++m_at;
    }

    // Whether the value ahead is an array or an object, whose reading pushes onto the stacks.
    bool nested() const { return m_at != m_end && (*m_at == '[' || *m_at == '{'); }

    bool literal(std::string_view word) {
        if (std::size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    bool value(Json& out) {
        if (m_at == m_end) return false;
        switch (*m_at) {
            case '{':
                return object(out);
            case '[':
                return array(out);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = Json(std::move(s));
                return true;
            }
            case 't':
                if (!literal("true")) return false;
                out = Json(true);
                return true;
            case 'f':
                if (!literal("false")) return false;
                out = Json(false);
                return true;
            case 'n':
                if (!literal("null")) return false;
                out = Json(nullptr);
                return true;
            default:
                return number(out);
        }
    }

    bool object(Json& out) {
        if (++m_depth > m_maxDepth) return false;
        ++m_at;  // '{'
        const std::size_t first = m_members.size();
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
        } else {
            for (;;) {
                skipSpace();
                std::string key;
                if (m_at == m_end || *m_at != '"' || !string(key)) return false;
                skipSpace();
                if (m_at == m_end || *m_at != ':') return false;
                ++m_at;
                skipSpace();
                // A key given twice keeps its first place and takes its last value, as the library does.
                std::size_t slot = first;
                while (slot < m_members.size() && m_members[slot].first != key) ++slot;
                if (slot == m_members.size()) m_members.emplace_back(std::move(key), Json());
                if (nested()) {
                    Json member;  // its own members may move the stack
                    if (!value(member)) return false;
                    m_members[slot].second = std::move(member);
                } else if (!value(m_members[slot].second)) {
                    return false;
                }
                const Next next = afterItem('}');
                if (next == Next::Bad) return false;
                if (next == Next::Done) break;
            }
        }
        out = Json(Json::value_t::object);
        auto& members = *out.get_ptr<Json::object_t*>();
        members.reserve(m_members.size() - first);
        for (std::size_t i = first; i < m_members.size(); ++i)
            members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(first);
        --m_depth;
        return true;
    }

    // What follows an object's member or an array's element: a ',' and more, its `close`, or a fault.
    enum class Next { More, Done, Bad };
    Next afterItem(char close) {
        skipSpace();
        if (m_at == m_end) return Next::Bad;
        if (*m_at == ',') {
            ++m_at;
            return Next::More;
        }
        if (*m_at != close) return Next::Bad;
        ++m_at;
        return Next::Done;
    }

    bool array(Json& out) {
        if (++m_depth > m_maxDepth) return false;
        ++m_at;  // '['
        const std::size_t first = m_elements.size();
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
        } else {
            for (;;) {
                skipSpace();
                if (nested()) {
                    Json element;  // its own elements may move the stack
                    if (!value(element)) return false;
                    m_elements.push_back(std::move(element));
                } else if (!value(m_elements.emplace_back())) {
                    return false;
                }
                const Next next = afterItem(']');
                if (next == Next::Bad) return false;
                if (next == Next::Done) break;
            }
        }
        out = Json(Json::value_t::array);
        auto& elements = *out.get_ptr<Json::array_t*>();
        elements.reserve(m_elements.size() - first);
        for (std::size_t i = first; i < m_elements.size(); ++i) elements.push_back(std::move(m_elements[i]));
        m_elements.resize(first);
        --m_depth;
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u".
    bool hex4(unsigned& out) {
        if (m_end - m_at < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(m_at[i]);
            if (d < 0) return false;
            out = out * 16 + unsigned(d);
        }
        m_at += 4;
        return true;
    }

    bool escape(std::string& s) {
        if (m_at == m_end) return false;
        const char c = *m_at++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                s += c;
                return true;
            case 'b':
                s += '\b';
                return true;
            case 'f':
                s += '\f';
                return true;
            case 'n':
                s += '\n';
                return true;
            case 'r':
                s += '\r';
                return true;
            case 't':
                s += '\t';
                return true;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate on its own
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low = 0;
                    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u') return false;
                    m_at += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(s, cp);
                return true;
            }
            default:
                return false;
        }
    }

    // One well-formed UTF-8 sequence that starts with a byte of 0x80 or more.
    bool utf8Sequence(std::string& s) {
        const auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(m_at[i]); };
        const unsigned char lead = byte(0);
        std::ptrdiff_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (m_end - m_at < length) return false;
        if (byte(1) < low || byte(1) > high) return false;
        for (std::ptrdiff_t i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF) return false;
        s.append(m_at, std::size_t(length));
        m_at += length;
        return true;
    }

    bool string(std::string& s) {
        ++m_at;  // '"'
        for (;;) {
            const char* run = m_at;
            while (m_at != m_end) {
                const auto c = static_cast<unsigned char>(*m_at);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++m_at;
            }
            s.append(run, std::size_t(m_at - run));
            if (m_at == m_end) return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++m_at;
                if (!escape(s)) return false;
            } else if (!utf8Sequence(s)) {
                return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // A decimal of at most 15 significant digits and a power of ten up to 22, as most data is: its
    // digits and the power are exact doubles, so one correctly rounded multiply or divide gives the
    // very double strtod gives. Anything else is left to strtod.
    static std::optional<double> exactDecimal(const char* at, const char* end) {
        static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const bool negative = *at == '-';
        if (negative) ++at;
        std::uint64_t digits = 0;
        int significant = 0, exponent = 0;
        bool fraction = false;
        for (; at != end && (digit(*at) || *at == '.'); ++at) {
            if (*at == '.') {
                fraction = true;
                continue;
            }
            if (digits == 0 && *at == '0') {
                if (fraction) --exponent;  // leading zeros of the fraction only move the point
                continue;
            }
            if (++significant > 15) return std::nullopt;
            digits = digits * 10 + std::uint64_t(*at - '0');
            if (fraction) --exponent;
        }
        if (at != end) {  // the exponent part
            ++at;         // 'e' or 'E'
            const bool down = *at == '-';
            if (*at == '+' || *at == '-') ++at;
            int written = 0;
            for (; at != end; ++at) {
                written = written * 10 + (*at - '0');
                if (written > 400) return std::nullopt;
            }
            exponent += down ? -written : written;
        }
        double value = double(digits);
        if (digits != 0) {
            if (exponent < -22 || exponent > 22) return std::nullopt;
            value = exponent < 0 ? value / Powers[-exponent] : value * Powers[exponent];
        }
        return negative ? -value : value;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, kept as the library keeps it: an integer as a
    // signed (negative) or unsigned one, anything else as the double strtod makes of it.
    bool number(Json& out) {
        const char* start = m_at;
        const bool negative = *m_at == '-';
        if (negative) ++m_at;
        if (m_at == m_end || !digit(*m_at)) return false;
        if (*m_at == '0')
            ++m_at;
        else
            while (m_at != m_end && digit(*m_at)) ++m_at;
        bool integer = true;
        if (m_at != m_end && *m_at == '.') {
            integer = false;
            ++m_at;
            if (m_at == m_end || !digit(*m_at)) return false;
            while (m_at != m_end && digit(*m_at)) ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            integer = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-')) ++m_at;
            if (m_at == m_end || !digit(*m_at)) return false;
            while (m_at != m_end && digit(*m_at)) ++m_at;
        }
        if (integer) {
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char* p = start + (negative ? 1 : 0); p != m_at && fits; ++p) {
                const auto d = std::uint64_t(*p - '0');
                fits = magnitude <= (UINT64_MAX - d) / 10;
                magnitude = magnitude * 10 + d;
            }
            if (fits && !negative) {
                out = Json(Json::number_unsigned_t(magnitude));
                return true;
            }
            if (fits && magnitude <= std::uint64_t(INT64_MAX)) {
                out = Json(-Json::number_integer_t(magnitude));
                return true;
            }
            if (fits && magnitude == std::uint64_t(INT64_MAX) + 1) {
                out = Json(Json::number_integer_t(INT64_MIN));
                return true;
            }
            // Too large for its integer kind: a double, as the library makes it.
        }
        if (std::optional<double> d = exactDecimal(start, m_at)) {
            out = Json(Json::number_float_t(*d));
            return true;
        }
        // strtod needs the token on its own; a longer one than any real datum goes the checked way.
        char token[64];
        const std::size_t length = std::size_t(m_at - start);
        if (length >= sizeof token) return false;
        std::memcpy(token, start, length);
        token[length] = '\0';
        const double d = std::strtod(token, nullptr);
        if (!std::isfinite(d)) return false;
        out = Json(Json::number_float_t(d));
        return true;
    }
};

}  // namespace

std::optional<Json> readWellFormedJson(std::string_view text, int maxDepth) {
    Reader reader(text, maxDepth);
    Json doc;
    if (!reader.document(doc)) return std::nullopt;
    return doc;
}

}  // namespace engine
