// Which PDF pages an export writes, where each lies on its spread, its page
// boxes and the printer's marks around it.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "compose/chain.h"
#include "doc/document.h"
#include "doc/text/variable_values.h"
#include "pdf/colors.h"
#include "pdf/export_p.h"
#include "pdf/text.h"

namespace pm::pdf {

namespace {

constexpr double kCropLength = 18;
constexpr double kBleedMarkLength = 9;
// What the marks need beyond the offset or bleed: a crop mark and room for
// the page information below it.
constexpr double kMarksExtra = 18 + 6;
constexpr double kInfoSize = 6;
constexpr double kInfoDx = 6;
constexpr double kInfoDy = 10;
constexpr double kMinMarkWeight = 0.05;

struct Bleeds {
  double top = 0, bottom = 0, inside = 0, outside = 0;
};

Bleeds export_bleeds(const Document& doc, const PdfExportOptions& options) {
  if (!options.bleed) return {};
  const auto& b = doc.settings.bleed;
  return {std::fmax(b[0], 0), std::fmax(b[1], 0), std::fmax(b[2], 0), std::fmax(b[3], 0)};
}

// The distance of the marks from the trim box.
double marks_distance(const PdfExportOptions& options, const Bleeds& b) {
  return std::fmax(std::fmax(options.marks.offset, 0),
                   std::fmax(std::fmax(b.top, b.bottom), std::fmax(b.inside, b.outside)));
}

bool marks_on(const PdfExportOptions& options) {
  return options.marks.crop || options.marks.bleed || options.marks.pageInfo;
}

bool fits_float(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

std::optional<Rect> page_box(const Rect& r, const Rect& media) {
  const Rect rel{r.x0 - media.x0, r.y0 - media.y0, r.x1 - media.x0, r.y1 - media.y0};
  if (!fits_float(rel.x0) || !fits_float(rel.y0) || !fits_float(rel.x1) || !fits_float(rel.y1)) return {};
  if (!(rel.x0 <= rel.x1) || !(rel.y0 <= rel.y1)) return {};
  return rel;
}

std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return v < 10 ? "0" + s : s;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<std::size_t> parse_position(std::string_view s) {
  s = trim_ascii(s);
  if (s.empty()) return {};
  std::size_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || v == 0) return {};
  return v;
}

}  // namespace

std::size_t document_page_count(const Document& doc) {
  std::size_t n = 0;
  for (const auto& s : doc.spreads) n += s ? s->pages.size() : 0;
  return n;
}

std::optional<PagePosition> find_page(const Document& doc, std::size_t page_index) {
  // The first pages are worked out once for the whole export (its pass), so
  // that finding every page stays linear in the pages.
  std::vector<std::size_t> own;
  const std::vector<std::size_t>& first = spread_first_pages(doc, own);
  if (page_index >= first.back()) return {};
  // The last spread that starts at or before the page holds it (spreads of
  // no pages start where the next one does).
  const auto after = std::upper_bound(first.begin(), first.end() - 1, page_index);
  const auto s = static_cast<std::size_t>(after - first.begin()) - 1;
  return PagePosition{s, page_index - first[s]};
}

std::pair<double, double> largest_page_size(const Document& doc) {
  double w = 0, h = 0;
  for (const auto& s : doc.spreads)
    if (s)
      for (const Page& p : s->pages) {
        w = std::fmax(w, p.width);
        h = std::fmax(h, p.height);
      }
  return {w, h};
}

PdfResult<std::vector<ExportPage>> prepare_export_pages(const Document& doc,
                                                        const PdfExportOptions& options) {
  const std::size_t n = document_page_count(doc);
  std::vector<std::size_t> selection;
  if (options.pages) {
    selection = *options.pages;
  } else {
    selection.resize(n);
    for (std::size_t i = 0; i < n; ++i) selection[i] = i;
  }
  for (const std::size_t i : selection)
    if (i >= n) return Err(PdfExportError{PdfExportError::PageDoesNotExist{i + 1}});
  if (selection.empty()) return Err(PdfExportError{PdfExportError::NothingToExport{}});

  const Bleeds b = export_bleeds(doc, options);
  const double h = marks_distance(options, b) + kMarksExtra;
  const bool marks = marks_on(options);

  std::vector<ExportPage> out;
  out.reserve(selection.size());
  std::set<std::size_t> spreads_done;
  for (const std::size_t i : selection) {
    const PagePosition pos = *find_page(doc, i);
    const Spread& spread = *doc.spreads[pos.spread];
    ExportPage page;
    page.spread = pos.spread;
    double left_bleed = 0, right_bleed = 0;
    if (!options.spreads) {
      const Page& p = spread.pages[pos.indexInSpread];
      page.trim = Rect{p.x, 0, p.x + p.width, p.height};
      page.label = section_page_label(doc, i);
      const bool left = p.side == PageSide::Left;
      left_bleed = left ? b.outside : b.inside;
      right_bleed = left ? b.inside : b.outside;
    } else {
      if (!spreads_done.insert(pos.spread).second) continue;
      const std::size_t first = i - pos.indexInSpread;
      Rect trim{std::numeric_limits<double>::infinity(), 0, -std::numeric_limits<double>::infinity(), 0};
      for (std::size_t k = 0; k < spread.pages.size(); ++k) {
        const Page& p = spread.pages[k];
        trim.x0 = std::fmin(trim.x0, p.x);
        trim.x1 = std::fmax(trim.x1, p.x + p.width);
        trim.y1 = std::fmax(trim.y1, p.height);
        if (k) page.label += "\u2013";
        page.label += section_page_label(doc, first + k);
      }
      page.trim = trim;
      left_bleed = spread.pages.front().side == PageSide::Left ? b.outside : b.inside;
      right_bleed = spread.pages.back().side == PageSide::Left ? b.inside : b.outside;
    }
    page.bleed = Rect{page.trim.x0 - left_bleed, -b.top, page.trim.x1 + right_bleed, page.trim.y1 + b.bottom};
    page.media = marks ? Rect{page.trim.x0 - h, -h, page.trim.x1 + h, page.trim.y1 + h} : page.bleed;
    out.push_back(std::move(page));
  }
  return out;
}

std::vector<std::size_t> export_page_list(const Document& doc, const PdfExportOptions& options) {
  auto pages = prepare_export_pages(doc, options);
  std::vector<std::size_t> out;
  if (!pages) return out;
  out.reserve(pages->size());
  for (const ExportPage& p : *pages) out.push_back(p.spread);
  return out;
}

PdfResult<std::vector<std::size_t>> parse_pdf_pages(std::string_view text, std::size_t page_count) {
  const auto bad = [&] { return Err(PdfExportError{PdfExportError::BadPageRange{std::string(text)}}); };
  const std::string_view whole = trim_ascii(text);
  if (whole.size() == 3 && (whole[0] | 0x20) == 'a' && (whole[1] | 0x20) == 'l' && (whole[2] | 0x20) == 'l') {
    std::vector<std::size_t> all(page_count);
    for (std::size_t i = 0; i < page_count; ++i) all[i] = i;
    return all;
  }
  // Read every part before checking page numbers, so that a malformed part
  // is reported as such wherever it stands.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view part = rest.substr(0, comma);
    const std::size_t dash = part.find('-');
    if (dash == std::string_view::npos) {
      const auto v = parse_position(part);
      if (!v) return bad();
      ranges.emplace_back(*v, *v);
    } else {
      const auto a = parse_position(part.substr(0, dash));
      const auto z = parse_position(part.substr(dash + 1));
      if (!a || !z) return bad();
      ranges.emplace_back(*a, *z);
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  for (const auto& [a, z] : ranges)
    for (const std::size_t v : {a, z})
      if (v > page_count) return Err(PdfExportError{PdfExportError::PageDoesNotExist{v}});
  std::vector<std::size_t> out;
  std::vector<bool> taken(page_count, false);
  const auto take = [&](std::size_t number) {
    if (!taken[number - 1]) {
      taken[number - 1] = true;
      out.push_back(number - 1);
    }
  };
  for (const auto& [a, z] : ranges) {
    // A range written backwards runs backwards, as page-range syntax elsewhere does.
    if (a <= z)
      for (std::size_t v = a; v <= z; ++v) take(v);
    else
      for (std::size_t v = a; v >= z; --v) take(v);
  }
  return out;
}

std::optional<PageSettings> export_page_settings(const ExportPage& page) {
  const auto w = static_cast<float>(std::fmax(page.media.width(), 1));
  const auto h = static_cast<float>(std::fmax(page.media.height(), 1));
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return {};
  PageSettings s;
  s.width = w;
  s.height = h;
  s.trim_box = page_box(page.trim, page.media);
  s.bleed_box = page_box(page.bleed, page.media);
  return s;
}

void draw_printer_marks(PdfExportContext& ctx, PageSurface& surface, const ExportPage& page,
                        const std::string& title, std::optional<std::int64_t> time) {
  const PdfExportOptions& o = *ctx.options;
  const Document& doc = *ctx.document;
  const Bleeds b = export_bleeds(doc, o);
  const double d = marks_distance(o, b);
  const Rect& t = page.trim;
  const Rect& bl = page.bleed;
  const PdfColor registration = pdf_color(Cmyk{1, 1, 1, 1}, ctx.cmykToRgb);

  Path marks;
  const auto segment = [&](double x0, double y0, double x1, double y1) {
    marks.verbs.push_back(Path::Verb::Move);
    marks.points.push_back({static_cast<float>(x0), static_cast<float>(y0)});
    marks.verbs.push_back(Path::Verb::Line);
    marks.points.push_back({static_cast<float>(x1), static_cast<float>(y1)});
  };
  struct Corner {
    double x, y, bx, by, dx, dy;
  };
  const Corner corners[] = {{t.x0, t.y0, bl.x0, bl.y0, -1, -1},
                            {t.x0, t.y1, bl.x0, bl.y1, -1, 1},
                            {t.x1, t.y0, bl.x1, bl.y0, 1, -1},
                            {t.x1, t.y1, bl.x1, bl.y1, 1, 1}};
  if (o.marks.crop)
    for (const Corner& c : corners) {
      segment(c.x + c.dx * d, c.y, c.x + c.dx * (d + kCropLength), c.y);
      segment(c.x, c.y + c.dy * d, c.x, c.y + c.dy * (d + kCropLength));
    }
  const bool has_bleed = bl.x0 < t.x0 || bl.y0 < t.y0 || bl.x1 > t.x1 || bl.y1 > t.y1;
  if (o.marks.bleed && has_bleed)
    for (const Corner& c : corners) {
      segment(c.x + c.dx * d, c.by, c.x + c.dx * (d + kBleedMarkLength), c.by);
      segment(c.bx, c.y + c.dy * d, c.bx, c.y + c.dy * (d + kBleedMarkLength));
    }
  if (!marks.empty()) {
    StrokeStyle style;
    style.width = static_cast<float>(std::fmax(o.marks.weight, kMinMarkWeight));
    style.miter_limit = 4;
    style.cap = LineCap::Butt;
    style.join = LineJoin::Miter;
    surface.set_fill(std::nullopt);
    surface.set_stroke(Paint{registration}, style, 1);
    surface.draw_path(marks);
  }
  if (o.marks.pageInfo) {
    std::string text = title + "    Page " + page.label;
    if (time) text += "    " + format_utc_minutes(*time) + " UTC";
    draw_label_text(ctx, surface, text, Point{t.x0 + d + kInfoDx, t.y1 + d + kInfoDy}, kInfoSize,
                    registration);
  }
}

std::int64_t clamp_to_years(std::int64_t seconds) {
  const std::int64_t lo = days_from_civil(0, 1, 1) * 86400;
  const std::int64_t hi = days_from_civil(9999, 12, 31) * 86400 + 86399;
  return std::clamp(seconds, lo, hi);
}

std::string format_utc_minutes(std::int64_t seconds) {
  seconds = clamp_to_years(seconds);
  const std::int64_t days = floor_div(seconds, 86400);
  const std::int64_t secs = seconds - days * 86400;
  std::int64_t y = 0;
  unsigned m = 0, d = 0;
  civil_from_days(days, y, m, d);
  std::string year = std::to_string(y);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + "-" + two_digits(static_cast<int>(m)) + "-" + two_digits(static_cast<int>(d)) + " " +
         two_digits(static_cast<int>(secs / 3600)) + ":" + two_digits(static_cast<int>(secs / 60 % 60));
}

}  // namespace pm::pdf
