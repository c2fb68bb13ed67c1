// The IDML element tree over a generated 20 MB story part: reading it into
// the tree and writing it back, beside the bare pull reader and beside
// `xmllint --noout` on the same file; and every XML part of the corpus IDML
// packages read into trees; the export of a long story, and jung-math-1
// imported and exported; many styles exported and imported; and the
// 1000-page benchmark book exported, whole and its first half. Run from
// the project root so that ../shared/corpus is found.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/xml/pull_reader.h"
#include "base/zip.h"
#include "bench_book.h"
#include "doc/edit/doc_new.h"
#include "idml/export/idml_export.h"
#include "idml/import/idml_import.h"
#include "idml/xml_tree.h"

namespace {
using namespace pm;

// A story part of about 20 MB: paragraphs of character ranges with the
// attributes and references a real story has.
const std::string& generated_story() {
  static const std::string* text = [] {
    auto* s = new std::string(kXmlDeclarationLine);
    *s +=
        "<idPkg:Story xmlns:idPkg=\"http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging\" "
        "DOMVersion=\"8.0\">\n\t<Story Self=\"u1\" AppliedTOCStyle=\"n\" TrackChanges=\"false\">\n";
    for (int p = 0; s->size() < 20'000'000; ++p) {
      *s +=
          "\t\t<ParagraphStyleRange AppliedParagraphStyle=\"ParagraphStyle/Body%3aText\" "
          "Justification=\"LeftJustified\" SpaceAfter=\"6\">\n";
      for (int c = 0; c < 4; ++c) {
        *s +=
            "\t\t\t<CharacterStyleRange AppliedCharacterStyle=\"CharacterStyle/$ID/[No character style]\" "
            "PointSize=\"10.5\" FillColor=\"Color/u" +
            std::to_string(p % 50) +
            "\" Tracking=\"-5\">\n\t\t\t\t<Properties><AppliedFont type=\"string\">Minion Pro</AppliedFont>"
            "</Properties>\n\t\t\t\t<Content>Text &amp; more text, &lt;tags&gt; and \xC3\xA9l\xC3\xA8ves "
            "&#x2014; paragraph " +
            std::to_string(p) + "</Content>\n\t\t\t\t<Br/>\n\t\t\t</CharacterStyleRange>\n";
      }
      *s += "\t\t</ParagraphStyleRange>\n";
    }
    *s += "\t</Story>\n</idPkg:Story>\n";
    return s;
  }();
  return *text;
}

void set_bytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void BM_TreeRead(benchmark::State& state) {
  const std::string& text = generated_story();
  for (auto _ : state) {
    auto tree = parse_xml_dom(text);
    if (!tree) state.SkipWithError(tree.error().message.c_str());
    benchmark::DoNotOptimize(tree);
  }
  set_bytes(state, text.size());
}
BENCHMARK(BM_TreeRead)->Unit(benchmark::kMillisecond);

void BM_TreeWrite(benchmark::State& state) {
  const auto tree = parse_xml_dom(generated_story());
  std::size_t size = 0;
  for (auto _ : state) {
    std::string out(kXmlDeclarationLine);
    out.reserve(generated_story().size());
    write_xml_dom(*tree, out, 0);
    size = out.size();
    benchmark::DoNotOptimize(out);
  }
  set_bytes(state, size);
}
BENCHMARK(BM_TreeWrite)->Unit(benchmark::kMillisecond);

// Events and attributes only: what the tree reader adds is the tree.
void BM_PullReaderBare(benchmark::State& state) {
  const std::string& text = generated_story();
  for (auto _ : state) {
    xml::PullReader reader(text);
    std::size_t attributes = 0;
    for (;;) {
      auto e = reader.next();
      if (!e) {
        state.SkipWithError("read failed");
        break;
      }
      if (e->kind == xml::EventKind::Eof) break;
      if (e->kind == xml::EventKind::Start || e->kind == xml::EventKind::Empty) {
        xml::AttributeReader attrs(e->attrs);
        while (attrs.next()) ++attributes;
      }
    }
    benchmark::DoNotOptimize(attributes);
  }
  set_bytes(state, text.size());
}
BENCHMARK(BM_PullReaderBare)->Unit(benchmark::kMillisecond);

void BM_XmllintNoout(benchmark::State& state) {
  const auto path =
      std::filesystem::temp_directory_path() / ("pm_idml_bench_" + std::to_string(getpid()) + ".xml");
  std::ofstream(path, std::ios::binary) << generated_story();
  const std::string command = "xmllint --noout '" + path.string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  std::filesystem::remove(path);
  set_bytes(state, generated_story().size());
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every ".xml" entry of every corpus package, in memory.
const std::vector<std::string>& corpus_parts() {
  static const auto* parts = [] {
    auto* out = new std::vector<std::string>;
    const std::filesystem::path dir = std::filesystem::current_path() / ".." / "shared" / "corpus" / "idml";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".idml") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      auto zip = zip::Reader::open(bytes.str());
      if (!zip) continue;
      for (const std::string& name : zip->names())
        if (name.ends_with(".xml"))
          if (auto part = zip->read(name)) out->push_back(std::move(*part));
    }
    return out;
  }();
  return *parts;
}

