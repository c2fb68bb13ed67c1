// PDF/X-4: the output intent appended to a finished file as one incremental
// update, and the check of the final bytes against the standard's rules.

#include <string>
#include <string_view>

#include "color/cms/generic_cmyk.h"
#include "pdf/finish.h"
#include "pdf/objects.h"
#include "pdf/pdf_bytes.h"
#include "pdf/rgb_scan.h"

namespace pm::pdf {

namespace {

constexpr std::string_view kProfileDescription = "Pressmere Generic CMYK (SWOP-like)";
constexpr std::string_view kIccRegistry = "http://www.color.org";
constexpr std::string_view kPdfxIdNamespace = "http://www.npes.org/pdfx/ns/id/";
constexpr std::string_view kInfoEntries = "/GTS_PDFXVersion(PDF/X-4)/Trapped/False";

// The dictionary body with `entries` added before its closing ">>".
std::string with_entries(std::string_view body, std::string_view entries) {
  std::size_t end = *dict_end_position(body);
  std::string out(trim_pdf_space(body.substr(0, end)));
  out += entries;
  out += body.substr(end);
  return std::string(trim_pdf_space(out));
}

// The metadata stream with the PDF/X identification added to its packet.
Result<std::string> metadata_with_pdfx_id(std::string_view body) {
  std::size_t stream = body.find("stream");
  std::size_t endstream = body.rfind("endstream");
  if (stream == std::string_view::npos || endstream == std::string_view::npos)
    return Err("the metadata is not a stream");
  std::string_view dict = body.substr(0, stream);
  if (dict.find("/Filter") != std::string_view::npos) return Err("the metadata stream is compressed");
  std::size_t data_start = stream + 6;
  while (data_start < body.size() && (body[data_start] == '\r' || body[data_start] == '\n')) ++data_start;
  if (endstream < data_start) return Err("the metadata stream is malformed");
  std::string_view data = body.substr(data_start, endstream - data_start);
  while (!data.empty() && is_pdf_space(data.back())) data.remove_suffix(1);

  std::string packet(data);
  constexpr std::string_view kRdfEnd = "</rdf:RDF>";
  if (std::size_t at = packet.find(kRdfEnd); at != std::string::npos) {
    std::string description = "<rdf:Description rdf:about=\"\" xmlns:pdfxid=\"";
    description += kPdfxIdNamespace;
    description += "\"><pdfxid:GTS_PDFXVersion>PDF/X-4</pdfxid:GTS_PDFXVersion></rdf:Description>";
    packet.insert(at, description);
  }

  std::size_t length = dict.find("/Length");
  if (length == std::string_view::npos) return Err("the metadata stream has no length");
  std::size_t after = length + 7;
  while (after < dict.size() && is_pdf_space(dict[after])) ++after;
  while (after < dict.size() && dict[after] >= '0' && dict[after] <= '9') ++after;
  // An indirect length ("12 0 R") goes as a whole: the new one is direct.
  {
    std::size_t i = after;
    auto skip_space = [&] {
      while (i < dict.size() && is_pdf_space(dict[i])) ++i;
    };
    auto skip_digits = [&] {
      std::size_t start = i;
      while (i < dict.size() && dict[i] >= '0' && dict[i] <= '9') ++i;
      return i > start;
    };
    skip_space();
    if (skip_digits()) {
      skip_space();
      if (i < dict.size() && dict[i] == 'R') after = i + 1;
    }
  }
  std::string new_dict(dict.substr(0, length));
  new_dict += "/Length ";
  new_dict += std::to_string(packet.size());
  new_dict += dict.substr(after);
  std::string out(trim_pdf_space(new_dict));
  out += "\nstream\n";
  out += packet;
  out += "\nendstream";
  return out;
}

std::size_t count_occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
    ++n;
  return n;
}

bool contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

}  // namespace

