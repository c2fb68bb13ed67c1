#include "doc/text/story_rewrite.h"

#include <algorithm>
#include <cstring>

#include "base/utf8.h"
#include "doc/text/attrs_ops.h"
#include "doc/text/story_ops.h"

namespace pm {

namespace {

// The last byte of the marker (EE 80 xx) of each kind with entries, in the
// order of StoryRewriter::next_: footnotes, endnotes, text anchors,
// cross-references, index markers, anchored objects, editorial notes.
constexpr unsigned char kKindLast[7] = {0x8A, 0x8F, 0x8B, 0x8C, 0x8D, 0x8E, 0x90};

int kind_index(unsigned char last) {
  for (int i = 0; i < 7; ++i)
    if (kKindLast[i] == last) return i;
  return -1;
}

constexpr unsigned char kTableLast = 0x89;

const std::vector<CharRun>& runs_or_default(const Story& story) {
  static const std::vector<CharRun>* const fallback =
      new std::vector<CharRun>{CharRun{0, shared_char_format_default()}};
  return story.chars.empty() ? *fallback : story.chars.vec();
}

// The next line feed or marker lead byte in text[from, end), or end.
std::size_t next_special(std::string_view text, std::size_t from, std::size_t end, std::size_t& lf,
                         std::size_t& lead) {
  auto find = [&](char c, std::size_t& cached) {
    if (cached >= from && cached != SIZE_MAX) return cached;
    const void* hit = std::memchr(text.data() + from, c, end - from);
    cached = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : end;
    return cached;
  };
  return std::min(find('\n', lf), find('\xEE', lead));
}

}  // namespace

StoryRewriter::StoryRewriter(const Story& old, std::set<Id> keep_anchors)
    : old_(old), runs_(runs_or_default(old)), keep_anchors_(std::move(keep_anchors)) {
  out_.text.reserve(old.text.size());
  out_.paras.reserve(old.paras.size());
  out_.paras.push_back(old_para(0));
  next_note_ = next_note_id(old.notes);
  next_endnote_ = next_note_id(old.endnotes);
  next_anchor_ = next_text_anchor_id(old);
  next_editorial_ = next_editorial_id(old.editorial);
}

const Shared<ParaFormat>& StoryRewriter::old_para(std::size_t index) const {
  static const Shared<ParaFormat>* const fallback = new Shared<ParaFormat>(share(para_format_default()));
  if (old_.paras.empty()) return *fallback;
  return old_.paras.shared(std::min(index, old_.paras.size() - 1));
}

void StoryRewriter::push_paragraph(const Shared<ParaFormat>& format) {
  out_.paras.push_back(format);
  para_linked_ = false;
}

std::size_t StoryRewriter::run_holding(std::size_t byte) {
  while (run_ > 0 && byte < run_start_) {
    --run_;
    run_start_ -= runs_[run_].len;
  }
  while (run_ + 1 < runs_.size() && (runs_[run_].len == 0 || byte >= run_start_ + runs_[run_].len)) {
    run_start_ += runs_[run_].len;
    ++run_;
  }
  return run_;
}

void StoryRewriter::append_run(std::uint64_t len, std::size_t run, const CharAttrs* overlay) {
  if (len == 0) return;
  if (!out_.chars.empty() && run == last_run_ && overlay == last_overlay_) {
    out_.chars.mut().back().len += len;
    return;
  }
  last_run_ = run;
  last_overlay_ = overlay;
  CharFormat format = runs_[run].format;
  if (overlay) char_attrs_overlay(format.over, *overlay);
  if (!out_.chars.empty() && out_.chars.back().format == format)
    out_.chars.mut().back().len += len;
  else
    out_.chars.push_back(CharRun{len, std::move(format)});
}

void StoryRewriter::fresh_mark(unsigned char last) {
  switch (kind_index(last)) {
    case 0:
      out_.notes.push_back(share(Footnote{next_note_++, story_new(0)}));
      break;
    case 1:
      out_.endnotes.push_back(share(Footnote{next_endnote_++, story_new(0)}));
      break;
    case 2: {
      const Id id = next_anchor_++;
      out_.anchors.push_back(share(TextAnchor{id, text_anchor_name(id)}));
      break;
    }
    case 3:
      out_.xrefs.push_back(share(CrossRef{}));
      break;
    case 4:
      out_.indexRefs.push_back(share(IndexRef{}));
      break;
    case 5:
      out_.objects.push_back(share(anchored_object_default()));
      break;
    case 6:
      out_.editorial.push_back(share(EditorialNote{next_editorial_++, {}, {}}));
      break;
    default:
      break;
  }
}

namespace {

// The entry of the old list, or a fresh one where a damaged story has fewer
// entries than markers.
template <class T, class Fresh>
void copy_entry(std::vector<Shared<T>>& out, const std::vector<Shared<T>>& old, std::size_t index,
                Fresh fresh) {
  if (index < old.size())
    out.push_back(old[index]);
  else
    fresh();
}

}  // namespace

void StoryRewriter::copy_to(std::size_t end) {
  if (end <= pos_) return;
  const std::string_view text = old_.text;
  out_.text.append(text, pos_, end - pos_);
  for (std::size_t b = pos_; b < end;) {
    const std::size_t r = run_holding(b);
    const std::size_t run_end = r + 1 < runs_.size() ? run_start_ + runs_[r].len : end;
    const std::size_t n = std::min(end, std::max(run_end, b + 1)) - b;
    append_run(n, r, nullptr);
    b += n;
  }
  std::size_t lf = SIZE_MAX, lead = SIZE_MAX;
  for (std::size_t at = next_special(text, pos_, end, lf, lead); at < end;
       at = next_special(text, at + 1, end, lf, lead)) {
    if (text[at] == '\n') {
      ++para_;
      push_paragraph(old_para(para_));
      continue;
    }
    if (at + 2 >= end || static_cast<unsigned char>(text[at + 1]) != 0x80) continue;
    const auto last = static_cast<unsigned char>(text[at + 2]);
    if (last == kTableLast) {
      // The paragraph that now holds a table's anchor takes its link.
      if (!para_linked_ && para_ < old_.paras.size() && old_.paras[para_].table) {
        out_.paras.mut().back().table = old_.paras[para_].table;
        para_linked_ = true;
      }
      continue;
    }
    const int kind = kind_index(last);
    if (kind < 0) continue;
    const std::size_t index = next_[kind]++;
    auto fresh = [&] { fresh_mark(last); };
    switch (kind) {
      case 0:
        copy_entry(out_.notes, old_.notes, index, fresh);
        break;
      case 1:
        copy_entry(out_.endnotes, old_.endnotes, index, fresh);
        break;
      case 2:
        copy_entry(out_.anchors, old_.anchors, index, fresh);
        break;
      case 3:
        copy_entry(out_.xrefs, old_.xrefs, index, fresh);
        break;
      case 4:
        copy_entry(out_.indexRefs, old_.indexRefs, index, fresh);
        break;
      case 5:
        copy_entry(out_.objects, old_.objects, index, fresh);
        break;
      default:
        copy_entry(out_.editorial, old_.editorial, index, fresh);
        break;
    }
  }
  pos_ = end;
}

void StoryRewriter::skip_to(std::size_t end) {
  if (end <= pos_) return;
  const std::string_view text = old_.text;
  std::size_t lf = SIZE_MAX, lead = SIZE_MAX;
  for (std::size_t at = next_special(text, pos_, end, lf, lead); at < end;
       at = next_special(text, at + 1, end, lf, lead)) {
    if (text[at] == '\n') {
      ++para_;
      continue;
    }
    if (at + 2 >= end || static_cast<unsigned char>(text[at + 1]) != 0x80) continue;
    const int kind = kind_index(static_cast<unsigned char>(text[at + 2]));
    if (kind < 0) continue;
    const std::size_t index = next_[kind]++;
    if (kind == 2 && index < old_.anchors.size() && keep_anchors_.count(old_.anchors[index]->id))
      kept_.push_back({run_holding(at), index});
  }
  pos_ = end;
}

void StoryRewriter::replace(std::size_t start, std::size_t end, std::string_view text,
                            const CharAttrs* overlay) {
  const std::string_view old_text = old_.text;
  start = std::max(utf8::floor_char_boundary(old_text, std::min(start, old_text.size())), pos_);
  end = std::max(utf8::floor_char_boundary(old_text, std::min(end, old_text.size())), start);
  copy_to(start);

  // The format the range starts in: its first character's, or for an empty
  // range the character's before it.
  std::size_t run = runs_.size() - 1;
  if (!old_text.empty()) run = run_holding(start < end ? start : start > 0 ? start - 1 : 0);
  if (empty_run_ == SIZE_MAX) empty_run_ = run;
  const std::size_t para = para_;
  skip_to(end);

  out_.text.append(text);
  append_run(text.size(), run, text.empty() ? nullptr : overlay);
  std::size_t lf = SIZE_MAX, lead = SIZE_MAX;
  for (std::size_t at = next_special(text, 0, text.size(), lf, lead); at < text.size();
       at = next_special(text, at + 1, text.size(), lf, lead)) {
    if (text[at] == '\n')
      push_paragraph(old_para(para));
    else if (at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80)
      fresh_mark(static_cast<unsigned char>(text[at + 2]));
  }

  const std::string anchor = kept_.empty() ? std::string() : marker_text(kMarkAnchor);
  for (const Kept& k : kept_) {
    out_.text.append(anchor);
    append_run(anchor.size(), k.run, nullptr);
    out_.anchors.push_back(old_.anchors[k.entry]);
  }
  kept_.clear();
  ++replaced_;
}

std::size_t StoryRewriter::new_offset(std::size_t old_offset) const {
  return out_.text.size() + (std::max(old_offset, pos_) - pos_);
}

Story StoryRewriter::finish() {
  copy_to(old_.text.size());
  // Entries beyond the markers of a damaged story stay where they were.
  auto rest = [](auto& out, const auto& old, std::size_t from) {
    for (std::size_t i = from; i < old.size(); ++i) out.push_back(old[i]);
  };
  rest(out_.notes, old_.notes, next_[0]);
  rest(out_.endnotes, old_.endnotes, next_[1]);
  rest(out_.anchors, old_.anchors, next_[2]);
  rest(out_.xrefs, old_.xrefs, next_[3]);
  rest(out_.indexRefs, old_.indexRefs, next_[4]);
  rest(out_.objects, old_.objects, next_[5]);
  rest(out_.editorial, old_.editorial, next_[6]);
  if (out_.chars.empty())
    out_.chars.push_back(CharRun{0, runs_[empty_run_ == SIZE_MAX ? runs_.size() - 1 : empty_run_].format});
  out_.id = old_.id;
  out_.frames = old_.frames;
  out_.direction = old_.direction;
  out_.vertical = old_.vertical;
  out_.rev = old_.rev + 1;
  out_.tables = old_.tables;
  out_.link = old_.link;
  if (!out_.tables.empty()) story_fix_table_paragraphs(out_);
  return std::move(out_);
}

}  // namespace pm
