// `story.setText` of a story of N paragraphs, each holding one footnote,
// with the first footnote's mark moved to the last paragraph: the changed
// middle is the whole story, and every footnote keeps its own text. The
// same with every second of N anchors moved to its paragraph's start, and
// a long story (7,464 paragraphs, 3.35 MB, 2,000 notes) whose first 50
// paragraphs move to its end. The counters say how many records kept their
// own mark and whether the answer warned that they took them in order. Two
// shapes where no paragraph stands once on each side, so that the stages
// cannot cut the middle: N identical paragraphs with every second anchor
// moved, and one paragraph set to a story of N with it, a word changed, as
// the (N/2)th; each with the peak memory the command adds. Then
// 100 keys typed before N hyperlinked words, which the links follow; the
// resident memory 200 keys before 16,000 links add (the undo steps), and
// the middle half of a story re-cased with and without three footnotes
// there, beside words that stand around every note or not. The
// instructions of a command alone (a leading '*' would also match the
// guarded edit's instance inside it, which toggles collection off again):
//   taskset -c 0 valgrind --tool=callgrind --toggle-collect='pm::handle_story_set_text*'
//     ./set_text_bench --benchmark_filter='BM_SetTextOneOfNMarksMoved/16000'

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_memory.h"
#include "doc/edit/doc_frames.h"
#include "doc/edit/doc_new.h"
#include "doc/story_marks.h"
#include "doc/text/story_ops.h"
#include "engine/cmd/text/story.h"
#include "engine/engine.h"
#include "engine/runner.h"

namespace pm {
namespace {

// Whether the answer warns of records taken in order.
bool warned(const CommandResult& r) {
  if (!r) return false;
  const json::Value* list = r->find("warnings");
  return list && list->is_array() && !list->as_array().empty();
}

std::string paragraphs(std::size_t n, std::size_t marked_from, bool mark_last) {
  const std::string mark = marker_text(kMarkFootnote);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += '\n';
    text += "Paragraph " + std::to_string(i) + " holds plain words for the diff to walk over.";
    if (i >= marked_from) text += mark;
  }
  if (mark_last) text += mark;
  return text;
}

// Starts the peak resident memory (VmHWM) again from what is resident now,
// the heap's free pages first given back, so that what a command takes
// shows however much earlier runs left free.
void reset_peak() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", clear);
    std::fclose(clear);
  }
}

// `story.setText` of the one story of a new document, from `from` to `to`,
// each time in an engine of its own; `look(now, then, answer)`, outside the
// timing, reads the story after and before it. The counter peak_MB is the
// most the resident memory rose above its level before a command.
template <class Look>
void run_set_text(benchmark::State& state, const std::string& from, const std::string& to, Look look) {
  NewDocumentOptions o;
  Document doc = document_new(o);
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, "",
                                   para_format_default());
  if (!made) return state.SkipWithError("no frame");
  const Id story = made->second;
  if (!story_set_text(doc, story, from)) return state.SkipWithError("no text");
  json::Object args;
  args.insert_or_assign("story", json::Value(story));
  args.insert_or_assign("text", json::Value(to));
  const json::Value set(std::move(args));
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    reset_peak();
    const double resident = bench::status_mb("VmRSS");
    state.ResumeTiming();
    const auto r = run_command(engine, "story.setText", set);
    state.PauseTiming();
    peak = std::max(peak, bench::status_mb("VmHWM") - resident);
    if (!r) state.SkipWithError("story.setText failed");
    look(*engine.active_slot()->document->stories.at(story), *doc.stories.at(story), r);
    engine = Engine();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
}

// How many records kept their own mark, record j now being record
// j + `shift` then, and whether the answer warned.
template <class Records>
void count_kept(benchmark::State& state, const Records& now, const Records& then, std::size_t shift,
                const CommandResult& r) {
  std::size_t kept = 0;
  for (std::size_t j = 0; j < now.size() && j < then.size(); ++j)
    kept += same(now[j], then[(j + shift) % then.size()]) ? 1 : 0;
  state.counters["kept"] = double(kept);
  state.counters["warned"] = warned(r) ? 1 : 0;
}

