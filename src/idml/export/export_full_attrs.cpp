// Attribute records with every attribute set, from resolved properties: the
// root paragraph style states them all.

#include "doc/text/resolve.h"
#include "idml/export/idml_export.h"

namespace pm {

ParaAttrs para_attrs_from_props(const std::optional<ParaProps>& props) {
  ParaAttrs a;
  if (!props) return a;
  const ParaProps& p = *props;
  a.align.emplace(p.align);
  a.direction.emplace(p.direction);
  a.leftIndent.emplace(p.leftIndent);
  a.rightIndent.emplace(p.rightIndent);
  a.firstLineIndent.emplace(p.firstLineIndent);
  a.lastLineIndent.emplace(p.lastLineIndent);
  a.spaceBefore.emplace(p.spaceBefore);
  a.spaceAfter.emplace(p.spaceAfter);
  a.dropCapLines.emplace(p.dropCapLines);
  a.dropCapChars.emplace(p.dropCapChars);
  a.nestedStyles.emplace(p.nestedStyles);
  a.grepStyles.emplace(p.grepStyles);
  a.nestedLineStyles.emplace(p.nestedLineStyles);
  a.gridAlign.emplace(p.gridAlign);
  a.composer.emplace(p.composer);
  a.hyphenate.emplace(p.hyphenate);
  a.hyphMinWord.emplace(p.hyphMinWord);
  a.hyphAfterFirst.emplace(p.hyphAfterFirst);
  a.hyphBeforeLast.emplace(p.hyphBeforeLast);
  a.hyphLimit.emplace(p.hyphLimit);
  a.hyphZone.emplace(p.hyphZone);
  a.hyphCapitalized.emplace(p.hyphCapitalized);
  a.hyphLastWord.emplace(p.hyphLastWord);
  a.hyphAcrossColumn.emplace(p.hyphAcrossColumn);
  a.hyphWeight.emplace(p.hyphWeight);
  a.wordSpaceMin.emplace(p.wordSpaceMin);
  a.wordSpaceDesired.emplace(p.wordSpaceDesired);
  a.wordSpaceMax.emplace(p.wordSpaceMax);
  a.letterSpaceMin.emplace(p.letterSpaceMin);
  a.letterSpaceDesired.emplace(p.letterSpaceDesired);
  a.letterSpaceMax.emplace(p.letterSpaceMax);
  a.glyphScaleMin.emplace(p.glyphScaleMin);
  a.glyphScaleDesired.emplace(p.glyphScaleDesired);
  a.glyphScaleMax.emplace(p.glyphScaleMax);
  a.autoLeading.emplace(p.autoLeading);
  a.singleWordJustify.emplace(p.singleWordJustify);
  a.kashidas.emplace(p.kashidas);
  a.arabicJustification.emplace(p.arabicJustification);
  a.paragraphKashidaWidth.emplace(p.paragraphKashidaWidth);
  a.koreanCharBreaks.emplace(p.koreanCharBreaks);
  a.keepWithNext.emplace(p.keepWithNext);
  a.keepLinesTogether.emplace(p.keepLinesTogether);
  a.keepAllLines.emplace(p.keepAllLines);
  a.keepFirst.emplace(p.keepFirst);
  a.keepLast.emplace(p.keepLast);
  a.startParagraph.emplace(p.startParagraph);
  a.spanColumns.emplace(p.spanColumns);
  a.ruleAbove.emplace(p.ruleAbove);
  a.ruleBelow.emplace(p.ruleBelow);
  a.tabs.emplace(p.tabs);
  a.listType.emplace(p.listType);
  a.listName.emplace(p.listName);
  a.startAt.emplace(p.startAt);
  a.bulletChar.emplace(p.bulletChar);
  a.numberStyle.emplace(p.numberStyle);
  a.listSeparator.emplace(p.listSeparator);
  a.balanceRagged.emplace(p.balanceRagged);
  a.opticalMargin.emplace(p.opticalMargin);
  a.kinsoku.emplace(p.kinsoku);
  a.mojikumi.emplace(p.mojikumi);
  a.kinsokuType.emplace(p.kinsokuType);
  a.kinsokuHang.emplace(p.kinsokuHang);
  a.bunriKinshi.emplace(p.bunriKinshi);
  a.rensuuji.emplace(p.rensuuji);
  a.treatIdeographicSpaceAsSpace.emplace(p.treatIdeographicSpaceAsSpace);
  a.shadingOn.emplace(p.shadingOn);
  a.shadingColor.emplace(p.shadingColor);
  a.shadingTint.emplace(p.shadingTint);
  a.shadingOffsets.emplace(p.shadingOffsets);
  a.borderOn.emplace(p.borderOn);
  a.borderWeights.emplace(p.borderWeights);
  a.borderColor.emplace(p.borderColor);
  a.borderTint.emplace(p.borderTint);
  a.borderOffsets.emplace(p.borderOffsets);
  return a;
}

CharAttrs char_attrs_from_props(const std::optional<CharProps>& props) {
  CharAttrs a;
  if (!props) return a;
  const CharProps& p = *props;
  a.fontFamily.emplace(p.fontFamily);
  a.fontStyle.emplace(p.fontStyle);
  a.size.emplace(p.size);
  a.leading.emplace(p.leading);
  a.kerning.emplace(p.kerning);
  a.tracking.emplace(p.tracking);
  a.leadingAki.emplace(p.leadingAki);
  a.trailingAki.emplace(p.trailingAki);
  a.tsume.emplace(p.tsume);
  a.jidori.emplace(p.jidori);
  a.characterAlignment.emplace(p.characterAlignment);
  a.leadingModel.emplace(p.leadingModel);
  a.kentenCharacter.emplace(p.kentenCharacter);
  a.hScale.emplace(p.hScale);
  a.vScale.emplace(p.vScale);
  a.baselineShift.emplace(p.baselineShift);
  a.skew.emplace(p.skew);
  a.fill.emplace(p.fill);
  a.fillTint.emplace(p.fillTint);
  a.stroke.emplace(p.stroke);
  a.strokeTint.emplace(p.strokeTint);
  a.strokeWeight.emplace(p.strokeWeight);
  a.capitalization.emplace(p.capitalization);
  a.position.emplace(p.position);
  a.underline.emplace(p.underline);
  a.strikethrough.emplace(p.strikethrough);
  a.underlineWeight.emplace(p.underlineWeight);
  a.underlineOffset.emplace(p.underlineOffset);
  a.underlineColor.emplace(p.underlineColor);
  a.underlineTint.emplace(p.underlineTint);
  a.strikethroughWeight.emplace(p.strikethroughWeight);
  a.strikethroughOffset.emplace(p.strikethroughOffset);
  a.strikethroughColor.emplace(p.strikethroughColor);
  a.strikethroughTint.emplace(p.strikethroughTint);
  a.glyphForm.emplace(p.glyphForm);
  a.ligatures.emplace(p.ligatures);
  a.noBreak.emplace(p.noBreak);
  a.tateChuYoko.emplace(p.tateChuYoko);
  a.tateChuYokoXOffset.emplace(p.tateChuYokoXOffset);
  a.tateChuYokoYOffset.emplace(p.tateChuYokoYOffset);
  a.ruby.emplace(p.ruby);
  a.kenten.emplace(p.kenten);
  a.digits.emplace(p.digits);
  a.characterDirection.emplace(p.characterDirection);
  a.allowKashidas.emplace(p.allowKashidas);
  a.diacriticPosition.emplace(p.diacriticPosition);
  a.diacriticXOffset.emplace(p.diacriticXOffset);
  a.diacriticYOffset.emplace(p.diacriticYOffset);
  a.positionalForm.emplace(p.positionalForm);
  a.language.emplace(p.language);
  a.otfFeatures.emplace(p.otfFeatures);
  a.conditions.emplace(p.conditions);
  a.change.emplace(p.change);
  a.xmlTag.emplace(p.xmlTag);
  return a;
}

}  // namespace pm
