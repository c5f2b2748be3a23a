#include "game/shop/money_count.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace game {

namespace {

constexpr std::string_view Incorrect = "Incorrect Money Value";

// Suffixes by power of 1000; after A the alphabet runs on without the letters already used.
constexpr std::array<const char*, 27> Powers = {"",  "K", "M", "B", "T", "A", "C", "D", "E",
                                                "F", "G", "H", "I", "J", "L", "N", "O", "P",
                                                "Q", "R", "S", "U", "V", "W", "X", "Y", "Z"};

// "0.#": at most one decimal, rounded half away from zero, no trailing ".0", no "-0".
std::string formatOneDecimal(double v) {
    const double r = std::round(v * 10.0) / 10.0;
    char buf[512];
    if (r == 0.0) return "0";
    if (std::fmod(r, 1.0) == 0.0)
        std::snprintf(buf, sizeof buf, "%.0f", r);
    else
        std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

}  // namespace

MoneyCount::MoneyCount(std::int64_t num) {
    setNumValue(static_cast<double>(num));
}

MoneyCount::MoneyCount(const std::string& str) {
    setStringValue(str);
}

MoneyCount::MoneyCount(std::int64_t num, const std::string& str) {
    setNumValue(static_cast<double>(num));
    setStringValue(str);
}

void MoneyCount::setNumValue(double v) {
    m_numValue = v;
    // The value is read in units of the suffix already held, so the walk continues from it.
    while (m_numValue >= 1000.0) {
        m_numValue /= 1000.0;
        m_stringValue = NextStringValue(m_stringValue);
    }
}

void MoneyCount::setStringValue(const std::string& s) {
    for (char c : s)
        if (c < 'A' || c > 'Z') platform::Log::error(Incorrect);
    m_stringValue = s;
}

void MoneyCount::SetValue(double num, const std::string& str) {
    setNumValue(num);
    setStringValue(str);
}

void MoneyCount::SetValueWithPower(double num, int pow) {
    setNumValue(num);
    setStringValue(PowToStringValue(pow));
}

std::string MoneyCount::NextStringValue(const std::string& value) {
    // The first steps skip letters that the thousands, millions, billions and trillions took.
    if (value.empty()) return "K";
    if (value == "K") return "M";
    if (value == "M") return "B";
    if (value == "B") return "T";
    if (value == "T") return "A";
    if (value == "A") return "C";
    if (value == "J") return "L";
    if (value == "L") return "N";
    if (value == "S") return "U";

    std::string s = value;
    for (std::size_t i = s.size(); i-- > 0;) {
        const char c = s[i];
        if (c == 'Z') {
            s[i] = 'A';
            if (i == 0) return "A" + s;
        } else if (c >= 'A' && c < 'Z') {
            s[i] = static_cast<char>(c + 1);
            return s;
        } else {
            platform::Log::error(Incorrect);
        }
    }
    return value;
}

std::string MoneyCount::PowToStringValue(int pow) {
    if (pow < 0 || pow >= static_cast<int>(Powers.size())) return "Z";
    return Powers[static_cast<std::size_t>(pow)];
}

std::string MoneyCount::ConvertMoney(std::int64_t amountLong) {
    double value = static_cast<double>(amountLong);
    std::string suffix;
    while (value >= 1000.0) {
        value /= 1000.0;
        suffix = NextStringValue(suffix);
    }
    return formatOneDecimal(value) + suffix;
}

std::string MoneyCount::ToString() const {
    return formatOneDecimal(m_numValue) + m_stringValue;
}

bool MoneyCount::Equals(const MoneyCount& other) const {
    return m_numValue == other.m_numValue && m_stringValue == other.m_stringValue;
}

bool MoneyCount::operator>(const MoneyCount& o) const {
    if (m_stringValue == o.m_stringValue) return m_numValue > o.m_numValue;
    if (m_stringValue.size() != o.m_stringValue.size()) return m_stringValue.size() > o.m_stringValue.size();
    // Same length, different letters: the first differing letter decides, in alphabet order.
    return m_stringValue > o.m_stringValue;
}

}  // namespace game
