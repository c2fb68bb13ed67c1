#include "doc/text/date_format.h"

#include <array>
#include <cstdio>

#include "base/utf8.h"
#include "doc/story_marks.h"

namespace pm {

namespace {

// Zero-padded to `width` characters, a minus sign counted among them.
std::string padded(std::int64_t v, int width) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::size_t w = static_cast<std::size_t>(v < 0 ? width - 1 : width);
  if (digits.size() < w) digits.insert(0, w - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::string format_date_pattern(std::int64_t seconds, std::string_view pattern) {
  // clang-format off
  static constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
  // clang-format on
  // The remainder is taken directly: days × 86400 overflows near INT64_MIN.
  // Every step below stays far inside 64 bits for any time, so the extremes
  // give their true proleptic dates (years of twelve digits, negative before
  // year 1 as astronomers count them) rather than a clamped or wrapped one.
  std::int64_t days = floor_div(seconds, 86400);
  std::int64_t s = seconds % 86400;
  if (s < 0) s += 86400;

  // Civil date from a day count (proleptic Gregorian).
  std::int64_t z = days + 719468;
  std::int64_t era = floor_div(z, 146097);
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  std::int64_t year = yoe + 400 * era + (month <= 2 ? 1 : 0);
  std::int64_t hour = s / 3600;
  std::int64_t minute = (s % 3600) / 60;
  std::int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
  std::int64_t yy = ((year % 100) + 100) % 100;

  const std::string_view name = kMonths[month - 1];
  const std::array<std::pair<std::string_view, std::string>, 13> tokens{{
      {"yyyy", padded(year, 4)},
      {"yy", padded(yy, 2)},
      {"MMMM", std::string(name)},
      {"MMM", std::string(name.substr(0, 3))},
      {"MM", padded(month, 2)},
      {"M", std::to_string(month)},
      {"dd", padded(day, 2)},
      {"d", std::to_string(day)},
      {"HH", padded(hour, 2)},
      {"H", std::to_string(hour)},
      {"h", std::to_string(hour12)},
      {"mm", padded(minute, 2)},
      {"aa", hour < 12 ? "AM" : "PM"},
  }};

  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    for (const auto& [token, text] : tokens) {
      if (pattern.substr(i, token.size()) == token) {
        out += text;
        i += token.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    std::size_t n = utf8::decode(pattern, i).size;
    out.append(pattern, i, n);
    i += n;
  }
  return out;
}

char32_t text_variable_marker(std::size_t index) { return static_cast<char32_t>(kMarkFirstVariable + index); }

}  // namespace pm
