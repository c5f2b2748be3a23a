// Very large coin amounts in suffix notation: a mantissa below 1000 with at most one decimal shown,
// followed by a letter suffix for its power of 1000 (K, M, B, T, A, C, ... Z, AA, AB, ...).
// The rest of the game keeps coins as a plain 64-bit balance; this type stands on its own.
//
// Two behaviours are kept on purpose (docs/shop-and-session.md):
// - Amounts with different single-letter suffixes compare letter by letter, in alphabet order, so B
//   ranks below K even though it stands for a larger power.
// - SetValue and the two-argument constructor set the number first and the suffix second, so a number
//   of 1000 or more has its normalised suffix replaced by the given one.
#pragma once

#include <cstdint>
#include <string>

namespace game {

/// A coin amount as mantissa and suffix.
class MoneyCount {
  public:
    /// 0 with no suffix.
    MoneyCount() = default;
    /// From a plain amount, normalised below 1000.
    explicit MoneyCount(std::int64_t num);
    /// 0 with the given suffix.
    explicit MoneyCount(const std::string& str);
    /// Sets the number, then the suffix.
    MoneyCount(std::int64_t num, const std::string& str);

    /// The mantissa.
    double NumValue() const { return m_numValue; }
    /// Stores v in units of the current suffix, then divides by 1000 and advances the suffix while >= 1000.
    void setNumValue(double v);
    /// The suffix (empty for plain units).
    const std::string& StringValue() const { return m_stringValue; }
    /// Stores the suffix; logs "Incorrect Money Value" once per character outside A-Z.
    void setStringValue(const std::string& s);

    /// Number, then suffix.
    void SetValue(double num, const std::string& str);
    /// Number, then the suffix of a power of 1000.
    void SetValueWithPower(double num, int pow);

    /// The suffix after `value` (one power of 1000 further).
    static std::string NextStringValue(const std::string& value);
    /// The suffix of a power of 1000 (0 to 26); anything outside that range gives Z.
    static std::string PowToStringValue(int pow);
    /// A plain amount in suffix notation, e.g. 1560 -> "1.6K".
    static std::string ConvertMoney(std::int64_t amountLong);

    /// Mantissa with at most one decimal, then the suffix.
    std::string ToString() const;
    /// Same mantissa and same suffix.
    bool Equals(const MoneyCount& other) const;

    /// Same mantissa and same suffix.
    bool operator==(const MoneyCount& o) const { return Equals(o); }
    /// Strict order: suffix length, then suffix letters, then mantissa.
    bool operator>(const MoneyCount& o) const;
    /// Mirror of >.
    bool operator<(const MoneyCount& o) const { return o > *this; }
    /// Equal or greater.
    bool operator>=(const MoneyCount& o) const { return Equals(o) || *this > o; }
    /// Equal or less.
    bool operator<=(const MoneyCount& o) const { return Equals(o) || *this < o; }
    /// Not defined for suffix amounts: always a fresh empty amount.
    MoneyCount operator+(const MoneyCount&) const { return MoneyCount(); }
    /// Not defined for suffix amounts: always a fresh empty amount.
    MoneyCount operator-(const MoneyCount&) const { return MoneyCount(); }

  private:
    double m_numValue = 0;
    std::string m_stringValue;
};

}  // namespace game
