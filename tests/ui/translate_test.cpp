#include "ui/i18n/translate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/json/value.h"

namespace pm {
namespace {

std::optional<std::string> tr(std::string_view text) {
  auto fr = translate(text);
  if (!fr) return std::nullopt;
  return std::string(*fr);
}

constexpr std::string_view kRecoveryPrefix = "Unsaved documents recovered from the last session: ";

TEST(TranslateTest, ComposedAndDirectForms) {
  struct Case {
    std::string text;
    std::optional<std::string> french;
  };
  const std::vector<Case> cases = {
      {"Window", "Fenêtre"},
      {"Name:", "Nom :"},
      {"Window:", "Fenêtre :"},
      {"Window :", "Fenêtre :"},
      {"Window \u00a0:", "Fenêtre :"},  // trailing white space of any kind
      {"Window…", "Fenêtre…"},
      {"Open…", "Ouvrir…"},
      {"Check Spelling", "Vérifier l'orthographe"},  // a menu entry's dialog title
      {"Window ▾", "Fenêtre ▾"},
      {"[Basic] (working) ▾", "[Standard] (en cours) ▾"},
      {"  Close  ", "  Fermer  "},
      {" [Preview]", " [Aperçu]"},
      {"Version 2.4.1", "Version 2.4.1"},
      {std::string(kRecoveryPrefix) + "3",
       "Documents non enregistrés récupérés de la session précédente : 3"},
      {"1 pages", "1 page"},
      {"0 pages", "0 page"},
      {"2 pages", "2 pages"},
      {"1.0 pages", "1.0 pages"},
      {"3 errors", "3 erreurs"},
      {"1 errors", "1 erreur"},
      {"1 error", "1 erreur"},
      {"1,5 lines", "1,5 lignes"},
      {"3  words", "3 mots"},
      {"12 items", "12 éléments"},
      {"1 000 characters", "1 000 caractères"},
      // Nothing to translate.
      {"", std::nullopt},
      {":", std::nullopt},
      {"…", std::nullopt},
      {" ▾", std::nullopt},
      {"Version ", std::nullopt},
      {std::string(kRecoveryPrefix), std::nullopt},
      {"Errors", std::nullopt},
      {"3 Errors", std::nullopt},  // the word is compared case-sensitively
      {"12", std::nullopt},
      {"  pages", std::nullopt},  // no number
      {"Zorbulate", std::nullopt},
      {"3 errors" + std::string(80, ' '), std::nullopt},  // counts stop at 80 bytes
      {std::string(398, 'x') + "…", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(tr(c.text), c.french) << '"' << c.text << '"';
}

TEST(TranslateTest, LongTextsAreOnlyLookedUpWhole) {
  std::string long_text(401, 'a');
  long_text += ":";
  EXPECT_EQ(tr(long_text), std::nullopt);
  // The longest entry of the table is still found whole.
  EXPECT_TRUE(
      tr("2 strips per sheet (twice the page size: A4 for an A6 notebook). Print at actual size, "
         "two-sided. Then: 1 cut across the middle, each strip folded in two, the strips nested "
         "(strip 1 outside), 2 staples in the fold."));
}

TEST(TranslateTest, ComposedFormsAreKeptOnce) {
  auto a = translate("Layers:");
  auto b = translate("Layers :");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->data(), b->data());  // the same interned copy, not a new string per frame
}

TEST(TranslateTest, EveryInterfaceTextHasAFrenchForm) {
  std::ifstream in("tests/data/ui/interface_texts_en.txt");
  ASSERT_TRUE(in) << "run from the repository root";
  std::set<std::string> listed;
  std::vector<std::string> missing;
  for (std::string line; std::getline(in, line);) {
    auto text = json::parse(line);
    ASSERT_TRUE(text && text->is_string()) << line;
    // A text listed twice is one the list lost track of.
    EXPECT_TRUE(listed.insert(text->as_string()).second) << "listed twice: " << line;
    auto fr = translate(text->as_string());
    if (!fr || fr->empty()) missing.push_back(text->as_string());
  }
  // An empty or cut list would pass the check below without asking it.
  EXPECT_FALSE(listed.empty());
  EXPECT_TRUE(missing.empty()) << missing.size() << " without French, first: " << missing.front();
}

// The preflight's findings, as the checks word them, in French.
TEST(TranslateTest, PreflightFindingsReadInFrench) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Overset text: the text does not fit its frames",
       "Texte en excès : le texte ne tient pas dans ses blocs"},
      {"Missing font: Arial Narrow", "Police manquante : Arial Narrow"},
      {"Missing glyphs: 1 character has no glyph in its font",
       "Glyphes manquants : 1 caractère n’a pas de glyphe dans sa police"},
      {"Missing glyphs: 12 characters have no glyph in its font",
       "Glyphes manquants : 12 caractères n’ont pas de glyphe dans leur police"},
      {"RGB swatch in a print document: Brand", "Nuance RVB dans un document imprimé : Brand"},
      {"Missing image", "Image manquante"},
      {"Missing image: photo: été.jpg", "Image manquante : photo: été.jpg"},
      {"Linked file not found: Links/a.png", "Fichier lié introuvable : Links/a.png"},
      {"Low resolution: a.jpg is 72 ppi, below 300 ppi",
       "Basse résolution : a.jpg est à 72 ppp, sous 300 ppp"},
  };
  for (const auto& [en, fr] : cases) {
    EXPECT_EQ(localize_warning(true, en), fr) << en;
    EXPECT_EQ(localize_warning(false, en), en);
  }
}