void BM_SetTextOneOfNMarksMoved(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  run_set_text(state, paragraphs(n, 0, false), paragraphs(n, 1, true),
               [&](const Story& now, const Story& then, const CommandResult& r) {
                 // The first note now stands last, the others as they stood.
                 count_kept(state, now.notes, then.notes, 1, r);
               });
}
BENCHMARK(BM_SetTextOneOfNMarksMoved)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

// A document of one story of N words, each under a hyperlink of its own.
Document linked_words(std::size_t n, Id& story) {
  NewDocumentOptions o;
  Document doc = document_new(o);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "word" + std::to_string(i) + " ";
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, text,
                                   para_format_default());
  if (!made) return doc;
  story = made->second;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t end = text.find(' ', at);
    doc.hyperlinks.push_back(Hyperlink{++doc.nextId, "l" + std::to_string(i),
                                       HyperlinkSourceText{story, at, end}, DestUrl{"https://example.org/"}});
    at = end + 1;
  }
  return doc;
}

json::Value caret_at_start(Id story) {
  json::Object select;
  select.insert_or_assign("story", json::Value(story));
  select.insert_or_assign("anchor", json::Value(std::uint64_t(0)));
  return json::Value(std::move(select));
}

json::Value key(const char* text) {
  json::Object key;
  key.insert_or_assign("text", json::Value(text));
  return json::Value(std::move(key));
}

// A key typed at the start of a story of N words, each under a hyperlink of
// its own: every link after the caret moves with the text.
void BM_TypeBeforeNHyperlinks(benchmark::State& state) {
  Id story = 0;
  const Document doc = linked_words(static_cast<std::size_t>(state.range(0)), story);
  for (auto _ : state) {
    state.PauseTiming();
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(engine, "text.select", caret_at_start(story));
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i)
      if (!run_command(engine, "text.insert", key("x"))) state.SkipWithError("text.insert failed");
    state.PauseTiming();
    engine = Engine();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeBeforeNHyperlinks)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The resident memory that N keys typed before 16,000 linked words add: the
// undo steps they leave. One run, in a fresh process for a clean figure:
//   set_text_bench --benchmark_filter=BM_MemoryOfKeysBefore16000Hyperlinks/200
void BM_MemoryOfKeysBefore16000Hyperlinks(benchmark::State& state) {
  Id story = 0;
  const Document doc = linked_words(16000, story);
  double grown = 0;
  for (auto _ : state) {
    Engine engine = engine_new();
    add_document(engine, doc_slot_new(doc));
    (void)run_command(engine, "text.select", caret_at_start(story));
    (void)run_command(engine, "text.insert", key("x"));
    const double before = bench::status_mb("VmRSS");
    for (int i = 0; i < state.range(0); ++i)
      if (!run_command(engine, "text.insert", key("x"))) state.SkipWithError("text.insert failed");
    grown = bench::status_mb("VmRSS") - before;
    state.PauseTiming();
    engine = Engine();
    state.ResumeTiming();
  }
  state.counters["rss_growth_MB"] = grown;
}
BENCHMARK(BM_MemoryOfKeysBefore16000Hyperlinks)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// A story of 2,000 paragraphs, `notes` footnotes among its middle half, set
// again with that half upper-cased: each note stays with its mark.
std::string noted_paragraphs(std::size_t notes, bool recased) {
  const std::string mark = marker_text(kMarkFootnote);
  std::string text;
  for (std::size_t i = 0; i < 2000; ++i) {
    if (i > 0) text += '\n';
    std::string line = "Paragraph " + std::to_string(i) + " holds plain words for the diff to walk over.";
    if (recased && i >= 500 && i < 1500)
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text += line;
    for (std::size_t k = 1; k <= notes; ++k)
      if (i == 500 + k * 1000 / (notes + 1)) text += mark;
  }
  return text;
}

