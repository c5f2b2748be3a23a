// Problems found in design data, each naming the file, the JSON pointer of the bad value and what was
// expected and found. A run collects every problem before it reports them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// One problem in the design data.
struct DataError {
    std::string file;     ///< the file as the run named it (data folder joined with the relative path)
    std::string pointer;  ///< JSON pointer of the bad value ("" for the whole file); "LINE:COL" for bad JSON
    std::string message;  ///< "expected ..., found ..."
    /// "FILE:POINTER: MESSAGE" (or "FILE: MESSAGE" for the whole file).
    std::string line() const;
};

/// Every problem of a run, in the order found.
class DataErrors {
  public:
    /// Adds a problem.
    void add(std::string file, std::string pointer, std::string message);
    /// True when nothing was wrong.
    bool empty() const { return m_errors.empty(); }
    /// Number of problems.
    std::size_t size() const { return m_errors.size(); }
    /// The problems in order.
    const std::vector<DataError>& all() const { return m_errors; }
    /// Every line joined with newlines.
    std::string text() const;

  private:
    std::vector<DataError> m_errors;
};

/// The JSON type in words, with a short rendering of the value ("a string \"abc\"", "an array", ...).
std::string describeJson(const nlohmann::ordered_json& value);
/// `base` + "/" + escaped `token` (JSON pointer rules: "~" → "~0", "/" → "~1").
std::string pointerJoin(std::string_view base, std::string_view token);
/// `base` + "/" + index.
std::string pointerJoin(std::string_view base, std::size_t index);
/// Appends "/" + escaped `token` to `pointer` (reusing its room, for pointers made in a loop).
void pointerAppend(std::string& pointer, std::string_view token);
/// Appends "/" + index to `pointer`.
void pointerAppend(std::string& pointer, std::size_t index);

}  // namespace engine