void BM_CorpusParts(benchmark::State& state) {
  const auto& parts = corpus_parts();
  if (parts.empty()) state.SkipWithError("../shared/corpus not found");
  std::size_t bytes = 0;
  for (const std::string& p : parts) bytes += p.size();
  for (auto _ : state)
    for (const std::string& p : parts) {
      auto tree = parse_xml_dom(p);
      if (!tree) state.SkipWithError(tree.error().message.c_str());
      benchmark::DoNotOptimize(tree);
    }
  state.counters["parts"] = static_cast<double>(parts.size());
  set_bytes(state, bytes);
}
BENCHMARK(BM_CorpusParts)->Unit(benchmark::kMillisecond);

// The export of one story of `megabytes` MB (paragraphs of styled runs with
// page numbers and column breaks): twice the text should take about twice
// as long.
Document export_bench_document(std::size_t megabytes) {
  NewDocumentOptions options;
  options.title = "Bench";
  options.width = 612;
  options.height = 792;
  Document doc = document_new(options);
  Story story;
  story.id = doc.nextId + 1;
  doc.nextId = story.id;
  const std::string para = "The quick brown fox \xEE\x80\x80 jumps over the lazy dog, again and again.";
  while (story.text.size() < megabytes * 1'000'000) {
    if (!story.text.empty()) story.text += '\n';
    const std::size_t start = story.text.size();
    story.text += para;
    story.paras.push_back(ParaFormat{});
    CharFormat bold;
    bold.over.fontStyle = "Bold";
    story.chars.push_back(CharRun{10, CharFormat{}});
    story.chars.push_back(CharRun{story.text.size() - start - 10 + 1, bold});
  }
  story.chars.mut().back().len -= 1;  // the last paragraph has no line feed
  doc.stories.emplace(story.id, share(std::move(story)));
  return doc;
}

// Exports `doc` once an iteration and counts the package's size.
void run_exports(benchmark::State& state, const Shared<Document>& doc) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto idml = export_idml(doc, true);
    bytes = idml ? idml->size() : 0;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["package_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ExportStory(benchmark::State& state) {
  const Shared<Document> doc = share(export_bench_document(static_cast<std::size_t>(state.range(0))));
  run_exports(state, doc);
  set_bytes(state, doc->stories.begin()->second->text.size());
}
BENCHMARK(BM_ExportStory)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// The export's naming of the fields it leaves out, over a story of
// `paragraphs` paragraphs each setting a paragraph attribute the package
// has no form for, and runs asking for an OpenType feature without a
// switch: the walk over every paragraph and run, at its dearest.
void BM_ExportNamingUncarriedFields(benchmark::State& state) {
  NewDocumentOptions options;
  Document doc = document_new(options);
  Story story;
  story.id = doc.nextId + 1;
  doc.nextId = story.id;
  const std::string para = "The quick brown fox jumps over the lazy dog, again and again.";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (!story.text.empty()) story.text += '\n';
    const std::size_t start = story.text.size();
    story.text += para;
    ParaFormat format;
    format.para.opticalMargin = true;
    story.paras.push_back(format);
    CharFormat small_caps;
    small_caps.over.otfFeatures = std::vector<std::string>{"smcp"};
    story.chars.push_back(CharRun{10, CharFormat{}});
    story.chars.push_back(CharRun{story.text.size() - start - 10 + 1, small_caps});
  }
  story.chars.mut().back().len -= 1;
  doc.stories.emplace(story.id, share(std::move(story)));
  for (auto _ : state) {
    std::vector<std::string> warnings;
    name_uncarried_style_fields(doc, warnings);
    benchmark::DoNotOptimize(warnings);
  }
}
BENCHMARK(BM_ExportNamingUncarriedFields)
    ->Arg(16000)
    ->Arg(64000)
    ->Arg(256000)
    ->Arg(1024000)
    ->Unit(benchmark::kMillisecond);