// On Linux the keys are Alt and Ctrl: no text names the Mac's Option or
// Command keys.
TEST(TranslateTest, TextsNameTheKeysOfThisSystem) {
  for (const TranslationPair& pair : translation_table())
    for (std::string_view text : {pair.en, pair.fr})
      for (std::string_view mac : {"\u2325", "\u2318", "Cmd/Ctrl", "Option-click"})
        EXPECT_EQ(text.find(mac), std::string_view::npos) << text;
}

// French typography: a space before ":" ";" "?" "!", the labels' endings
// kept, and spaces at either end kept (they pad buttons).
TEST(TranslateTest, TableKeepsFrenchTypography) {
  auto spaces = [](std::string_view s) {
    std::size_t lead = s.find_first_not_of(' ');
    std::size_t trail = s.size() - 1 - s.find_last_not_of(' ');
    return std::pair{lead, trail};
  };
  for (const TranslationPair& pair : translation_table()) {
    SCOPED_TRACE(std::string(pair.en));
    ASSERT_FALSE(pair.en.empty());
    ASSERT_FALSE(pair.fr.empty());
    if (pair.en.ends_with(':')) {
      EXPECT_TRUE(pair.fr.ends_with(" :")) << pair.fr;
    }
    EXPECT_EQ(pair.en.ends_with("…"), pair.fr.ends_with("…")) << pair.fr;
    EXPECT_EQ(spaces(pair.en), spaces(pair.fr)) << pair.fr;
    for (std::size_t i = 0; i < pair.fr.size(); ++i) {
      char c = pair.fr[i];
      if (c == ':' || c == ';' || c == '?' || c == '!') {
        EXPECT_TRUE(i > 0 && pair.fr[i - 1] == ' ') << pair.fr;
      }
    }
  }
}

// Names the window shows are in its language: the Object menu's and the
// panel's "Pathfinder" in French, and in English the bleed layer by the
// name the English Layers panel gives it.
TEST(TranslateTest, MenuPanelAndLayerNamesFollowTheLanguage) {
  ASSERT_TRUE(tr("Pathfinder"));
  EXPECT_NE(*tr("Pathfinder"), "Pathfinder");
  for (const TranslationPair& pair : translation_table())
    EXPECT_EQ(pair.en.find("\"Fond perdu\""), std::string_view::npos) << pair.en;
}

// The runner's errors reach the status line in French: their frame is
// translated, the command id kept, the reason translated when known.
TEST(TranslateTest, CommandErrorsInFrench) {
  struct Case {
    std::string_view en, fr;
  };
  const Case cases[] = {
      {"unknown command `View.zoomIn`", "commande inconnue \u00ab View.zoomIn \u00bb"},
      {"command `file.exportEpub` is not available right now: EPUB export is not available in this version",
       "la commande \u00ab file.exportEpub \u00bb n'est pas disponible pour l'instant : L'export EPUB n'est "
       "pas disponible dans cette version"},
      {"invalid parameters for `file.save`: missing `path`",
       "param\u00e8tres non valables pour \u00ab file.save \u00bb : missing `path`"},
      {"invalid parameters for `type.para`: select text or a text frame",
       "param\u00e8tres non valables pour \u00ab type.para \u00bb : s\u00e9lectionnez du texte ou un bloc de "
       "texte"},
  };
  for (const Case& c : cases) EXPECT_EQ(localize_text(true, c.en), c.fr) << c.en;
  EXPECT_EQ(translate("command `x` without the rest"), std::nullopt);
}

