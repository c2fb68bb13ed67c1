#pragma once
// Small text functions the EPUB and HTML writers share: escaping text for
// markup and CSS, class names from style names, the element names export
// tags may ask for, package file names and media types of placed files,
// text variables, heading prefixes and language tags.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

struct Document;

// Style name (compared byte by byte) to a CSS class name unique within one
// style list.
using ClassMap = std::map<std::string, std::string>;

// Story text made safe inside an element: & < > " as entities, a soft
// hyphen as "&#173;", a forced line break (U+2028) as "<br/>". Story and
// text-variable markers (U+E000 to U+E1FF) and the characters XML 1.0
// forbids (controls other than tab, line feed and carriage return, U+FFFE,
// U+FFFF) are dropped; invalid UTF-8 becomes U+FFFD.
std::string escape_html_text(std::string_view text);
// The same for text that stands where no element may: titles, attribute
// values, navigation labels. A forced line break becomes a space.
std::string escape_html_attribute(std::string_view text);
// A CSS string in double quotes. Quotes, backslashes, angle brackets and
// control characters are written as hexadecimal escapes, so the string
// cannot end a <style> element of an HTML page.
std::string css_string(std::string_view text);

// "A" to "Z" lower-cased, "a" to "z" and "0" to "9" kept, every other
// character (one per decoded character) "-".
std::string ascii_slug(std::string_view text);
// The slug without leading and trailing "-"; "basic" when nothing is left;
// "s-" before a leading digit.
std::string css_class_name(std::string_view style_name);
// Class names for one style list in list order: a name met before gets
// "-2", "-3", ... until it is free.
ClassMap assign_class_names(const std::vector<std::string_view>& style_names);
template <class Style>
ClassMap assign_style_class_names(const std::vector<Style>& styles) {
  std::vector<std::string_view> names;
  names.reserve(styles.size());
  for (const Style& s : styles) names.push_back(s.name);
  return assign_class_names(names);
}

// Whether an export tag may name this element: block elements for
// paragraphs, phrase elements for character runs (`inline_run`).
bool is_allowed_export_element(std::string_view name, bool inline_run);

// The media type written for a placed file: lower case without
// parameters, "image/jpg" and "image/pjpeg" as "image/jpeg", "image/x-png"
// as "image/png".
std::string normalize_media_type(std::string_view media_type);
// The extension a placed file is stored under: "jpg", "gif", "webp", "svg",
// the audio and video ones, and "png" for everything else.
std::string_view extension_for_media_type(std::string_view media_type);

// The text with each text-variable marker (U+E100 + n) replaced by the
// variable's text, or by nothing when the document has no variable n.
std::string expand_text_variables(const Document& doc, std::string_view text);
// At most `limit` characters of the text, story markers (U+E000 to U+E0FF)
// skipped without counting.
std::string plain_text_prefix(std::string_view text, std::size_t limit);

// Whether the text is a well-formed BCP 47 language tag ("en", "fr-CA",
// "zh-Hant-TW", "x-private"); only such tags are written into markup.
bool is_language_tag(std::string_view text);

}  // namespace pm