// A document of `n` paragraph and `n` character styles, a third each with
// no parent, based on the root and based on the style before, every one
// with an attribute of its own: the style sheets' part written and read.
Document styles_document(std::size_t n) {
  Document doc = document_new(NewDocumentOptions{});
  Styles styles = *doc.styles;
  for (std::size_t i = 0; i < n; ++i) {
    ParagraphStyle p;
    p.name = "Paragraph " + std::to_string(i);
    if (i % 3 == 1) p.basedOn = "[No Paragraph Style]";
    if (i % 3 == 2) p.basedOn = "Paragraph " + std::to_string(i - 1);
    p.para.spaceAfter = static_cast<double>(i % 12);
    styles.paragraph.push_back(std::move(p));
    CharacterStyle c;
    c.name = "Character " + std::to_string(i);
    if (i % 3 == 1) c.basedOn = "[None]";
    if (i % 3 == 2) c.basedOn = "Character " + std::to_string(i - 1);
    c.chars.tracking = static_cast<double>(i % 40);
    styles.character.push_back(std::move(c));
  }
  doc.styles = share(std::move(styles));
  return doc;
}

void BM_ExportStyles(benchmark::State& state) {
  run_exports(state, share(styles_document(static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_ExportStyles)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_ImportStyles(benchmark::State& state) {
  auto bytes = export_idml(share(styles_document(static_cast<std::size_t>(state.range(0)))), true);
  if (!bytes) {
    state.SkipWithError("the styles do not export");
    return;
  }
  for (auto _ : state) {
    auto doc = import_idml(*bytes, nullptr);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["package_MB"] = static_cast<double>(bytes->size()) / 1e6;
}
BENCHMARK(BM_ImportStyles)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// jung-math-1 of the corpus (10 pages, 441 stories, 28 tables) imported,
// and the imported document exported, each on its own.
std::string jung_math_package() {
  const auto path =
      std::filesystem::current_path() / ".." / "shared" / "corpus" / "idml" / "jung-math-1.idml";
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void BM_ImportJungMath(benchmark::State& state) {
  const std::string bytes = jung_math_package();
  if (bytes.empty()) state.SkipWithError("../shared/corpus not found");
  for (auto _ : state) {
    auto doc = import_idml(bytes, nullptr);
    if (!doc) state.SkipWithError(doc.error().text().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["package_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ImportJungMath)->Unit(benchmark::kMillisecond);

void BM_ExportJungMath(benchmark::State& state) {
  const std::string bytes = jung_math_package();
  auto doc = import_idml(bytes, nullptr);
  if (!doc) {
    state.SkipWithError("jung-math-1 does not import");
    return;
  }
  run_exports(state, share(std::move(*doc)));
}
BENCHMARK(BM_ExportJungMath)->Unit(benchmark::kMillisecond);

// The benchmark book cut to its first `pages` pages, with the stories of the
// frames kept.
Document book_pages(std::size_t pages) {
  Document doc = bench::book_document();
  doc.spreads.resize(std::min(doc.spreads.size(), pages / 2));
  std::map<Id, Shared<Story>> kept;
  for (const Shared<Spread>& spread : doc.spreads)
    for (const Shared<Item>& item : spread->items)
      if (const auto* frame = std::get_if<TextFrame>(&item->content))
        if (auto it = doc.stories.find(frame->story); it != doc.stories.end()) kept.insert(*it);
  doc.stories = std::move(kept);
  return doc;
}

void BM_ExportBook(benchmark::State& state) {
  run_exports(state, share(book_pages(static_cast<std::size_t>(state.range(0)))));
}
BENCHMARK(BM_ExportBook)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