// `story.setText` of the story text_of(notes, false) set to
// text_of(notes, true): each note stays with its mark, in order.
void run_recased(benchmark::State& state, std::string (*text_of)(std::size_t, bool)) {
  const auto notes = static_cast<std::size_t>(state.range(0));
  run_set_text(
      state, text_of(notes, false), text_of(notes, true),
      [&](const Story& now_story, const Story& then_story, const CommandResult&) {
        const auto& now = now_story.notes;
        const auto& then = then_story.notes;
        if (now.size() != notes || !std::equal(now.begin(), now.end(), then.begin(), then.end(),
                                               [](const auto& a, const auto& b) { return same(a, b); }))
          state.SkipWithError("the notes did not keep their marks");
      });
}
void BM_SetTextRecasedMiddleHalf(benchmark::State& state) { run_recased(state, noted_paragraphs); }
BENCHMARK(BM_SetTextRecasedMiddleHalf)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The same story with its notes among the same words (each paragraph ends
// "words for the diff to walk over." and the next begins "Paragraph"), so
// that no note is told apart by them: the character diff places them.
std::string noted_alike_paragraphs(std::size_t notes, bool recased) {
  const std::string mark = marker_text(kMarkFootnote);
  std::string text;
  for (std::size_t i = 0; i < 2000; ++i) {
    if (i > 0) text += '\n';
    std::string line = "Paragraph " + std::to_string(i) + " holds plain words for the diff to walk over.";
    for (std::size_t k = 1; k <= notes; ++k)
      if (i == 500 + k * 1000 / (notes + 1)) line.insert(line.find(" for the diff"), mark);
    // The marks' bytes are no letters: they stay as they are.
    if (recased && i >= 500 && i < 1500)
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text += line;
  }
  return text;
}

void BM_SetTextRecasedMiddleHalfAmongTheSameWords(benchmark::State& state) {
  run_recased(state, noted_alike_paragraphs);
}
BENCHMARK(BM_SetTextRecasedMiddleHalfAmongTheSameWords)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// A story of N paragraphs, each holding a text anchor at its end, set again
// with every second anchor moved to its paragraph's start.
std::string anchored_paragraphs(std::size_t n, bool moved) {
  const std::string mark = marker_text(kMarkAnchor);
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += '\n';
    const std::string line = "Paragraph " + std::to_string(i) + " holds an anchor.";
    text += moved && i % 2 == 1 ? mark + line : line + mark;
  }
  return text;
}

void BM_SetTextEverySecondAnchorMoved(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  run_set_text(state, anchored_paragraphs(n, false), anchored_paragraphs(n, true),
               [&](const Story& now, const Story& then, const CommandResult& r) {
                 count_kept(state, now.anchors, then.anchors, 0, r);
               });
}
BENCHMARK(BM_SetTextEverySecondAnchorMoved)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

// N paragraphs of the same words, each holding a text anchor at its end,
// set again with every second anchor moved to its paragraph's start: no
// paragraph stands once, so one diff takes the whole middle.
std::string identical_anchored_paragraphs(std::size_t n, bool moved) {
  const std::string mark = marker_text(kMarkAnchor);
  const std::string line = "A paragraph of the same words as every other.";
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += '\n';
    text += moved && i % 2 == 1 ? mark + line : line + mark;
  }
  return text;
}

void BM_SetTextIdenticalParagraphsEverySecondAnchorMoved(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  run_set_text(state, identical_anchored_paragraphs(n, false), identical_anchored_paragraphs(n, true),
               [&](const Story& now, const Story& then, const CommandResult& r) {
                 count_kept(state, now.anchors, then.anchors, 0, r);
               });
}
BENCHMARK(BM_SetTextIdenticalParagraphsEverySecondAnchorMoved)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

// A story of one paragraph holding a footnote, set to N paragraphs with it,
// a word changed, as the (N/2)th: a diff of a short side against a long one.
std::string one_noted_paragraph(std::size_t i, const char* word) {
  return "Paragraph " + std::to_string(i) + " holds " + word + " words for the diff to walk over." +
         marker_text(kMarkFootnote);
}

