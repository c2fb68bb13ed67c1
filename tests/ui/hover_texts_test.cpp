#include "ui/menus/hover_texts.h"

#include <gtest/gtest.h>

namespace pm {
namespace {

TEST(HoverTextsTest, EachControlSaysItsTextInBothLanguages) {
  struct Case {
    HoverControl control;
    bool state;
    std::string_view english;
    std::string_view french;
  };
  const Case cases[] = {
      {HoverControl::LayerSelect, false, "Select", "Sélectionner"},
      {HoverControl::LayerVisibility, true, "Show", "Afficher"},  // the layer is hidden
      {HoverControl::LayerVisibility, false, "Hide", "Masquer"},
      {HoverControl::LayerLock, true, "Unlock", "Déverrouiller"},
      {HoverControl::LayerLock, false, "Lock", "Verrouiller"},
      {HoverControl::NestedStyleDelete, false, "Delete", "Supprimer"},
      {HoverControl::PanelFloat, false, "Float panel", "Détacher le panneau"},
      {HoverControl::PanelClose, false, "Close", "Fermer"},
      {HoverControl::PanelDock, false, "Dock panel", "Ancrer le panneau"},
      {HoverControl::FlipHorizontal, false, "Flip Horizontal", "Symétrie horizontale"},
      {HoverControl::RotateClockwise, false, "Rotate 90° Clockwise", "Rotation de 90° horaire"},
      {HoverControl::FlipVertical, false, "Flip Vertical", "Symétrie verticale"},
      {HoverControl::FavoriteFontsOnly, false, "Show Favorites Only", "Afficher uniquement les favoris"},
      {HoverControl::ShowChangeInText, false, "Show in the text", "Afficher dans le texte"},
      {HoverControl::ArticleAddSelection, false, "Add the selection", "Ajouter la sélection"},
      {HoverControl::RelinkToFolder, false, "Pick a file in the folder holding the moved graphics",
       "Choisissez un fichier dans le dossier qui contient les graphiques déplacés"},
      {HoverControl::AllCaps, false, "All Caps", "Capitales"},
      {HoverControl::Strikethrough, false, "Strikethrough", "Barré"},
      {HoverControl::Superscript, false, "Superscript", "Exposant"},
      {HoverControl::Underline, false, "Underline", "Souligné"},
      {HoverControl::MoreOptions, false, "More Options", "Plus d'options"},
      {HoverControl::NewHyperlink, false, "Hyperlink from the selected text or frames",
       "Hyperlien à partir du texte ou des blocs sélectionnés"},
      {HoverControl::TagSelection, false, "Tag the selection", "Baliser la sélection"},
      {HoverControl::FormFieldChoices, false, "Separated by commas", "Séparés par des virgules"},
      {HoverControl::ArticleInclude, false, "Include when exporting", "Inclure à l'export"},
      {HoverControl::BookStyleSource, false, "Style source", "Source des styles"},
      {HoverControl::BookOpen, false, "Open", "Ouvrir"},
      {HoverControl::ReverseGradient, false, "Reverse the gradient", "Inverser le dégradé"},
      {HoverControl::FitFrameHeight, false, "Fit frame height to text",
       "Ajuster la hauteur du bloc au texte"},
      {HoverControl::DefaultFillStroke, false, "Default Fill and Stroke (D)",
       "Fond et contour par défaut (D)"},
      {HoverControl::SwapFillStroke, false, "Swap Fill and Stroke (Shift+X)",
       "Permuter fond et contour (Maj+X)"},
      {HoverControl::FillProxy, false, "Fill (X)", "Fond (X)"},
      {HoverControl::StrokeProxy, false, "Stroke (X)", "Contour (X)"},
      {HoverControl::ApplyNone, false, "Apply None (/)", "Appliquer Sans (/)"},
      {HoverControl::ScreenMode, false, "Normal (W)", "Normal (W)"},
      {HoverControl::ScreenMode, true, "Preview (W)", "Aperçu (W)"},
      {HoverControl::ConditionVisibility, false, "Show / hide text with this condition",
       "Afficher / masquer le texte de cette condition"},
      {HoverControl::AddToPreviousSpread, false, "Spreads of up to 10 pages",
       "Planches de 10 pages au maximum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.english));
    EXPECT_EQ(hover_english_text(c.control, c.state), c.english);
    EXPECT_EQ(hover_display_text(c.control, false, c.state), c.english);
    EXPECT_EQ(hover_display_text(c.control, true, c.state), c.french);
  }
  EXPECT_EQ(std::size(cases), kHoverControlCount + 3);  // three controls have a second state
}

}  // namespace
}  // namespace pm
