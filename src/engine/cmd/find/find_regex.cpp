#include "engine/cmd/find/find_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "base/regex_work.h"
#include "base/strings.h"
#include "base/utf8.h"

namespace pm {

namespace {

std::string pcre_error_text(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return cat("error ", code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

constexpr const char* kWorkLimitText = "work limit exceeded (the pattern backtracks too much over this text)";
constexpr const char* kMemoryLimitText =
    "memory limit exceeded (one match would hold too much of the text; search a smaller stretch)";

bool is_ascii_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

struct FindRegex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jit_stack = nullptr;
  pcre2_match_data* data = nullptr;
  // The work all searches of this expression may take.
  RegexWork work{kFindWorkBudget};
  ~Impl() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(jit_stack);
    pcre2_code_free(code);
  }
};

namespace {

// Called before each item of the pattern, at every start position and
// again at each retry after backtracking (see base/regex_work.h).
int charge_find_work(pcre2_callout_block* block, void* data) {
  auto& impl = *static_cast<FindRegex::Impl*>(data);
  return impl.work.charge(block->start_match, block->current_position) ? 0 : PCRE2_ERROR_CALLOUT;
}

}  // namespace

FindRegex::FindRegex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FindRegex::FindRegex(FindRegex&&) noexcept = default;
FindRegex& FindRegex::operator=(FindRegex&&) noexcept = default;
FindRegex::~FindRegex() = default;

Result<FindRegex> FindRegex::compile(std::string_view pattern, bool case_sensitive) {
  auto impl = std::make_unique<Impl>();
  int error = 0;
  PCRE2_SIZE at = 0;
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_NEVER_BACKSLASH_C;
  if (!case_sensitive) options |= PCRE2_CASELESS;
  const bool counted = regex_may_backtrack(pattern);
  if (counted) options |= PCRE2_AUTO_CALLOUT;
  impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                             &at, nullptr);
  if (!impl->code) return Err(Error(cat(pcre_error_text(error), " at offset ", at)));
  // Without JIT (an unsupported pattern or platform) the interpreter runs
  // under the same limits.
  pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE);
  impl->context = pcre2_match_context_create(nullptr);
  impl->data = pcre2_match_data_create_from_pattern(impl->code, nullptr);
  impl->jit_stack = pcre2_jit_stack_create(32 * 1024, kFindStackLimitKiB * 1024, nullptr);
  if (!impl->context || !impl->data) return Err(Error("out of memory"));
  pcre2_set_match_limit(impl->context, kFindMatchLimit);
  pcre2_set_depth_limit(impl->context, kFindDepthLimit);
  pcre2_set_heap_limit(impl->context, kFindStackLimitKiB);
  if (impl->jit_stack) pcre2_jit_stack_assign(impl->context, nullptr, impl->jit_stack);
  // A callout the pattern writes itself is charged the same way.
  pcre2_set_callout(impl->context, charge_find_work, impl.get());
  return FindRegex(std::move(impl));
}

void FindRegex::allow_work_for(std::size_t bytes) const {
  impl_->work.allow(std::uint64_t{bytes} * kFindWorkPerByte);
}

Result<bool> FindRegex::search_from(std::string_view subject, std::size_t from, bool checked, bool groups,
                                    FindMatch& m) const {
  const std::uint32_t flags = checked ? PCRE2_NO_UTF_CHECK : 0;
  impl_->work.start_search();
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                             flags, impl_->data, impl_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc == PCRE2_ERROR_CALLOUT || rc == PCRE2_ERROR_MATCHLIMIT) return Err(Error(kWorkLimitText));
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT)
    return Err(Error(kMemoryLimitText));
  if (rc < 0) return Err(Error(pcre_error_text(rc)));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(impl_->data);
  m.start = ov[0];
  m.end = ov[1];
  if (m.end < m.start) m.end = m.start;  // \K in a lookahead can report it reversed
  const std::uint32_t count = groups ? pcre2_get_ovector_count(impl_->data) : 1;
  m.groups.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i >= static_cast<std::uint32_t>(rc) || ov[2 * i] == PCRE2_UNSET)
      m.groups.emplace_back();
    else
      m.groups.emplace_back(std::pair{ov[2 * i], ov[2 * i + 1]});
  }
  return true;
}

