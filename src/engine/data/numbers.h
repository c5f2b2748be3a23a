// Numbers read from data and scripts must survive the type they are stored in: a float cannot hold
// 1e308 (it becomes infinity) nor 1e-320 (it becomes 0), and either would poison the game later
// (NaN poses, a physics step of 0 seconds). Ranges beyond that are each field's own invariant.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/data/files.h"

namespace engine {

/// True when `value` is finite and stays finite, and non-zero when it was, as a float.
bool fitsFloat(double value);
/// Reads a JSON number into a float; false when it is not a number or does not fit.
bool readFloat(const Json& value, float& out);
/// A number that does not fit a float, and where it is.
struct UnfitNumber {
    std::string pointer;
    const Json* number = nullptr;
};
/// The first number in `value` (a number, or an array of numbers) that does not fit a float (`pointer`
/// itself for a number, `pointer`/i for an element); nothing when all fit or `value` holds no numbers.
std::optional<UnfitNumber> unfitFloatIn(const Json& value, std::string_view pointer);
/// "expected a number a float can hold ..., found N".
std::string unfitFloatMessage(const Json& number);

}  // namespace engine
