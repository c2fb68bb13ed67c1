// Placed graphics: the file's bytes from the package or the link loader,
// its type and size, the asset, and the frame's fitting.

#include <algorithm>
#include <cmath>

#include "base/base64.h"
#include "base/utf8.h"
#include "idml/idml_lists.h"
#include "idml/idml_names.h"
#include "idml/import/idml_elements.h"
#include "idml/import/idml_import.h"
#include "idml/import/idml_readers.h"
#include "idml/lib/image_sniff.h"
#include "images/sniff.h"

namespace pm {

namespace {

const XmlElement* graphic_property(const XmlElement& e, std::string_view name) {
  const XmlElement* props = first_child_named(e, "Properties");
  return props ? first_child_named(*props, name) : nullptr;
}

int graphic_hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string link_path_from_uri(std::string_view u) {
  if (u.starts_with("file://"))
    u.remove_prefix(7);
  else if (u.starts_with("file:"))
    u.remove_prefix(5);
  if (u.size() >= 4 && u[0] == '/' && u[2] == ':') u.remove_prefix(1);
  std::string out;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] == '%' && i + 2 < u.size()) {
      const int h = graphic_hex(u[i + 1]), l = graphic_hex(u[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(u[i]);
  }
  return utf8::sanitize(out);
}

std::uint32_t graphic_pixels(double v) {
  const double r = std::round(std::abs(v));
  if (!(r >= 0)) return 0;
  return r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}

std::uint8_t fitting_anchor(std::string_view word) {
  static constexpr std::array<std::string_view, 9> kAnchors{
      "TopLeftAnchor",     "TopCenterAnchor",  "TopRightAnchor",     "LeftCenterAnchor", "CenterAnchor",
      "RightCenterAnchor", "BottomLeftAnchor", "BottomCenterAnchor", "BottomRightAnchor"};
  for (std::size_t i = 0; i < kAnchors.size(); ++i)
    if (word == kAnchors[i]) return static_cast<std::uint8_t>(i);
  return 4;
}

}  // namespace

void read_placed_graphic(IdmlImportContext& ctx, const XmlElement& frame, const XmlElement& graphic,
                         Item& item, const Affine& placed) {
  Affine g = parse_item_transform(ctx, find_xml_attribute(graphic, "ItemTransform"));
  if (!compose_fitting(ctx, placed, g)) g = Affine{};
  double L = 0, T = 0, R = 0, B = 0;
  if (const XmlElement* bounds = graphic_property(graphic, "GraphicBounds")) {
    L = xml_attr_f64(*bounds, "Left").value_or(0);
    T = xml_attr_f64(*bounds, "Top").value_or(0);
    R = xml_attr_f64(*bounds, "Right").value_or(0);
    B = xml_attr_f64(*bounds, "Bottom").value_or(0);
    // The image's corners, on the spread.
    const Affine local = affine_multiply(g, Affine::translate(L, T));
    const Affine image = affine_multiply(placed, local);
    const Point far = image.apply({R - L, B - T});
    if (!ctx.fits({R - L, B - T, local.e, local.f, image.e, image.f, far.x, far.y})) L = T = R = B = 0;
  }
  std::optional<std::string> path;
  std::string format;
  const XmlElement* link = first_child_named(graphic, "Link");
  if (link) {
    if (auto uri = find_xml_attribute(*link, "LinkResourceURI")) path = link_path_from_uri(*uri);
    if (auto f = find_xml_attribute(*link, "LinkResourceFormat")) format = std::string(*f);
  }
  std::string bytes;
  if (const XmlElement* contents = graphic_property(graphic, "Contents"))
    bytes = base64_decode(xml_text_content(*contents));
  if (bytes.empty() && path && ctx.linkResolver)
    if (auto linked = ctx.linkResolver(*path)) bytes = std::move(*linked);
  if (bytes.empty() && path && !path->empty() &&
      std::find(ctx.missingLinks.begin(), ctx.missingLinks.end(), *path) == ctx.missingLinks.end())
    ctx.missingLinks.push_back(*path);

  Asset asset;
  const SniffedImage sniffed = sniff_image_bytes(bytes);
  const std::string_view kind = xml_local_name(graphic.name);
  const auto written = [&]() -> const IdmlLinkKind* {
    for (const IdmlLinkKind& k : kIdmlLinkKinds)
      if (format.size() == 4 + k.format.size() && format.starts_with("$ID/") && format.ends_with(k.format) &&
          kind == k.element)
        return &k;
    return nullptr;
  };
  if (sniffed.mime) {
    asset.mime = std::string(*sniffed.mime);
  } else if (const IdmlLinkKind* k = bytes.empty() ? written() : nullptr) {
    // A file the package does not hold, of the kind its format names.
    asset.mime = std::string(k->mime);
  } else if (const std::string_view m =
                 bytes.empty() ? std::string_view("application/octet-stream")
                               : sniff_mime(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                     bytes.size()));
             m != "application/octet-stream") {
    // SVG, PSD and BMP, which the leading-byte test above does not know.
    asset.mime = std::string(m);
  } else if (format.find("JPEG") != std::string::npos) {
    asset.mime = "image/jpeg";
  } else if (format.find("TIFF") != std::string::npos) {
    asset.mime = "image/tiff";
  } else if (format.find("PDF") != std::string::npos || kind == "PDF") {
    asset.mime = "application/pdf";
  } else if (kind == "EPS" || format.find("EPS") != std::string::npos) {
    asset.mime = "application/postscript";
  } else if (kind == "SVG" || format.find("SVG") != std::string::npos) {
    asset.mime = "image/svg+xml";
  } else if (format.find("GIF") != std::string::npos) {
    asset.mime = "image/gif";
  } else {
    asset.mime = "image/png";
  }
  if (sniffed.pixels) {
    asset.pixels = sniffed.pixels;
  } else if (auto ppi = find_xml_attribute(graphic, "ActualPpi"); ppi && R - L != 0) {
    const std::vector<double> n = parse_number_list(*ppi);
    if (n.size() == 2)
      asset.pixels = std::pair{graphic_pixels((R - L) * n[0] / 72), graphic_pixels((B - T) * n[1] / 72)};
  }
  asset.name = "image";
  if (path) {
    const std::size_t cut = path->find_last_of("/\\");
    const std::string last = cut == std::string::npos ? *path : path->substr(cut + 1);
    if (!last.empty()) asset.name = last;
    // A name with a folder is a link; so is a bare name whose file was not
    // found, so that the Links panel and the exports can say it is missing.
    if (cut != std::string::npos || bytes.empty()) asset.link = *path;
  }
  // A placed PDF names the page it shows, counting from 1.
  if (const XmlElement* pdf = first_child_named(graphic, "PDFAttribute")) {
    if (auto page = xml_attr_f64(*pdf, "PageNumber"); page && *page >= 1)
      asset.page = static_cast<std::uint32_t>(std::min(*page, 4294967295.0)) - 1;
  }
  asset.id = ctx.next_id();
  asset.bytes = share(Bytes(bytes.begin(), bytes.end()));
  const Id asset_id = asset.id;
  ctx.assets[asset_id] = share(std::move(asset));

  Graphic content;
  content.asset = asset_id;
  content.size = {std::abs(R - L), std::abs(B - T)};
  content.xf = affine_multiply(g, Affine::translate(L, T));
  if (const XmlElement* fit = first_child_named(frame, "FrameFittingOption")) {
    content.crop = {xml_attr_f64(*fit, "TopCrop").value_or(0), xml_attr_f64(*fit, "LeftCrop").value_or(0),
                    xml_attr_f64(*fit, "BottomCrop").value_or(0),
                    xml_attr_f64(*fit, "RightCrop").value_or(0)};
    if (auto a = find_xml_attribute(*fit, "FittingAlignment")) content.fitAlign = fitting_anchor(*a);
    if (find_xml_attribute(*fit, "AutoFit") == std::optional<std::string_view>("true"))
      content.autoFit = fitting_from_idml(find_xml_attribute(*fit, "FittingOnEmptyFrame"));
  }
  item.content = std::move(content);
}

}  // namespace pm