void BM_SetTextOneParagraphToNWithIt(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::string to;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) to += '\n';
    to += i == n / 2 ? one_noted_paragraph(i, "other")
                     : "Paragraph " + std::to_string(i) + " holds plain words for the diff to walk over.";
  }
  run_set_text(state, one_noted_paragraph(n / 2, "plain"), to,
               [&](const Story& now, const Story& then, const CommandResult& r) {
                 count_kept(state, now.notes, then.notes, 0, r);
               });
}
BENCHMARK(BM_SetTextOneParagraphToNWithIt)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(10000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond);

// A long story: 7,464 paragraphs of about 450 bytes (3.35 MB), 2,000
// footnotes spread evenly, and its first `moved` paragraphs (14 notes among
// the first 50) moved to its end, as a script that reorders a story sends
// it: every note stays with its paragraph.
constexpr std::size_t kLongParagraphs = 7464, kLongNotes = 2000;

std::string long_paragraph(std::size_t i, bool noted) {
  static const char* const words[] = {"page",  "layout", "the",   "of",     "printer", "column", "margin",
                                      "grid",  "a",      "story", "frame",  "and",     "text",   "booklet",
                                      "proof", "ink",    "paper", "spread", "in",      "type",   "lines"};
  std::string out = "Paragraph " + std::to_string(i) + ":";
  std::uint32_t seed = std::uint32_t(i) * 2654435761u + 1;
  while (out.size() < 440) {
    seed = seed * 1103515245u + 12345u;
    out += ' ';
    out += words[(seed >> 16) % std::size(words)];
    if (noted && out.size() >= 220) out += marker_text(kMarkFootnote), noted = false;
  }
  return out + ".";
}

std::string long_story(std::size_t moved) {
  std::vector<bool> noted(kLongParagraphs, false);
  for (std::size_t k = 0; k < kLongNotes; ++k) noted[k * kLongParagraphs / kLongNotes] = true;
  std::string text;
  for (std::size_t n = 0; n < kLongParagraphs; ++n) {
    const std::size_t i = (n + moved) % kLongParagraphs;
    if (n > 0) text += '\n';
    text += long_paragraph(i, noted[i]);
  }
  return text;
}

void BM_SetTextLongStoryFirstParagraphsMoved(benchmark::State& state) {
  const auto moved = static_cast<std::size_t>(state.range(0));
  // The notes of the moved paragraphs come last.
  std::size_t moved_notes = 0;
  for (std::size_t k = 0; k < kLongNotes; ++k)
    moved_notes += k * kLongParagraphs / kLongNotes < moved ? 1 : 0;
  run_set_text(state, long_story(0), long_story(moved),
               [&](const Story& now, const Story& then, const CommandResult& r) {
                 count_kept(state, now.notes, then.notes, moved_notes, r);
               });
}
BENCHMARK(BM_SetTextLongStoryFirstParagraphsMoved)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

// `story.get` of a story of 1 MB of two-byte text: the answer carries it.
void BM_StoryGetOfTwoByteText(benchmark::State& state) {
  NewDocumentOptions o;
  Document doc = document_new(o);
  std::string text;
  while (text.size() < (1u << 20)) text += "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 ";
  const auto made = new_text_frame(doc, SpreadList::Doc, 0, Rect{36, 36, 300, 300}, std::nullopt, text,
                                   para_format_default());
  if (!made) return state.SkipWithError("no frame");
  json::Object args;
  args.insert_or_assign("story", json::Value(made->second));
  const json::Value get(std::move(args));
  Engine engine = engine_new();
  add_document(engine, doc_slot_new(doc));
  (void)run_command(engine, "story.get", get);  // composed once
  for (auto _ : state) {
    auto r = run_command(engine, "story.get", get);
    if (!r) state.SkipWithError("story.get failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StoryGetOfTwoByteText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pm

BENCHMARK_MAIN();
