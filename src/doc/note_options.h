#pragma once
// Document-wide option records of notes and the index: footnote options with
// their separator rule, endnote options, further endnote lists and the index
// settings. Every key
// has a default, so {} and [] read as the defaults of a new document.

#include <cstdint>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/json/mapping.h"
#include "doc/enums.h"

namespace pm {

// The rule drawn above the footnotes of a frame.
struct NoteRule {
  bool on = true;
  double weight = 1.0;
  std::string color = "[Black]";
  float tint = 1.0f;
  double width = 72.0;
  double offset = 0;
  double leftIndent = 0;

  static constexpr std::string_view type_name = "NoteRule";
  template <class V>
  static void fields(V& v) {
    v("on", &NoteRule::on);
    v("weight", &NoteRule::weight);
    v("color", &NoteRule::color);
    v("tint", &NoteRule::tint);
    v("width", &NoteRule::width);
    v("offset", &NoteRule::offset);
    v("leftIndent", &NoteRule::leftIndent);
  }
  friend bool operator==(const NoteRule&, const NoteRule&) = default;
};

struct FootnoteOptions {
  NumberStyle style = NumberStyle::Arabic;
  std::uint32_t startAt = 1;
  NoteRestart restart = NoteRestart::Never;
  std::string prefix;
  std::string suffix;
  AffixIn affixIn = AffixIn::None;
  Position refPosition = Position::Superscript;
  std::string refCharStyle = "[None]";
  std::string paraStyle = "[Basic Paragraph]";
  std::string separator = "\t";
  double spaceBefore = 0;
  double spaceBetween = 0;
  FirstBaseline firstBaseline = FirstBaseline::Leading;
  double firstBaselineMin = 0;
  bool spanColumns = false;
  NoteRule rule;

  static constexpr std::string_view type_name = "FootnoteOptions";
  template <class V>
  static void fields(V& v) {
    v("style", &FootnoteOptions::style);
    v("startAt", &FootnoteOptions::startAt);
    v("restart", &FootnoteOptions::restart);
    v("prefix", &FootnoteOptions::prefix);
    v("suffix", &FootnoteOptions::suffix);
    v("affixIn", &FootnoteOptions::affixIn);
    v("refPosition", &FootnoteOptions::refPosition);
    v("refCharStyle", &FootnoteOptions::refCharStyle);
    v("paraStyle", &FootnoteOptions::paraStyle);
    v("separator", &FootnoteOptions::separator);
    v("spaceBefore", &FootnoteOptions::spaceBefore);
    v("spaceBetween", &FootnoteOptions::spaceBetween);
    v("firstBaseline", &FootnoteOptions::firstBaseline);
    v("firstBaselineMin", &FootnoteOptions::firstBaselineMin);
    v("spanColumns", &FootnoteOptions::spanColumns);
    v("rule", &FootnoteOptions::rule);
  }
  friend bool operator==(const FootnoteOptions&, const FootnoteOptions&) = default;
};

struct EndnoteOptions {
  NumberStyle style = NumberStyle::Arabic;
  std::uint32_t startAt = 1;
  std::string prefix;
  std::string suffix;
  std::string heading = "Endnotes";
  std::string headingStyle = "[Basic Paragraph]";
  std::string paraStyle = "[Basic Paragraph]";
  std::string separator = "\t";

  static constexpr std::string_view type_name = "EndnoteOptions";
  template <class V>
  static void fields(V& v) {
    v("style", &EndnoteOptions::style);
    v("startAt", &EndnoteOptions::startAt);
    v("prefix", &EndnoteOptions::prefix);
    v("suffix", &EndnoteOptions::suffix);
    v("heading", &EndnoteOptions::heading);
    v("headingStyle", &EndnoteOptions::headingStyle);
    v("paraStyle", &EndnoteOptions::paraStyle);
    v("separator", &EndnoteOptions::separator);
  }
  friend bool operator==(const EndnoteOptions&, const EndnoteOptions&) = default;
};

// An endnote list beside the document's own (`Document::endnoteStory`),
// which lists the endnotes of its stories alone: a merge gives each record
// such a list of the record's endnotes. The document's own lists the
// endnotes of every story no such list names.
struct EndnoteList {
  Id story = 0;             // the generated list
  std::vector<Id> stories;  // whose endnotes it lists, ascending

  static constexpr std::string_view type_name = "EndnoteList";
  template <class V>
  static void fields(V& v) {
    v("story", &EndnoteList::story, json::required);
    v("stories", &EndnoteList::stories);
  }
  friend bool operator==(const EndnoteList&, const EndnoteList&) = default;
};

// The settings of the generated index.
struct IndexSpec {
  Id story = 0;  // the story that holds the generated index; 0 for none
  std::string title = "Index";
  bool sectionHeadings = true;
  bool runIn = false;
  std::string followingTopic = "  ";
  std::string betweenPages = ", ";
  std::string pageRange = "\u2013";
  std::string betweenEntries = "; ";
  std::string beforeCrossRef = ". ";

  static constexpr std::string_view type_name = "IndexSpec";
  template <class V>
  static void fields(V& v) {
    v("story", &IndexSpec::story);
    v("title", &IndexSpec::title);
    v("sectionHeadings", &IndexSpec::sectionHeadings);
    v("runIn", &IndexSpec::runIn);
    v("followingTopic", &IndexSpec::followingTopic);
    v("betweenPages", &IndexSpec::betweenPages);
    v("pageRange", &IndexSpec::pageRange);
    v("betweenEntries", &IndexSpec::betweenEntries);
    v("beforeCrossRef", &IndexSpec::beforeCrossRef);
  }
  friend bool operator==(const IndexSpec&, const IndexSpec&) = default;
};

}  // namespace pm

PM_JSON_EXTERN_RECORD(pm::NoteRule)
PM_JSON_EXTERN_RECORD(pm::FootnoteOptions)
PM_JSON_EXTERN_RECORD(pm::EndnoteOptions)
PM_JSON_EXTERN_RECORD(pm::EndnoteList)
PM_JSON_EXTERN_RECORD(pm::IndexSpec)