Result<Bytes> add_pdfx_output_intent(const Bytes& bytes, std::string_view title) {
  std::string_view file = as_text(bytes);
  TrailerInfo trailer = PM_TRY(read_last_trailer(file));
  const std::uint64_t s = trailer.size;
  const std::uint64_t r = trailer.root;
  if (s + 3 > UINT32_MAX || r > UINT32_MAX || (trailer.info && *trailer.info > UINT32_MAX))
    return Err("object numbers out of range");

  auto catalog = object_body(file, static_cast<std::uint32_t>(r));
  if (!catalog || !dict_end_position(*catalog)) return Err("the catalog was not found");
  // A second /OutputIntents key would leave readers to pick one of two.
  if (contains(*catalog, "/OutputIntents")) return Err("the file already has output intents");
  std::string new_catalog = with_entries(*catalog, "/OutputIntents[" + std::to_string(s + 1) + " 0 R]");

  std::string info_body;
  std::uint64_t info_num = s + 2;
  if (trailer.info) {
    info_num = *trailer.info;
    auto info = object_body(file, static_cast<std::uint32_t>(info_num));
    if (!info || !dict_end_position(*info)) return Err("the document information was not found");
    info_body = with_entries(*info, kInfoEntries);
  } else {
    info_body = "<</Title" + pdf_text_string(title) + std::string(kInfoEntries) + ">>";
  }

  std::optional<std::uint64_t> metadata_num;
  std::string metadata_body;
  if (contains(*catalog, "/Metadata")) {
    metadata_num = number_after_key(*catalog, "/Metadata");
    if (!metadata_num || *metadata_num > UINT32_MAX) return Err("the metadata reference is malformed");
    auto body = object_body(file, static_cast<std::uint32_t>(*metadata_num));
    if (!body) return Err("the metadata was not found");
    metadata_body = PM_TRY(metadata_with_pdfx_id(*body));
  }

  const std::vector<std::uint8_t>& profile = build_generic_cmyk_profile();
  PdfUpdate update(file);
  update.add_stream(s, "/N 4/Filter/FlateDecode",
                    deflate_bytes({reinterpret_cast<const char*>(profile.data()), profile.size()}));
  std::string condition = pdf_literal_string(kProfileDescription);
  update.add_object(s + 1, "<</Type/OutputIntent/S/GTS_PDFX/OutputConditionIdentifier" +
                               pdf_literal_string("Custom") + "/OutputCondition" + condition + "/Info" +
                               condition + "/RegistryName" + pdf_literal_string(kIccRegistry) +
                               "/DestOutputProfile " + std::to_string(s) + " 0 R>>");
  update.add_object(r, new_catalog);
  update.add_object(info_num, info_body);
  if (metadata_num) update.add_object(*metadata_num, metadata_body);

  std::string entries = "/Size " + std::to_string(trailer.info ? s + 2 : s + 3) + "/Root " +
                        std::to_string(r) + " 0 R/Info " + std::to_string(info_num) + " 0 R" + trailer.id;
  return std::move(update).finish(entries, trailer.prev);
}

std::vector<std::string> check_pdfx4(const Bytes& bytes) {
  return check_pdfx4(bytes, scan_pdf_for_rgb(bytes));
}

std::vector<std::string> check_pdfx4(const Bytes& bytes, const RgbScanOutcome& scan) {
  std::string_view text = as_text(bytes);
  std::vector<std::string> messages;
  if (!(text.size() > 7 && text.starts_with("%PDF-1.") && text[7] <= '6'))
    messages.emplace_back("the PDF version must be 1.6 or lower");
  if (!contains(text, "/S/GTS_PDFX")) messages.emplace_back("no PDF/X output intent");
  if (!contains(text, "/DestOutputProfile"))
    messages.emplace_back("the output intent has no destination profile");
  if (!contains(text, "/GTS_PDFXVersion(PDF/X-4)"))
    messages.emplace_back("the document information doesn't name PDF/X-4");
  if (!contains(text, "pdfxid:GTS_PDFXVersion>PDF/X-4<"))
    messages.emplace_back("the XMP metadata doesn't name PDF/X-4");
  if (contains(text, "/Encrypt")) messages.emplace_back("the file is encrypted");
  if (count_occurrences(text, "/TrimBox") <
      count_occurrences(text, "/Type/Page/") + count_occurrences(text, "/Type/Page>"))
    messages.emplace_back("every page needs a trim box");
  if (contains(text, "/Subtype/Type3")) messages.emplace_back("Type 3 fonts aren't allowed");

  if (scan.status == RgbScanOutcome::Status::Unreadable) {
    messages.emplace_back("the file couldn't be read to check its colour spaces");
    return messages;
  }
  for (const RgbFinding& f : scan.findings) messages.push_back(rgb_finding_message(f));
  return messages;
}

}  // namespace pm::pdf