Result<std::optional<FindMatch>> FindRegex::search(std::string_view subject, std::size_t from) const {
  // Validate once here, so the match itself can skip the check.
  if (!utf8::is_valid(subject)) return Err(Error("the text is not valid UTF-8"));
  from = std::min(from, subject.size());
  allow_work_for(subject.size() - from);
  FindMatch m;
  auto found = search_from(subject, from, true, true, m);
  if (!found) return Err(found.error());
  if (!*found) return std::optional<FindMatch>();
  return std::optional<FindMatch>(std::move(m));
}

Result<void> FindRegex::for_each_match(std::string_view subject, std::size_t limit, bool groups,
                                       const std::function<bool(const FindMatch&)>& fn) const {
  // Each pcre2_match call would validate the whole subject again: once here.
  if (!utf8::is_valid(subject)) return Err(Error("the text is not valid UTF-8"));
  allow_work_for(subject.size());
  FindMatch m;
  std::size_t pos = 0;
  std::size_t taken = 0;
  std::optional<std::size_t> last_end;
  while (taken < limit && pos <= subject.size()) {
    auto found = search_from(subject, pos, true, groups, m);
    if (!found) return Err(found.error());
    if (!*found) break;
    if (m.start == m.end && last_end && m.start == *last_end) {
      if (m.start >= subject.size()) break;
      pos = utf8::ceil_char_boundary(subject, m.start + 1);
      continue;
    }
    last_end = m.end;
    pos = m.end;
    ++taken;
    if (!fn(m)) break;
  }
  return {};
}

Result<std::vector<FindMatch>> FindRegex::find_all(std::string_view subject, std::size_t limit,
                                                   bool groups) const {
  std::vector<FindMatch> out;
  auto walked = for_each_match(subject, limit, groups, [&](const FindMatch& m) {
    out.push_back(m);
    return true;
  });
  if (!walked) return Err(walked.error());
  return out;
}

std::string FindRegex::expand(std::string_view rep, std::string_view subject, const FindMatch& match) const {
  std::string out;
  out.reserve(rep.size());
  auto group_text = [&](std::string_view name) -> std::string_view {
    std::optional<std::size_t> index;
    bool digits = !name.empty();
    for (char c : name) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      std::size_t n = 0;
      for (char c : name) {
        n = n * 10 + static_cast<std::size_t>(c - '0');
        if (n > 65535) break;
      }
      index = n;
    } else {
      const std::string key(name);
      const int n = pcre2_substring_number_from_name(impl_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
      if (n >= 0) index = static_cast<std::size_t>(n);
    }
    if (!index || *index >= match.groups.size() || !match.groups[*index]) return {};
    const auto [a, b] = *match.groups[*index];
    return subject.substr(a, b - a);
  };
  std::size_t i = 0;
  while (i < rep.size()) {
    const char c = rep[i];
    if (c != '$' || i + 1 >= rep.size()) {
      out += c;
      ++i;
      continue;
    }
    if (rep[i + 1] == '$') {
      out += '$';
      i += 2;
      continue;
    }
    if (rep[i + 1] == '{') {
      const std::size_t close = rep.find('}', i + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = rep.substr(i + 2, close - i - 2);
        bool ok = !name.empty();
        for (char ch : name) ok = ok && is_ascii_word(ch);
        if (ok) {
          out += group_text(name);
          i = close + 1;
          continue;
        }
      }
      out += c;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < rep.size() && is_ascii_word(rep[j])) ++j;
    if (j == i + 1) {
      out += c;
      ++i;
      continue;
    }
    out += group_text(rep.substr(i + 1, j - i - 1));
    i = j;
  }
  return out;
}

std::string escape_find_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A backslash before any ASCII punctuation makes it literal; letters,
    // digits and non-ASCII bytes match themselves already.
    if (u < 0x80 && !is_ascii_word(c) && u > 0x20) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace pm
