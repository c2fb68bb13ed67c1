#pragma once
// Document-folder fonts: loading the fonts beside a document into a font
// set of their own, finding and releasing such sets, and whether a family is
// available to a document.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"

namespace pm {

struct FolderFontsResult {
  std::vector<std::string> warnings;
  std::uint64_t face_count = 0;
  std::uint32_t font_set_id = 0;
};

FolderFontsResult load_folder_fonts(FontCatalogue& catalogue, const std::filesystem::path& folder);
FontSet font_set_for_id(FontCatalogue& catalogue, std::uint32_t font_set_id);
void release_folder_fonts(FontCatalogue& catalogue, std::uint32_t font_set_id);
bool family_available(const FontSet& set, std::string_view family);

// Keeps a folder-font set registered; the last copy's release unregisters it.
class FontSetRegistration {
 public:
  FontSetRegistration() = default;
  FontSetRegistration(FontCatalogue& catalogue, std::uint32_t font_set_id);
  std::uint32_t font_set_id() const { return token_ ? token_->id : 0; }

 private:
  struct Token {
    FontCatalogue* catalogue;
    std::uint32_t id;
    // Spelled out for make_shared: clang 14 (the fuzz build) has no
    // parenthesised aggregate initialisation.
    Token(FontCatalogue* c, std::uint32_t i) : catalogue(c), id(i) {}
    ~Token() { release_folder_fonts(*catalogue, id); }
  };
  std::shared_ptr<Token> token_;
};

}  // namespace pm
