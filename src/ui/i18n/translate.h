#pragma once
// English-to-French translation of interface texts. The interface is
// written in English; while French is on, each text is replaced by its
// French form where it is shown: through the toolkit's text hook, or by
// `localize_text` where code builds a text itself. Texts without a French
// form are shown in English and, when KVBE_I18N_MISSES names a file,
// written to it once per run.
//
// Names users typed (workspaces, styles, swatches) must never pass through
// here: a style called "Book" is not a book.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pm {

struct TranslationPair {
  std::string_view en;
  std::string_view fr;
};

// The compiled-in table, in its file's order.
std::span<const TranslationPair> translation_table();

// The process-wide interface language flag, set on every frame.
void set_french_interface(bool on);
bool french_interface();

// The French form of an English interface text, or none. The view stays
// valid until the process ends. Records nothing.
std::optional<std::string_view> translate(std::string_view text);

// What a caller shows: with `french`, the translation or (after recording
// the miss) the text itself; in English, the text.
std::string_view localize_text(bool french, std::string_view text);

// `localize_text` of a template whose "{}" marks are then filled in order
// with `values` (a mark without a value stays).
std::string localize_format(bool french, std::string_view english, std::span<const std::string> values);
// A message with counts in it ("3 footnote(s) …"): each run of digits is
// taken out, the template with "{}" in its place localized, and the counts
// put back in order.
std::string localize_counted(bool french, std::string_view text);

// A warning of an open or an export in the interface's language: one that
// names a file, a font or a part by its known pattern (the names kept as
// they are), any other as `localize_counted` gives it.
std::string localize_warning(bool french, std::string_view text);

// A workspace's name as shown: the seven built-in names are localized when
// `builtin` is set; a saved workspace's name is shown exactly as typed.
std::string_view workspace_display_name(bool french, std::string_view name, bool builtin);

// The toolkit's text hook: the replacement for a widget text, if any, under
// the process-wide flag. Answers none while a `VerbatimTexts` is alive on
// this thread.
std::optional<std::string> ui_text_hook(std::string_view text);

// While alive, widget texts on this thread are shown as written: for names
// users typed, which a translation would silently rename.
class VerbatimTexts {
 public:
  VerbatimTexts();
  ~VerbatimTexts();
  VerbatimTexts(const VerbatimTexts&) = delete;
  VerbatimTexts& operator=(const VerbatimTexts&) = delete;
};

// Appends the text to the miss file once per run, when recording is on.
void record_translation_miss(std::string_view text);

// A permanent copy of a composed translation; none once the store is full.
std::optional<std::string_view> intern_composed_translation(std::string composed);

// How many composed translations the store keeps at most.
inline constexpr std::size_t kInternCapacity = 8192;

}  // namespace pm
