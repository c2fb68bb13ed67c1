// The notices the Word reader and the text export give for what they leave
// out reach a French interface in French, their counts kept.

#include <gtest/gtest.h>

#include <string>

#include "ui/i18n/translate.h"

namespace pm {
namespace {

TEST(LossNoticesFr, NestedTablesAndNotesLeftOut) {
  EXPECT_EQ(
      localize_warning(true,
                       "2 table(s) nested in table cells of the Word file were imported as tab-separated "
                       "lines of their cell."),
      "2 tableau(x) imbriqu\u00e9(s) dans des cellules de tableau du fichier Word import\u00e9(s) en "
      "lignes de leur cellule s\u00e9par\u00e9es par des tabulations.");
  EXPECT_EQ(localize_warning(true, "The markers and text of 3 footnote(s) and endnote(s) were left out."),
            "Les appels et le texte de 3 note(s) de bas de page et de fin ont \u00e9t\u00e9 omis.");
}

// A book's chapters and a package's IDML copy put where a warning comes
// from before it: the name stays as it is, the rest is French.
TEST(LossNoticesFr, AWarningNamedAfterItsSourceKeepsTheName) {
  EXPECT_EQ(
      localize_warning(true, "ch 2.pmd: The markers and text of 3 footnote(s) and endnote(s) were left out."),
      "ch 2.pmd : Les appels et le texte de 3 note(s) de bas de page et de fin ont \u00e9t\u00e9 omis.");
  EXPECT_EQ(
      localize_warning(true, "IDML: The markers and text of 1 footnote(s) and endnote(s) were left out."),
      "IDML : Les appels et le texte de 1 note(s) de bas de page et de fin ont \u00e9t\u00e9 omis.");
  // Nothing known after the name: the whole stays English.
  EXPECT_EQ(localize_warning(true, "x.pmd: something new"), "x.pmd: something new");
  EXPECT_EQ(
      localize_warning(false, "IDML: The markers and text of 1 footnote(s) and endnote(s) were left out."),
      "IDML: The markers and text of 1 footnote(s) and endnote(s) were left out.");
}

}  // namespace
}  // namespace pm
