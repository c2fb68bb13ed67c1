// What readers, exports and commands leave out or refuse reaches a French
// interface in French, the counts and names they carry kept.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "base/strings.h"
#include "engine/transfer.h"
#include "epub/story_markup.h"
#include "idml/export/idml_export.h"
#include "textimport/export/text_export.h"
#include "textimport/tagged/tagged_text.h"
#include "ui/i18n/translate.h"

namespace pm {
namespace {

TEST(LossNoticesInFrench, CountedNoticesOfReadersAndExports) {
  const std::pair<const char*, const char*> cases[] = {
      {"2 table(s) nested in table cells of the RTF file were imported as tab-separated lines of their cell.",
       "2 tableau(x) imbriqu\u00e9(s) dans des cellules de tableau du fichier RTF import\u00e9(s) en lignes "
       "de "
       "leur cellule s\u00e9par\u00e9es par des tabulations."},
      {"3 tracked deletion(s) in the RTF file were left out.",
       "3 suppression(s) suivie(s) du fichier RTF omise(s)."},
      {"4 merged cell(s) in the workbook were imported as separate cells.",
       "4 cellule(s) fusionn\u00e9e(s) du classeur import\u00e9e(s) en cellules s\u00e9par\u00e9es."},
      {"Record 3, field Logo: image notes.png is not a picture.",
       "Enregistrement 3, champ Logo : le fichier notes.png n'est pas une image."},
      {"Record 2, field Logo: image big.png is too large (268435457 bytes; the limit is 268435456).",
       "Enregistrement 2, champ Logo : l'image big.png est trop grande (268435457 octets ; la limite est de "
       "268435456)."},
      {"Record 4, field Photo: missing image gone.png.",
       "Enregistrement 4, champ Photo : image manquante gone.png."},
      {"/p/a.png: the picture was refused: its first bytes hold no picture (no header first, or no pixel "
       "data)",
       "/p/a.png : l'image a \u00e9t\u00e9 refus\u00e9e : ses premiers octets ne portent aucune image (pas "
       "d'en-t\u00eate en t\u00eate, ou aucune donn\u00e9e de pixels)"},
      {"/p/b.bmp: the picture was refused: its header claims more pixels than the program draws",
       "/p/b.bmp : l'image a \u00e9t\u00e9 refus\u00e9e : son en-t\u00eate annonce plus de pixels que le "
       "programme n'en dessine"},
      {"/p/c.pdf: the picture was refused: it would take more than the 512 MiB a picture of its kind may "
       "take",
       "/p/c.pdf : l'image a \u00e9t\u00e9 refus\u00e9e : elle prendrait plus que les 512 Mio permis \u00e0 "
       "une image de son genre"},
  };
  for (const auto& [en, fr] : cases) EXPECT_EQ(localize_warning(true, en), fr) << en;
  for (const char* notice : {
           "The line spacing of 5 paragraph(s) in the RTF file was not imported.",
           "Strikethrough on 1 run(s) was left out: tagged text holds no strikethrough.",
           "Superscript and subscript on 2 run(s) were left out: tagged text holds no superscript or "
           "subscript.",
           "Other character attributes on 1 run(s) were left out: tagged text keeps only their font, "
           "typeface "
           "and size.",
           "The paragraph attributes of 7 paragraph(s) were left out: tagged text keeps only their paragraph "
           "style.",
           "Underline on 1 run(s) was left out: tagged text holds no underline.",
           "2 footnote(s) in table cells were left out: footnotes print from a story's own text only",
           "2 footnote(s) in table cells are kept, but not printed",
           "tables nested 26 deep, deeper than a saved document holds: the document cannot be saved or kept "
           "as a recovery copy; export it, or move the innermost tables out",
           "/p/a.kvbe: the file is open already; its document was made active",
           "ch2.kvbe: 1 numbered list(s) of the same name keep this document's definition",
       })
    EXPECT_NE(localize_warning(true, notice), notice) << notice;
}

// What every way between documents says of each kind of referenced record
// reaches a French interface in French.
TEST(LossNoticesInFrench, EveryTransferNotice) {
  for (const RecordKindRow& row : kRecordKinds)
    for (std::string_view said : {row.said, row.no_room})
      if (!said.empty()) {
        const std::string en = cat(2, " ", said);
        EXPECT_NE(localize_warning(true, en), en) << row.name;
      }
}

// Every kind a writer of story text names, in every writer's table, reaches
// a French interface in French.
TEST(LossNoticesInFrench, EveryStoryKindAWriterNames) {
  const struct {
    std::string_view prefix;
    const std::array<StoryKindRow, kStoryKindCount>& rows;
  } writers[] = {{"IDML export left out 2 ", kIdmlStoryKinds},
                 {"", kPlainTextStoryKinds},
                 {"", kRtfStoryKinds},
                 {"", kTaggedTextStoryKinds},
                 {"", kEpubStoryKinds}};
  for (const auto& w : writers)
    for (const StoryKindRow& row : w.rows) {
      if (row.out != KindOut::Named) continue;
      const std::size_t at = row.what.find("{}");
      const std::string notice = at == std::string_view::npos
                                     ? cat(w.prefix, row.what)
                                     : cat(row.what.substr(0, at), 2, row.what.substr(at + 2));
      const std::string french = localize_warning(true, notice);
      EXPECT_NE(french, notice);
      EXPECT_NE(french.find('2'), std::string::npos) << french;
    }
  EXPECT_NE(
      localize_warning(true, "IDML import left out 3 element(s) of the XML structure, whose text is kept"),
      "IDML import left out 3 element(s) of the XML structure, whose text is kept");
}

TEST(LossNoticesInFrench, CommandRefusals) {
  EXPECT_EQ(
      localize_text(true, "invalid parameters for `file.activate`: no document at index 9 (2 open)"),
      "param\u00e8tres non valables pour \u00ab file.activate \u00bb : aucun document \u00e0 l'index 9 (2 "
      "ouvert(s))");
  EXPECT_EQ(
      localize_text(true,
                    "invalid parameters for `file.place`: a CSV file is a data-merge source, not a file to "
                    "place: choose it in Window \u203a Utilities \u203a Data Merge"),
      "param\u00e8tres non valables pour \u00ab file.place \u00bb : un fichier CSV est une source de fusion "
      "de donn\u00e9es, pas un fichier \u00e0 importer : choisissez-le dans Fen\u00eatre \u203a Utilitaires "
      "\u203a Fusion de donn\u00e9es");
}

}  // namespace
}  // namespace pm