// The system's words for the common file failures become our message, in
// French, with the system's words kept after it; a path before them stays.
TEST(TranslateTest, SystemFileErrorsInFrench) {
  struct Case {
    std::string_view en, fr;
  };
  const Case cases[] = {
      {"/ro/Rapport \u00e9t\u00e9.idml: Permission denied",
       "/ro/Rapport \u00e9t\u00e9.idml : acc\u00e8s refus\u00e9 (Permission denied)"},
      {"No such file or directory", "fichier ou dossier introuvable (No such file or directory)"},
      {"invalid parameters for `file.exportPdf`: /mnt/usb/a.pdf: No space left on device",
       "param\u00e8tres non valables pour \u00ab file.exportPdf \u00bb : /mnt/usb/a.pdf : plus de place sur "
       "le disque (No space left on device)"},
      {"/cd/a.kvbe: Read-only file system",
       "/cd/a.kvbe : le disque est en lecture seule (Read-only file system)"},
      {"/w/Out: File exists", "/w/Out : un fichier de ce nom existe d\u00e9j\u00e0 (File exists)"},
      {"/w/Livre.kvbe: Is a directory", "/w/Livre.kvbe : c'est un dossier, pas un fichier (Is a directory)"},
      {"/w/x: Operation not permitted", "/w/x : acc\u00e8s refus\u00e9 (Operation not permitted)"},
  };
  for (const Case& c : cases) EXPECT_EQ(localize_text(true, c.en), c.fr) << c.en;
  // A save refused for its size: the path kept, its digits too.
  EXPECT_EQ(
      localize_text(true,
                    "/w/Fusion 2.pressmere: cannot save: the document's text takes 5000000000 bytes, more "
                    "than the 4294967294 bytes a Pressmere file can hold"),
      "/w/Fusion 2.pressmere : enregistrement impossible : le texte du document occupe 5000000000 octets, "
      "plus que les 4294967294 octets que peut contenir un fichier Pressmere");
  // Only the whole reason counts, and English stays as the system wrote it.
  EXPECT_EQ(translate("Mode: No such file or directory here"), std::nullopt);
  EXPECT_EQ(translate("/w/xPermission denied"), std::nullopt);
  EXPECT_EQ(localize_text(false, cases[0].en), cases[0].en);
}

TEST(LocalizeTextTest, TheImageReferenceActionsHaveTheirFrenchTitles) {
  EXPECT_EQ(localize_text(true, "Export Image References…"), "Exporter les références des images…");
  EXPECT_EQ(localize_text(true, "Update Image References…"), "Mettre à jour les références des images…");
}

// Import notices carry counts: the counts go back into the French form; a
// notice without one is shown as it came.
TEST(LocalizeTextTest, CountedNotices) {
  EXPECT_EQ(localize_counted(true, "2 footnote(s) in the RTF file were not imported."),
            "2 note(s) de bas de page du fichier RTF non importée(s).");
  EXPECT_EQ(localize_counted(true, "12 empty row(s) and 3 empty column(s) between the cells were left out"),
            "12 ligne(s) vide(s) et 3 colonne(s) vide(s) entre les cellules ont été omises");
  EXPECT_EQ(localize_counted(true, "Headers and footers in the RTF file were not imported."),
            "Les en-têtes et pieds de page du fichier RTF n'ont pas été importés.");
  EXPECT_EQ(localize_counted(true, "image not found: photo2.png"), "image not found: photo2.png");
  EXPECT_EQ(localize_counted(false, "2 footnote(s) in the RTF file were not imported."),
            "2 footnote(s) in the RTF file were not imported.");
  // An import refused past its limits: the command error's reason too.
  EXPECT_EQ(
      localize_text(true,
                    "invalid parameters for `file.place`: can't read the file: the file makes 200001 "
                    "paragraphs; one import takes at most 200000"),
      "param\u00e8tres non valables pour \u00ab file.place \u00bb : impossible de lire le fichier : il fait "
      "200001 paragraphes ; une importation en prend au plus 200000");
}

