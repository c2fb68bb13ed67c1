#pragma once
// The parser's event side: a handler sees one JSON text as a stream of
// events, in order, with nothing gathered into a tree. Readers that must see
// what the value tree hides (a repeated key, a number as written) use it.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pm::json {

class SaxHandler {
 public:
  virtual ~SaxHandler() = default;
  // Each returns false to stop the reading; the handler keeps its reason.
  virtual bool null() = 0;
  virtual bool boolean(bool b) = 0;
  // A non-negative integer that fits 64 bits.
  virtual bool number_unsigned(std::uint64_t u) = 0;
  // A negative integer that fits 64 bits; the text "-0" arrives as 0.
  virtual bool number_integer(std::int64_t i) = 0;
  // A number with a fraction or an exponent, or an integer beyond 64 bits:
  // its nearest double (finite) and its text as written.
  virtual bool number_float(double d, std::string_view text) = 0;
  virtual bool string(std::string& s) = 0;
  virtual bool start_object() = 0;
  virtual bool key(std::string& k) = 0;
  virtual bool end_object() = 0;
  virtual bool start_array() = 0;
  virtual bool end_array() = 0;
};

// Reads one JSON value and then only whitespace, handing each event to the
// handler as it is read. Strings are checked UTF-8 with paired surrogates;
// numbers beyond the double range are refused; nesting has no limit of its
// own (the handler keeps one if it needs it); a byte-order mark before the
// value is skipped. Fails with the parser's message and its line and
// column, or with "stopped by the reader" when the handler returned false.
Result<void> sax_parse(std::string_view text, SaxHandler& handler);

}  // namespace pm::json
