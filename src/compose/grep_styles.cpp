#include "compose/grep_styles.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/regex_work.h"
#include "base/utf8.h"

namespace pm {

namespace {

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

// Called before each item of a counted pattern (see base/regex_work.h).
int charge_grep_work(pcre2_callout_block* block, void* data) {
  auto& work = *static_cast<RegexWork*>(data);
  return work.charge(block->start_match, block->current_position) ? 0 : PCRE2_ERROR_CALLOUT;
}

// One thread's compiled patterns, with the match context, JIT stack and
// match data its searches share. Each composing thread has its own, so
// nothing here is locked; it goes when the thread ends.
class ThreadPatterns {
 public:
  ThreadPatterns() {
    context_ = pcre2_match_context_create(nullptr);
    data_ = pcre2_match_data_create(1, nullptr);
    jit_stack_ = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
    if (context_) {
      pcre2_set_match_limit(context_, kGrepMatchLimit);
      pcre2_set_depth_limit(context_, kGrepDepthLimit);
      pcre2_set_heap_limit(context_, kGrepHeapLimitKiB);
      // A callout the pattern writes itself is charged the same way.
      pcre2_set_callout(context_, charge_grep_work, &work_);
      if (jit_stack_) pcre2_jit_stack_assign(context_, nullptr, jit_stack_);
    }
  }
  ~ThreadPatterns() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jit_stack_);
    pcre2_match_context_free(context_);
  }
  ThreadPatterns(const ThreadPatterns&) = delete;
  ThreadPatterns& operator=(const ThreadPatterns&) = delete;

  bool usable() const { return context_ && data_; }
  pcre2_match_context* context() const { return context_; }
  pcre2_match_data* data() const { return data_; }
  RegexWork& work() { return work_; }

  // The compiled pattern, or null when it does not compile (remembered).
  const pcre2_code* find(const std::string& pattern) {
    auto it = codes_.find(pattern);
    if (it == codes_.end()) it = codes_.emplace(pattern, compile(pattern)).first;
    return it->second.get();
  }

 private:
  static Code compile(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE at = 0;
    // Case-sensitive, single-line, "." stops at a line feed; classes such as
    // \w and \d know Unicode. \C could split a character, so it is refused.
    std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
    // Only a pattern that can repeat may take more than its own length at
    // a start position; the others keep the plain matcher.
    if (regex_may_backtrack(pattern)) options |= PCRE2_AUTO_CALLOUT;
    Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                            &at, nullptr));
    // Without JIT the interpreter runs under the same limits.
    if (code) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    return code;
  }

  std::unordered_map<std::string, Code> codes_;
  pcre2_match_context* context_ = nullptr;
  pcre2_match_data* data_ = nullptr;
  pcre2_jit_stack* jit_stack_ = nullptr;
  RegexWork work_;
};

ThreadPatterns& thread_patterns() {
  thread_local ThreadPatterns patterns;
  return patterns;
}

}  // namespace

GrepStyleRun apply_grep_style(const GrepStyle& grep, std::string_view text, std::uint64_t para_start,
                              std::uint64_t content_end, std::vector<StyleOverlay>& out) {
  if (grep.style.empty() || grep.pattern.empty()) return {};
  if (para_start > content_end || content_end > text.size()) return {};
  ThreadPatterns& patterns = thread_patterns();
  if (!patterns.usable()) return {};
  const pcre2_code* code = patterns.find(grep.pattern);
  if (!code) return {};

  const std::string_view subject = text.substr(para_start, content_end - para_start);
  const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
  // Checked once here rather than on every search from a new start.
  if (!utf8::is_valid(subject)) return {};

  pcre2_match_data* data = patterns.data();
  pcre2_match_context* context = patterns.context();
  // All the searches of one paragraph share a budget in proportion to its
  // length, so a pattern costs at most what the paragraph's text does
  // however many start positions it tries.
  RegexWork& work = patterns.work();
  const std::uint64_t budget = grep_paragraph_budget(subject.size());
  work = RegexWork{budget};
  const std::size_t first = out.size();
  GrepStyleRun run;
  PCRE2_SIZE from = 0;
  std::uint32_t flags = PCRE2_NO_UTF_CHECK;
  while (from <= subject.size()) {
    work.start_search();
    const int rc = pcre2_match(code, bytes, subject.size(), from, flags, data, context);
    if (rc == PCRE2_ERROR_NOMATCH && (flags & PCRE2_NOTEMPTY_ATSTART)) {
      // No non-empty match where the empty one was: go on one character on.
      if (from >= subject.size()) break;
      from += utf8::decode(subject, from).size;
      flags = PCRE2_NO_UTF_CHECK;
      continue;
    }
    if (rc == PCRE2_ERROR_NOMATCH) break;
    // A limit hit or the budget spent: the pattern does not apply here.
    if (rc < 0) {
      run.stopped = true;
      break;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    const PCRE2_SIZE start = ov[0], end = ov[1];
    if (end < start || end > subject.size()) break;  // \K tricks; nothing sensible to style
    if (end > start) out.push_back({para_start + start, para_start + end, grep.style});
    // After an empty match, first look for a non-empty one at the same place.
    flags = end == start ? PCRE2_NO_UTF_CHECK | PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : PCRE2_NO_UTF_CHECK;
    from = end;
  }
  if (run.stopped) out.erase(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  run.work = budget - work.left;
  return run;
}

}  // namespace pm