// What the readers and the exports leave out reaches a French interface in
// French, names and cell references kept as they are.
TEST(LocalizeTextTest, LossNoticesOfImportsAndExportsAreInFrench) {
  for (const char* notice : {
           "3 footnote(s) in table cells of the Word file were not imported.",
           "2 merged cell(s) in the Word file's tables were imported as separate cells.",
           "14 hyperlink(s) in the RTF file were imported as plain text, without their address.",
           "1 table(s) in the RTF file were imported as tab-separated paragraphs.",
           "1 text box(es) in the RTF file were not imported.",
           "2 hyperlink(s) in the workbook were imported as plain text, without their address.",
           "1 picture(s) and drawing(s) in the workbook were not imported (place them separately).",
           "6 drawn shape(s) left out",
           "the outer glow effect is not drawn in PDF",
           "IDML import left out 1 page hyperlink(s)",
           "IDML import left out 1 transform(s) or bound(s) too large to place",
           "IDML export left out 2 inner shadow(s)",
           "IDML export left out 1 e-mail hyperlink(s)",
           "IDML export left out 3 script label(s)",
           "IDML export left out 2 endnote(s)",
           "IDML export left out 1 editorial note(s)",
           "IDML export left out 1 bookmark(s)",
           "IDML export left out 2 tracked change(s), whose text is written as plain text",
           "4 tracked deletion(s) in the Word file were left out.",
           "The text colour of 2 run(s) in the Word file was not imported.",
           "The highlighting of 1 run(s) in the RTF file was not imported.",
           "The shading of 1 paragraph(s) in the Word file was not imported.",
           "The borders of 3 paragraph(s) in the RTF file were not imported.",
           "The tab stops of 1 paragraph(s) in the Word file were not imported.",
           "The line spacing of 2 paragraph(s) in the Word file was not imported.",
           "IDML export left out 1 button action(s)",
           "IDML export wrote 2 carriage return(s) as paragraph breaks",
           "IDML export wrote U+FFFD for 3 character(s) XML cannot carry (control characters, U+FFFE, "
           "U+FFFF)",
           "IDML export left out 1 text variable(s) with no name or a name taken",
           "IDML export wrote no text variables: the package opens with the default ones",
           "IDML export left out the link setting of 2 story(ies)",
           "IDML export left out the settings of 1 cell(s) covered by a merged cell",
           "IDML export wrote 3 colour(s) by a swatch name the document does not hold as [None]",
           "4 control character(s) or noncharacter(s) were replaced by U+FFFD",
           "IDML import left out 2 button(s) with their actions",
           "1 cross-reference(s) lost their destination, which did not come along",
           "2 swatch(es) of the same name keep this document's definition",
       })
    EXPECT_NE(localize_warning(true, notice), notice) << notice;
  EXPECT_EQ(
      localize_warning(true,
                       "2 cell(s) in the workbook were imported as their stored values, without their "
                       "number format: B2, C10."),
      "2 cellule(s) du classeur import\u00e9e(s) avec leur valeur enregistr\u00e9e, sans leur format de "
      "nombre : B2, C10.");
  // The range's own digits are no counts.
  EXPECT_EQ(localize_warning(true,
                             "3 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were "
                             "replaced by U+FFFD"),
            "3 caract\u00e8re(s) des plages U+E000\u2013U+E010 et U+E100\u2013U+E1FF remplac\u00e9(s) par "
            "U+FFFD");
  EXPECT_EQ(localize_warning(
                true, "2 character(s) of the ranges U+E000\u2013U+E010 and U+E100\u2013U+E1FF were left out"),
            "2 caract\u00e8re(s) des plages U+E000\u2013U+E010 et U+E100\u2013U+E1FF omis");
  EXPECT_EQ(localize_warning(true, "4 invalid UTF-8 sequence(s) were replaced by U+FFFD"),
            "4 s\u00e9quence(s) UTF-8 invalide(s) remplac\u00e9e(s) par U+FFFD");
  // A name renamed on its way in keeps its digits and its quotes.
  EXPECT_EQ(
      localize_warning(true,
                       "the name \"MkS<U+E00A> 2\" is brought in as \"MkS\uFFFD 3\": with U+FFFD, it "
                       "reads as another name of the file"),
      "le nom \u00ab MkS<U+E00A> 2 \u00bb est import\u00e9 sous le nom \u00ab MkS\uFFFD 3 \u00bb : avec "
      "U+FFFD, il se lit comme un autre nom du fichier");
}

TEST(LocalizeTextTest, FrenchFlagChoosesTheText) {
  EXPECT_EQ(localize_text(true, "Window"), "Fenêtre");
  EXPECT_EQ(localize_text(false, "Window"), "Window");
  EXPECT_EQ(localize_text(true, "Zorbulate"), "Zorbulate");
  EXPECT_EQ(localize_text(true, ""), "");
}

