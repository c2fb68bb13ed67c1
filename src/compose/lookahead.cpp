#include "compose/lookahead.h"

#include <algorithm>
#include <exception>

#include "doc/text/resolve.h"
#include "platform/processors.h"

namespace pm {

namespace {

// How far helpers run ahead of the composer, and how long results stay
// after it passed them (keep options roll back a paragraph or two).
constexpr std::size_t kAheadWindow = 48;
constexpr std::size_t kKeptBehind = 8;

// Lead byte of U+E000 to U+EFFF, where the story's marker characters are.
constexpr char kMarkerLeadByte = '\xEE';

const ParaFormat& lookahead_para_format(const Story& story, std::size_t p) {
  static const ParaFormat fallback;
  if (story.paras.empty()) return fallback;
  return story.paras[std::min<std::size_t>(p, story.paras.size() - 1)];
}

}  // namespace

// One helper: preparing and breaking a paragraph costs about what placing
// it does, so a second helper only waits on the composer (or, on two
// cores, takes time from it).
std::size_t ParagraphLookahead::helper_count(std::size_t paragraphs) {
  const unsigned processors = platform::available_processors();
  if (processors <= 1 || paragraphs < 2) return 0;
  return 1;
}

ParagraphLookahead::ParagraphLookahead(LookaheadInputs inputs, std::size_t first, std::size_t helpers)
    : in_(std::move(inputs)), first_(first), next_(first), taken_(first) {
  slots_.resize(in_.paragraphs->size());
  for (std::size_t p = first; p < slots_.size() && p < in_.skip.size(); ++p)
    if (in_.skip[p]) slots_[p].state = State::Skipped;
  try {
    for (std::size_t i = 0; i < helpers; ++i) threads_.emplace_back([this] { work(); });
  } catch (...) {
    // Fewer helpers (or none): the composer prepares what they do not.
  }
}

ParagraphLookahead::~ParagraphLookahead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  advance_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::unique_ptr<AheadParagraph> ParagraphLookahead::prepare(
    std::size_t p, std::map<std::string, bool, std::less<>>& missing) {
  const Story& story = *in_.story;
  const ByteRange range = (*in_.paragraphs)[p];
  const std::string_view text = std::string_view(story.text)
                                    .substr(std::min<std::size_t>(range.first, story.text.size()),
                                            range.second > range.first ? range.second - range.first : 0);
  if (text.find(kMarkerLeadByte) != std::string_view::npos) return nullptr;
  const ResolvedPara resolved = resolve_para_format(*in_.doc->styles, lookahead_para_format(story, p));
  const ParaProps& para = resolved.para;
  if (!para.nestedLineStyles.empty()) return nullptr;

  ParagraphText where;
  where.start = range.first;
  where.end = range.second;
  ClusterStyleTable table;
  table.family_missing.swap(missing);
  auto out = std::make_unique<AheadParagraph>();
  try {
    out->prep = prepare_paragraph(*in_.doc, story, where, para, resolved.chars, in_.context, in_.fonts, table,
                                  *in_.exceptions);
  } catch (...) {
    missing.swap(table.family_missing);
    throw;
  }
  missing.swap(table.family_missing);
  out->styles = std::move(table.styles);

  if (in_.columnWidth) {
    // As the composer breaks a paragraph that starts its column: the first
    // line less the first-line indent.
    const double column = *in_.columnWidth;
    const double indents = para.leftIndent + para.rightIndent;
    const auto width = [&](std::size_t k) {
      return std::max(column - (indents + (k == 0 ? para.firstLineIndent : 0)), 1.0);
    };
    const PreparedParagraph& prep = out->prep;
    const LineBreakerFn breaker =
        choose_line_breaker(para.composer, para.align, para.balanceRagged, prep.hasTab, prep.clusters.size());
    out->lines = breaker(prep.clusters, prep.hyphens, prep.params, LineWidth(width));
    // Measured as the composer measures a line it places.
    const std::span<const ShapedCluster> clusters(prep.clusters);
    out->metrics.reserve(out->lines->size());
    for (const LineBreak& lb : *out->lines) {
      const std::span<const ShapedCluster> line =
          lb.start < lb.end            ? clusters.subspan(lb.start, lb.end - lb.start)
          : lb.start < clusters.size() ? clusters.subspan(lb.start, 1)
                                       : std::span<const ShapedCluster>();
      out->metrics.push_back(line_metrics(line, prep.size, prep.leading, in_.fonts, resolved.chars.fontFamily,
                                          resolved.chars.fontStyle));
    }
  }
  return out;
}

void ParagraphLookahead::work() {
  std::map<std::string, bool, std::less<>> missing;  // font families, asked once per helper
  std::unique_lock lock(mutex_);
  for (;;) {
    advance_.wait(lock, [&] { return stop_ || (next_ < slots_.size() && next_ < taken_ + kAheadWindow); });
    if (stop_) return;
    const std::size_t p = next_++;
    if (slots_[p].state != State::Open) continue;
    prepare_slot(p, missing, lock);
  }
}

void ParagraphLookahead::prepare_slot(std::size_t p, std::map<std::string, bool, std::less<>>& missing,
                                      std::unique_lock<std::mutex>& lock) {
  slots_[p].state = State::Working;
  lock.unlock();
  std::unique_ptr<AheadParagraph> result;
  try {
    result = prepare(p, missing);
  } catch (...) {
    result = nullptr;  // the composer prepares it and meets the failure itself
  }
  lock.lock();
  slots_[p].result = std::move(result);
  slots_[p].state = slots_[p].result ? State::Ready : State::Skipped;
  ready_.notify_all();
}

AheadParagraph* ParagraphLookahead::take(std::size_t p) {
  std::unique_lock lock(mutex_);
  if (p < first_ || p >= slots_.size()) return nullptr;
  if (p + 1 > taken_) {
    for (std::size_t i = std::max(first_, taken_ > kKeptBehind ? taken_ - kKeptBehind : 0);
         i + kKeptBehind < p + 1; ++i) {
      if (slots_[i].state == State::Working) continue;
      slots_[i].result.reset();
      slots_[i].state = State::Skipped;
    }
    taken_ = p + 1;
    advance_.notify_all();
  }
  Slot& slot = slots_[p];
  if (slot.state == State::Open) {
    slot.state = State::Skipped;
    next_ = std::max(next_, p + 1);
    return nullptr;
  }
  // While a helper is on it, the composer prepares a later paragraph
  // rather than wait, so neither side idles whichever is the slower.
  while (slot.state == State::Working) {
    if (next_ < slots_.size() && next_ < taken_ + kAheadWindow && slots_[next_].state == State::Open) {
      prepare_slot(next_++, composer_missing_, lock);
      continue;
    }
    ready_.wait(lock);
  }
  return slot.state == State::Ready ? slot.result.get() : nullptr;
}

void adopt_ahead_styles(AheadParagraph& ahead, ClusterStyleTable& table) {
  if (ahead.adopted) return;
  std::vector<std::uint32_t> to;
  to.reserve(ahead.styles.size());
  for (ClusterStyle& s : ahead.styles) to.push_back(intern_cluster_style(table, std::move(s)));
  // Most paragraphs ask for styles the table holds at their own numbers.
  bool same = true;
  for (std::size_t i = 0; i < to.size() && same; ++i) same = to[i] == i;
  if (!same)
    for (ShapedCluster& c : ahead.prep.clusters)
      if (c.styleIndex < to.size()) c.styleIndex = to[c.styleIndex];
  ahead.styles.clear();
  ahead.adopted = true;
}

}  // namespace pm
