// Calendar arithmetic of local date-times (proleptic Gregorian, no time zone: the wall clock as read).
#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "platform/notifications.h"

namespace platform {

namespace {

// Days since 1970-01-01 of a civil date, and back (Howard Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    // Splits off 400-year blocks, rounding down for negative years too: year -1 gives block -1,
    // where plain division would give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months count from March as 0, and (153 * month + 2) / 5 is the number of days before that
    // month: April is 1, and 155 / 5 gives 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A block has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. For that
    // date, block 4 and day 135080 add up to 719468, giving 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of a block, 146096, gives 145999 /
    // 365 = 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

// The month must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

bool readInt(std::string_view text, std::size_t pos, std::size_t len, int& out) {
    if (pos + len > text.size()) return false;
    const char* b = text.data() + pos;
    auto [p, ec] = std::from_chars(b, b + len, out);
    // The second test rejects a field read only in part: "1x" stops after the 1.
    return ec == std::errc() && p == b + len;
}

}  // namespace

std::int64_t LocalDateTime::toEpochSeconds() const {
    return daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::fromEpochSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 becomes day -1 with
    // 86399 seconds left, which is 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

std::string LocalDateTime::toString() const {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

std::optional<LocalDateTime> LocalDateTime::parse(std::string_view text) {
    // The length is tested first, which keeps the fixed positions below in range.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
        text[13] != ':' || text[16] != ':')
        return std::nullopt;
    LocalDateTime t;
    if (!readInt(text, 0, 4, t.year) || !readInt(text, 5, 2, t.month) || !readInt(text, 8, 2, t.day) ||
        !readInt(text, 11, 2, t.hour) || !readInt(text, 14, 2, t.minute) || !readInt(text, 17, 2, t.second))
        return std::nullopt;
    // The month is checked before daysInMonth() uses it. 2023-02-29 and hour 24 are rejected.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}

}  // namespace platform
