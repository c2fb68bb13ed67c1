// What PDF/A-2b asks of the file beyond its content: the XMP metadata, the
// output intent's profile, and dates.

#include <lcms2.h>

#include <algorithm>
#include <cstdio>

#include "base/panic.h"
#include "pdf/writer_p.h"

namespace pm::pdf::detail {

namespace {

struct Civil {
  long long year;
  unsigned month, day, hour, minute, second;
};

// Seconds since 1970 as a UTC calendar date (the proleptic Gregorian
// calendar), the year kept within four digits.
Civil civil(std::int64_t t) {
  constexpr std::int64_t kMin = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kMax = 253402300799;  // 9999-12-31T23:59:59Z
  t = std::clamp(t, kMin, kMax);
  std::int64_t days = t / 86400, secs = t % 86400;
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Howard Hinnant's days-to-civil.
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  auto doe = static_cast<unsigned>(days - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = static_cast<long long>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  return {y,
          m,
          d,
          static_cast<unsigned>(secs / 3600),
          static_cast<unsigned>(secs / 60 % 60),
          static_cast<unsigned>(secs % 60)};
}

std::string xml_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += ' ';
        else
          out += c;
    }
  }
  return out;
}

}  // namespace

std::string pdf_date(std::int64_t t) {
  Civil c = civil(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "D:%04lld%02u%02u%02u%02u%02uZ", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buf;
}

std::string xmp_date(std::int64_t t) {
  Civil c = civil(t);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02u:%02u:%02uZ", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buf;
}

std::string srgb_icc_profile() {
  cmsHPROFILE h = cmsCreate_sRGBProfile();
  if (!h) panic("the sRGB profile cannot be made");
  cmsUInt32Number size = 0;
  std::string out;
  if (cmsSaveProfileToMem(h, nullptr, &size) && size > 0) {
    out.resize(size);
    if (!cmsSaveProfileToMem(h, out.data(), &size)) out.clear();
  }
  cmsCloseProfile(h);
  if (out.empty()) panic("the sRGB profile cannot be saved");
  return out;
}

// The XMP packet; its values match the information dictionary.
std::string xmp_metadata(const DocInfo& info, Conformance conformance, std::string_view digest) {
  const bool pdfa = conformance == Conformance::PdfA2b;
  const bool pdfx = conformance == Conformance::PdfX4;
  std::string x =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\"\n"
      " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
      " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
      " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
      " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n"
      " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
  if (pdfa) x += "<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n";
  if (info.title)
    x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escape(*info.title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
  if (info.author)
    x += "<dc:creator><rdf:Seq><rdf:li>" + xml_escape(*info.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
  if (!info.creator.empty()) x += "<xmp:CreatorTool>" + xml_escape(info.creator) + "</xmp:CreatorTool>\n";
  if (info.creation_time) x += "<xmp:CreateDate>" + xmp_date(*info.creation_time) + "</xmp:CreateDate>\n";
  if (pdfx) {
    // PDF/X-4 names the file's version: a new file is version 1, changed
    // when it was made, and its identifier comes from its content.
    if (info.creation_time) {
      x += "<xmp:ModifyDate>" + xmp_date(*info.creation_time) + "</xmp:ModifyDate>\n";
      x += "<xmp:MetadataDate>" + xmp_date(*info.creation_time) + "</xmp:MetadataDate>\n";
    }
    std::string id(digest.substr(0, 32));
    id.resize(32, '0');
    x += "<xmpMM:DocumentID>uuid:" + id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" +
         id.substr(16, 4) + "-" + id.substr(20, 12) + "</xmpMM:DocumentID>\n";
    x += "<xmpMM:VersionID>1</xmpMM:VersionID>\n";
    x += "<xmpMM:RenditionClass>default</xmpMM:RenditionClass>\n";
    x += "<pdf:Trapped>False</pdf:Trapped>\n";
  }
  if (!info.producer.empty()) x += "<pdf:Producer>" + xml_escape(info.producer) + "</pdf:Producer>\n";
  x += "</rdf:Description>\n"
       "</rdf:RDF>\n"
       "</x:xmpmeta>\n";
  // Room for editors to update the packet in place.
  x += std::string(20, ' ') + "\n";
  x += "<?xpacket end=\"w\"?>";
  return x;
}

}  // namespace pm::pdf::detail