TEST(WorkspaceDisplayNameTest, OnlyBuiltInNamesAreTranslated) {
  struct Case {
    std::string_view name;
    bool builtin;
    bool french;
    std::string_view shown;
  };
  const Case cases[] = {
      {"Book", true, true, "Livre"},
      {"Essentials", true, true, "Les essentiels"},
      {"Printing and Proofing", true, true, "Impression et épreuves"},
      {"Book", true, false, "Book"},
      {"Book", false, true, "Book"},  // a saved workspace the user named "Book"
      {"Livre", false, true, "Livre"},
      {"Window", true, true, "Window"},  // not a workspace name at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(workspace_display_name(c.french, c.name, c.builtin), c.shown) << c.name;
}

class TextHookTest : public ::testing::Test {
 protected:
  void TearDown() override { set_french_interface(false); }
};

TEST_F(TextHookTest, ReplacesOnlyUnderFrenchAndOutsideUsersNames) {
  set_french_interface(true);
  EXPECT_EQ(ui_text_hook("Window"), "Fenêtre");
  EXPECT_EQ(ui_text_hook("Layers:"), "Calques :");
  EXPECT_EQ(ui_text_hook("Fenêtre"), std::nullopt);  // already French
  EXPECT_EQ(ui_text_hook(""), std::nullopt);
  {
    VerbatimTexts verbatim;
    EXPECT_EQ(ui_text_hook("Book"), std::nullopt);  // a name the user typed
  }
  EXPECT_EQ(ui_text_hook("Book"), "Livre");
  set_french_interface(false);
  EXPECT_EQ(ui_text_hook("Window"), std::nullopt);
}

// The miss file and the composed-text store are process-wide and read or
// filled once: these tests run their body in a fresh copy of the program.
class FreshProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(FreshProcessTest, MissesAreWrittenOnceEachAsJsonLines) {
  // The child inherits the file name; only the parent chooses and cleans it.
  const bool child = std::getenv("PM_TEST_MISS_FILE") != nullptr;
  std::filesystem::path file = child ? std::getenv("PM_TEST_MISS_FILE")
                                     : std::filesystem::temp_directory_path() /
                                           ("pm-i18n-misses-" + std::to_string(::getpid()) + ".txt");
  if (!child) {
    std::filesystem::remove(file);
    ::setenv("PM_TEST_MISS_FILE", file.c_str(), 1);
    ::setenv("KVBE_I18N_MISSES", file.c_str(), 1);
  }
  EXPECT_EXIT(
      {
        set_french_interface(true);
        for (int frame = 0; frame < 5; ++frame) {
          (void)localize_text(true, "Zorbulate the frame");
          (void)ui_text_hook("Zorbulate the frame");
        }
        (void)localize_text(true, "He said \"hi\"\n\x01");
        (void)localize_text(true, "12 345 ?!");                // no ASCII letter
        (void)localize_text(true, "مرحبا");                    // no ASCII letter
        (void)localize_text(true, std::string(301, 'a'));      // too long
        (void)localize_text(true, std::string(300, 'b'));      // just short enough
        record_translation_miss("Fenêtre");                    // French already
        (void)localize_text(true, "Window");                   // translated
        (void)localize_text(false, "English only");            // English: nothing recorded
        (void)workspace_display_name(true, "My desk", false);  // a user's name
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  if (child) return;
  ::unsetenv("PM_TEST_MISS_FILE");
  ::unsetenv("KVBE_I18N_MISSES");
  std::vector<std::string> expected = {"\"Zorbulate the frame\"", "\"He said \\\"hi\\\"\\n\\u0001\"",
                                       "\"" + std::string(300, 'b') + "\""};
  EXPECT_EQ(read_lines(file), expected);
  std::filesystem::remove(file);
}

TEST_F(FreshProcessTest, FullStoreLeavesNewComposedTextsInEnglish) {
  EXPECT_EXIT(
      {
        auto early = translate("Window:");
        std::size_t kept = 0;
        while (intern_composed_translation("filler " + std::to_string(kept))) ++kept;
        bool ok = early && kept == kInternCapacity - 1;
        ok = ok && translate("Window:") == early;  // earlier forms keep working
        ok = ok && !translate("Layers:");          // a new one finds no room
        ok = ok && translate("Window") == std::optional<std::string_view>("Fenêtre");
        ok = ok && localize_text(true, "Layers:") == "Layers:";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pm
