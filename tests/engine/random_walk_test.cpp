// A seeded random walk over the whole command registry: sequences of
// commands with made-up arguments over a document holding every kind of
// thing, two or three documents open. Every command has a row of argument
// forms here, so a command added to the registry without one fails the
// test. After each sequence every open document is saved, opened again and
// compared, and goes through a recovery copy and back; what an edit answers
// as made is looked for in the document where that is cheap.
//
// PM_RANDOM_WALK_SEED gives a new seed by hand, PM_RANDOM_WALK_SEQUENCES a
// longer walk; a failure names the seed and the steps that led to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/base64.h"
#include "base/json/value.h"
#include "base/strings.h"
#include "doc/edit/doc_items.h"
#include "doc/story_marks.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "engine/runner.h"
#include "format/project.h"
#include "images/pixmap.h"
#include "output_fixtures.h"
#include "random_walk_rows.h"

namespace pm {
namespace random_walk {

namespace fs = std::filesystem;
using json::Value;

// clang-format off
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"file.new", {"{}", R"({"pages": $NUM1, "facingPages": $BOOL})"}, 0.3},
      {"file.newSample", {"{}"}, 0.1},
      {"file.presets", {"{}"}},
      {"file.open", {R"({"path": "$SAVED"})"}, 0.3},
      {"file.openBytes", {R"({"name": "x.pressmere", "base64": "$SERIAL"})"}, 0.3},
      {"file.save", {"{}", R"({"path": "$OUT.pressmere"})"}, 0.5},
      {"file.saveAs", {R"({"path": "$OUT.pressmere"})"}, 0.5},
      {"file.saveACopy", {R"({"path": "$OUT.pressmere"})"}, 0.5},
      {"file.revert", {"{}"}, 0.3},
      {"file.recovery.list", {R"({"dir": "$DIR/recovery"})"}},
      {"file.recovery.save", {R"({"dir": "$DIR/recovery"})"}, 0.3},
      {"file.recovery.open", {R"({"dir": "$DIR/recovery"})"}, 0.2},
      {"file.serialize", {"{}"}, 0.3},
      {"file.close", {"{}", R"({"index": $DOC})"}, 0.2},
      {"file.activate", {R"({"index": $DOC})"}, 2},
      {"snippet.export", {"{}", R"({"path": "$OUT.pressmere"})"}},
      {"place.styles", {R"({"path": "$DIR/styles.rtf", "name": "styles.rtf"})"}},
      {"snippet.place", {R"({"path": "$SNIPPET"})", R"({"path": "$SNIPPET", "x": $REAL, "y": $REAL})"}},
      {"place.load", {R"({"path": "$PIC"})"}},
      {"place.drop", {R"({"x": $REAL, "y": $REAL})", R"({"x": $REAL, "y": $REAL, "frame": $ITEM})"}},
      {"file.place", {R"({"path": "$PIC", "x": $REAL, "y": $REAL})", R"({"path": "$PIC", "frame": $ITEM})",
                      R"({"path": "$DIR/words.txt"})", R"({"path": "$SNIPPET", "x": 20, "y": 20})"}},
      {"file.exportIdml", {"{}"}, 0.2},
      {"file.openIdml", {R"({"path": "$IDML"})"}, 0.2},
      {"file.exportPdf", {R"({"path": "$OUT.pdf", "pages": "1"})"}, 0.1},
      {"file.exportEpub", {R"({"path": "$OUT.epub"})"}, 0.1},
      {"file.exportFixedEpub", {R"({"path": "$OUT.epub"})"}, 0.05},
      {"file.printBooklet", {R"({"path": "$OUT.pdf"})"}, 0.05},
      {"file.exportHtml", {R"({"path": "$OUT.html"})"}, 0.1},
      {"file.exportText", {R"({"story": $STORY, "format": "rtf"})", R"({"story": $STORY, "format": "tagged"})",
                           R"({"frame": $FRAME})"}},
      {"edit.undo", {"{}"}, 3},
      {"edit.redo", {"{}"}, 2},
      {"selection.set", {R"({"ids": $ITEMS})", R"({"ids": $ITEMS, "add": true})", R"({"ids": [$ITEM, $ITEM]})"}, 4},
      {"selection.toggle", {R"({"id": $ITEM})"}},
      {"edit.selectAll", {"{}"}},
      {"edit.deselectAll", {"{}"}},
      {"edit.clear", {"{}", R"({"ids": $ITEMS})"}},
      {"edit.copy", {"{}"}, 2},
      {"edit.cut", {"{}"}},
      {"edit.pasteWithoutFormatting", {"{}", R"({"text": "$TEXT"})"}},
      {"edit.paste", {"{}", R"({"text": "$TEXT"})", R"({"inPlace": true})"}, 2},
      {"edit.pasteInto", {"{}", R"({"id": $ITEM})"}},
      {"edit.pasteInPlace", {"{}"}},
      {"edit.duplicate", {"{}"}},
      {"endnote.insert", {R"({"text": "$TEXT"})"}},
      {"endnote.edit", {R"({$ENDNOTE, "text": "$TEXT"})"}},
      {"endnote.delete", {R"({$ENDNOTE})"}},
      {"endnote.list", {"{}"}},
      {"endnote.options", {R"({"style": "upperRoman", "startAt": $NUM1})", R"({"heading": "$TEXT", "prefix": "[", "suffix": "]"})"}},
      {"note.new", {R"({"text": "$TEXT", "author": "Ann"})"}},
      {"note.edit", {R"({$NOTE, "text": "$TEXT"})"}},
      {"note.delete", {R"({$NOTE})"}},
      {"note.convertToText", {R"({$NOTE})"}},
      {"note.list", {"{}"}},
      {"frame.create", {R"({"rect": $RECT})", R"({"rect": $RECT, "content": "text", "text": "$TEXT"})",
                        R"({"rect": $RECT, "shape": "ellipse", "content": "graphic"})",
                        R"({"rect": $RECT, "content": "text", "text": "Made here", "vertical": $BOOL})"}, 2},
      {"line.create", {R"({"a": $XY, "b": $XY})"}},
      {"transform.move", {R"({"dx": $REAL, "dy": $REAL})", R"({"dx": 5, "dy": 5, "copy": true, "ids": $ITEMS})"}},
      {"transform.resize", {R"({"from": [0, 0, 100, 100], "to": [0, 0, $REAL, $REAL], "ids": $ITEMS})"}},
      {"transform.rotate", {R"({"angle": $ANGLE, "ids": $ITEMS})"}},
      {"transform.scale", {R"({"sx": 1.5, "sy": 0.5, "ids": $ITEMS})"}},
      {"transform.again", {"{}", R"({"individually": true})"}},
      {"transform.clear", {R"({"ids": $ITEMS})"}},
      {"transform.shear", {R"({"angle": $ANGLE, "ids": $ITEMS})"}},
      {"object.matchAttributes", {R"({"from": $ITEM, "ids": $ITEMS})"}},
      {"transform.flip", {R"({"axis": "horizontal", "ids": $ITEMS})"}},
      {"transform.set", {R"({"x": $REAL, "width": $REAL, "ids": $ITEMS})", R"({"rotation": $ANGLE, "ref": 4, "ids": $ITEMS})"}},
      {"transform.info", {R"({"ids": $ITEMS})"}},
      {"object.arrange", {R"({"to": "back", "ids": $ITEMS})"}},
      {"object.bringToFront", {"{}"}},
      {"object.bringForward", {"{}"}},
      {"object.sendBackward", {"{}"}},
      {"object.sendToBack", {"{}"}},
      {"object.group", {R"({"ids": $ITEMS})"}, 2},
      {"object.ungroup", {R"({"ids": $ITEMS})"}},
      {"object.lock", {R"({"ids": $ITEMS})"}},
      {"object.unlockAll", {"{}"}},
      {"object.hide", {R"({"ids": $ITEMS})"}},
      {"object.showAll", {"{}"}},
      {"object.setFlags", {R"({"ids": $ITEMS, "hidden": $BOOL, "locked": $BOOL})"}},
      {"object.fill", {R"({"swatch": "$SWATCH", "ids": $ITEMS})"}},
      {"object.stroke", {R"({"swatch": "$SWATCH", "weight": $NUM, "ids": $ITEMS})"}},
      {"object.opacity", {R"({"opacity": 0.5, "blend": "multiply", "ids": $ITEMS})"}},
      {"object.dropShadow", {R"({"on": true, "distance": $NUM, "ids": $ITEMS})"}},
      {"object.innerShadow", {R"({"on": true, "ids": $ITEMS})"}},
      {"object.outerGlow", {R"({"on": true, "ids": $ITEMS})"}},
      {"object.exportOptions", {R"({"altText": "$TEXT", "artifact": $BOOL, "ids": $ITEMS})"}},
      {"object.innerGlow", {R"({"on": true, "ids": $ITEMS})"}},
      {"object.bevel", {R"({"on": true, "ids": $ITEMS})"}},
      {"object.satin", {R"({"on": true, "ids": $ITEMS})"}},
      {"object.directionalFeather", {R"({"on": true, "widths": 4, "ids": $ITEMS})"}},
      {"object.feather", {R"({"width": $NUM, "ids": $ITEMS})"}},
      {"object.content", {R"({"type": "text", "ids": $ITEMS})", R"({"type": "graphic", "ids": $ITEMS})",
                          R"({"type": "unassigned", "ids": $ITEMS})"}},
      {"object.textFrameOptions", {R"({"columns": $NUM1, "inset": $NUM, "ids": $ITEMS})", R"({"autoSize": "height", "ids": $ITEMS})"}},
      {"object.cornerOptions", {R"({"shape": "rounded", "size": $NUM, "ids": $ITEMS})"}},
      {"object.textWrap", {R"({"mode": "boundingBox", "offset": $NUM, "ids": $ITEMS})"}},
      {"object.fit", {R"({"mode": "fitProportionally", "ids": $ITEMS})", R"({"mode": "fitFrameToContent", "ids": $ITEMS})"}},
      {"object.fittingOptions", {R"({"autoFit": $BOOL, "fitting": "fillProportionally", "ids": $ITEMS})"}},
      {"object.rename", {R"({"id": $ITEM, "name": "$NAME"})"}},
      {"edit.stepAndRepeat", {R"({"count": $NUM1, "dx": 10, "dy": 10, "ids": $ITEMS})"}},
      {"path.create", {R"({"anchors": [{"p": $XY}, {"p": $XY}, {"p": $XY, "in": $XY}], "closed": $BOOL})"}},
      {"path.appendAnchor", {R"({"id": $ITEM, "anchor": {"p": $XY}})"}},
      {"path.close", {R"({"id": $ITEM})"}},
      {"path.moveAnchors", {R"({"id": $ITEM, "anchors": [[0, $NUM]], "dx": 3, "dy": 4})"}},
      {"object.align", {R"({"edge": "left", "ids": $ITEMS})", R"({"edge": "vcenter", "to": "page", "ids": $ITEMS})"}},
      {"object.distribute", {R"({"axis": "horizontal", "ids": $ITEMS})"}},
      {"tool.polygonSettings", {R"({"sides": $NUM1})"}},
      {"gap.move", {R"({"at": $XY, "delta": 5})"}},
      {"frame.grid", {R"({"rect": $RECT, "cols": 2, "rows": 2, "content": "text"})"}},
      {"object.clippingPath", {R"({"ids": $ITEMS})"}, 0.3},
      {"object.primaryTextFrame", {R"({"ids": [$FRAME]})"}},
      {"object.attributes", {R"({"nonprinting": $BOOL, "ids": $ITEMS})"}},
      {"object.globalLight", {R"({"angle": $ANGLE})"}},
      {"object.label", {R"({"label": "$NAME", "ids": $ITEMS})"}},
      {"object.altText", {R"({"text": "$TEXT", "ids": $ITEMS})"}},
      {"object.transparencyGroup", {R"({"isolate": $BOOL, "ids": $ITEMS})"}},
      {"object.findByLabel", {R"({"label": "$NAME"})"}},
      {"object.setLayer", {R"({"layer": $LAYER, "ids": $ITEMS})"}},
      {"path.addAnchor", {R"({"id": $ITEM, "at": $XY, "tolerance": 400})"}},
      {"path.deleteAnchor", {R"({"id": $ITEM, "subpath": 0, "anchor": $NUM})"}},
      {"path.convertAnchor", {R"({"id": $ITEM, "subpath": 0, "anchor": $NUM})"}},
      {"path.erase", {R"({"id": $ITEM, "points": [$XY, $XY], "tolerance": 50})"}},
      {"path.smooth", {R"({"id": $ITEM, "points": [$XY, $XY], "tolerance": 50})"}},
      {"article.list", {"{}"}},
      {"article.new", {R"({"name": "$NAME", "ids": $ITEMS})"}},
      {"article.add", {R"({"name": "$NAME", "ids": $ITEMS})"}},
      {"article.remove", {R"({"name": "$NAME", "ids": $ITEMS})"}},
      {"article.options", {R"({"name": "$NAME", "to": "$NAME", "export": $BOOL})"}},
      {"article.delete", {R"({"name": "$NAME"})"}},
      {"object.makeCompoundPath", {R"({"ids": $ITEMS})"}},
      {"object.releaseCompoundPath", {R"({"ids": $ITEMS})"}},
      {"type.createOutlines", {R"({"ids": [$FRAME]})"}, 0.3},
      {"object.pathfinder", {R"({"op": "add", "ids": $ITEMS})", R"({"op": "subtract", "ids": $ITEMS})"}},
      {"object.gradientFeather", {R"({"on": true, "angle": $ANGLE, "ids": $ITEMS})"}},
      {"path.split", {R"({"id": $ITEM, "at": $XY})"}},
      {"book.new", {R"({"path": "$DIR/walk.pmbook"})"}, 0.3},
      {"book.open", {R"({"path": "$DIR/walk.pmbook"})"}, 0.3},
      {"book.close", {"{}"}, 0.3},
      {"book.add", {R"({"path": "$SAVED"})"}, 0.3},
      {"book.remove", {R"({"index": $NUM})"}, 0.3},
      {"book.styleSource", {R"({"index": $NUM})"}, 0.3},
      {"book.list", {"{}"}, 0.3},
      {"book.paginate", {"{}"}, 0.1},
      {"book.syncStyles", {"{}"}, 0.1},
      {"book.exportPdf", {R"({"path": "$OUT.pdf"})"}, 0.05},
      {"button.set", {R"({"action": "nextPage", "ids": $ITEMS})", R"({"action": "url", "url": "https://example.org/", "ids": $ITEMS})",
                      R"({"action": "page", "page": $PAGE1, "ids": $ITEMS})"}},
      {"button.clear", {R"({"ids": $ITEMS})"}},
      {"form.set", {R"({"kind": "textField", "name": "$NAME", "ids": $ITEMS})", R"({"kind": "comboBox", "options": ["a", "b"], "ids": $ITEMS})"}},
      {"form.clear", {R"({"ids": $ITEMS})"}},
      {"form.list", {"{}"}},
      {"button.list", {"{}"}},
      {"object.caption", {R"({"ids": $ITEMS})", R"({"live": true, "ids": [$GRAPHIC]})"}},
      {"color.settings", {R"({"intent": "perceptual"})"}},
      {"color.loadProfile", {R"({"path": "$DIR/none.icc"})"}},
      {"color.convert", {R"({"color": "#336699"})"}},
      {"changes.track", {"{}", R"({"on": true})"}},
      {"changes.list", {"{}"}},
      {"changes.accept", {R"({"story": $STORY, "start": $POS})"}},
      {"changes.reject", {R"({"story": $STORY, "start": $POS})"}},
      {"changes.acceptAll", {"{}"}},
      {"changes.rejectAll", {"{}", R"({"story": $STORY})"}},
      {"condition.list", {"{}"}},
      {"condition.new", {R"({"name": "$NAME", "visible": $BOOL})"}},
      {"condition.options", {R"({"name": "$NAME", "to": "$NAME", "visible": $BOOL})"}},
      {"condition.delete", {R"({"name": "$NAME"})"}},
      {"condition.apply", {R"({"name": "$NAME"})", R"({"name": null, "only": true})"}},
      {"library.new", {"{}", R"({"path": "$DIR/walk.library"})"}, 0.5},
      {"library.open", {R"({"path": "$DIR/walk.library"})"}, 0.3},
      {"library.list", {"{}"}},
      {"library.json", {"{}"}},
      {"library.add", {R"({"name": "$NAME"})"}},
      {"library.place", {R"({"index": $NUM})", R"({"index": 0, "x": $REAL, "y": $REAL})"}},
      {"library.remove", {R"({"index": $NUM})"}},
      {"conveyor.collect", {"{}", R"({"ids": $ITEMS})"}},
      {"conveyor.place", {"{}", R"({"index": $NUM, "x": $REAL, "y": $REAL, "keep": true})"}},
      {"conveyor.list", {"{}"}},
      {"conveyor.clear", {"{}"}},
      {"library.close", {"{}"}, 0.3},
      {"list.define", {R"({"name": "$NAME"})"}},
      {"list.delete", {R"({"name": "$NAME"})"}},
      {"story.placeAndLink", {R"({"story": $STORY, "rect": $RECT})"}},
      {"story.links", {"{}"}},
      {"story.updateLink", {"{}", R"({"story": $STORY})"}},
      {"story.unlink", {R"({"story": $STORY})"}},
      {"math.insert", {R"({"latex": "x^2 + \\frac{a}{b}"})", R"({"latex": "\\sqrt{2}", "x": $REAL, "y": $REAL})"}, 0.5},
      {"math.svg", {R"({"latex": "a_1"})"}, 0.3},
      {"media.options", {R"({"loop": true, "ids": $ITEMS})"}},
      {"media.get", {R"({"id": $ITEM})"}},
      {"object.pdfLayers", {R"({"id": $ITEM})"}},
      {"object.layerOptions", {R"({"hidden": ["x"], "ids": $ITEMS})"}},
      {"liquid.pageRule", {R"({"rule": "scale"})", R"({"rule": "objectBased", "pages": [$PAGE1]})"}},
      {"liquid.object", {R"({"resizeWidth": true, "pinTop": true, "ids": $ITEMS})"}},
      {"guide.liquid", {R"({"page": 0, "index": 0})"}},
      {"layout.createAlternate", {R"({"name": "Tablet", "width": 500, "height": 700})"}, 0.1},
      {"xml.tags", {"{}"}},
      {"xml.newTag", {R"({"name": "$TAG"})"}},
      {"xml.deleteTag", {R"({"name": "$TAG"})"}},
      {"xml.tagText", {R"({"tag": "$TAG"})", R"({"tag": null})"}},
      {"xml.tag", {R"({"tag": "$TAG", "ids": $ITEMS})"}},
      {"xml.mapStyle", {R"({"style": "$PSTYLE", "tag": "$TAG"})"}},
      {"xml.structure", {"{}"}},
      {"file.exportXml", {"{}"}},
      {"xml.loadDtd", {R"({"text": "<!ELEMENT Root (para*)><!ELEMENT para (#PCDATA)>"})"}},
      {"xml.deleteDtd", {"{}"}},
      {"xml.validate", {"{}"}},
      {"file.importXml", {R"({"text": "<Root><para>Walked in</para></Root>"})"}},
      {"strokeStyle.list", {"{}"}},
      {"strokeStyle.new", {R"({"name": "$NAME", "type": "dash", "pattern": [4, 2]})"}},
      {"strokeStyle.delete", {R"({"name": "$NAME"})"}},
      {"script.run", {"{\"text\": \"edit.deselectAll {}\"}"}},
      {"states.create", {R"({"ids": $ITEMS})"}},
      {"states.list", {R"({"id": $ITEM})"}},
      {"states.show", {R"({"id": $ITEM, "index": $NUM})"}},
      {"states.rename", {R"({"id": $ITEM, "index": 0, "name": "$NAME"})"}},
      {"states.release", {R"({"id": $ITEM})"}},
      {"page.transition", {R"({"kind": "fade", "all": true})", R"({"kind": "none", "pages": [$PAGE1]})"}},
      {"page.transitions", {"{}"}},
      {"type.onPath", {R"({"id": $ITEM, "text": "$TEXT"})"}},
      {"type.pathOptions", {R"({"id": $ITEM, "flip": $BOOL})", R"({"id": $ITEM, "delete": true})"}},
      {"object.qrCode", {R"({"content": "https://example.org/", "rect": $RECT})", R"({"content": "$TEXT", "ids": $ITEMS})"}, 0.5},
      {"select.firstAbove", {"{}"}},
      {"select.nextAbove", {"{}"}},
      {"select.nextBelow", {"{}"}},
      {"select.lastBelow", {"{}"}},
      {"select.container", {"{}"}},
      {"select.content", {"{}"}},
      {"select.nextInGroup", {"{}"}},
      {"select.previousInGroup", {"{}"}},
      {"object.convertShape", {R"({"to": "ellipse", "ids": $ITEMS})", R"({"to": "line", "ids": $ITEMS})", R"({"to": "openPath", "ids": $ITEMS})"}},
      {"file.package", {R"({"dir": "$OUT-package", "idml": false})"}, 0.1},
      {"links.copyTo", {R"({"dir": "$OUT-links"})"}, 0.3},
      {"file.printers", {"{}"}},
      {"file.print", {R"({"dryRun": true})"}, 0.1},
      {"text.placeCaret", {R"({"frame": $FRAME, "point": $XY})"}},
      {"text.release", {R"({"frame": $FRAME, "point": $XY, "moved": $BOOL})"}},
      {"text.extendTo", {R"({"frame": $FRAME, "point": $XY})"}},
      {"text.selectWord", {R"({"frame": $FRAME, "point": $XY})"}},
      {"text.select", {R"({"story": $STORY, "anchor": $POS, "focus": $POS})", R"({"story": $STORY, "anchor": $POS, "focus": $END})"}, 8},
      {"text.insert", {R"({"text": "$TEXT"})", R"({"text": "Walk$NUM", "raw": true})"}, 5},
      {"text.delete", {"{}", R"({"forward": true, "word": $BOOL})"}, 2},
      {"text.move", {R"({"dir": "right", "extend": $BOOL})", R"({"dir": "lineEnd"})", R"({"dir": "up"})"}},
      {"text.exitToFrame", {"{}"}},
      {"story.setDirection", {R"({"story": $STORY, "direction": "rightToLeft"})"}},
      {"story.setText", {R"({"story": $STORY, "text": "$TEXT"})"}},
      {"story.replaceRange", {R"({"story": $STORY, "start": $POS, "end": $END, "text": "$TEXT"})"}, 2},
      {"story.get", {R"({"story": $STORY})"}},
      {"type.fillWithPlaceholder", {R"({"frame": $FRAME})"}, 0.3},
      {"type.char", {R"({"attrs": {"size": $NUM1, "tracking": 20}})", R"({"attrs": {"fill": "$SWATCH", "underline": true}})"}},
      {"type.para", {R"({"attrs": {"align": "center", "spaceBefore": $NUM}})", R"({"attrs": {"dropCapLines": 2}})"}},
      {"type.align", {R"({"align": "right"})"}},
      {"type.alignLeft", {"{}"}},
      {"type.alignCenter", {"{}"}},
      {"type.alignRight", {"{}"}},
      {"type.justify", {"{}"}},
      {"type.bold", {"{}"}},
      {"type.italic", {"{}"}},
      {"type.underline", {"{}"}},
      {"type.allCaps", {"{}"}},
      {"type.tateChuYoko", {"{}"}},
      {"type.ruby", {R"({"text": "ru"})"}},
      {"type.kenten", {"{}"}},
      {"type.storyDirection", {R"({"vertical": $BOOL})"}},
      {"type.sizeUp", {"{}"}},
      {"type.sizeDown", {"{}"}},
      {"type.changeCase", {R"({"case": "upper"})", R"({"case": "title"})"}},
      {"type.openType", {R"({"feature": "frac"})", R"({"figures": "tabularLining"})"}},
      {"style.breakLink", {R"({"kind": "paragraph"})"}},
      {"type.selectionAttrs", {"{}"}},
      {"style.compositeFont.list", {"{}"}},
      {"style.compositeFont.set", {R"({"name": "Mixed", "entries": [{"family": "DejaVu Sans"}]})"}},
      {"style.exportTag", {R"({"style": "$PSTYLE", "tag": "h2"})"}},
      {"style.paragraph.apply", {R"({"name": "$PSTYLE"})", R"({"name": "$PSTYLE", "clearOverrides": true})"}},
      {"style.character.apply", {R"({"name": "$CSTYLE"})"}},
      {"style.paragraph.create", {R"({"name": "$NAME", "basedOn": "$PSTYLE"})", R"({"name": "$NAME", "fromSelection": true})"}},
      {"style.paragraph.edit", {R"({"name": "$PSTYLE", "para": {"spaceAfter": $NUM}})", R"({"name": "$PSTYLE", "rename": "$NAME"})"}},
      {"style.paragraph.delete", {R"({"name": "$PSTYLE"})", R"({"name": "$PSTYLE", "replaceWith": "$PSTYLE"})"}},
      {"style.character.create", {R"({"name": "$NAME", "chars": {"size": 14}})"}},
      {"style.character.edit", {R"({"name": "$CSTYLE", "rename": "$NAME"})", R"({"name": "$CSTYLE", "chars": {"tracking": 50}})"}},
      {"style.list", {"{}"}},
      {"style.object.apply", {R"({"name": "$NAME", "ids": $ITEMS})"}},
      {"style.object.create", {R"({"name": "$NAME"})"}},
      {"swatch.create", {R"({"name": "$NAME", "color": "#884422"})", R"({"color": {"c": 10, "m": 20, "y": 30, "k": 0}, "spot": true})"}},
      {"object.gradient", {R"({"kind": "radial", "ids": $ITEMS})"}},
      {"style.group", {R"({"kind": "paragraph", "names": ["$PSTYLE"], "group": "Heads"})"}},
      {"swatch.load", {R"({"path": "$DIR/none.ase"})"}},
      {"swatch.save", {"{}"}},
      {"object.color", {R"({"color": "#123456", "ids": $ITEMS})"}},
      {"swatch.addToSwatches", {"{}", R"({"name": "$NAME"})"}},
      {"swatch.addUnnamed", {"{}"}},
      {"swatch.delete", {R"({"name": "$SWATCH"})"}},
      {"ink.list", {"{}"}},
      {"ink.options", {R"({"allToProcess": $BOOL})"}},
      {"swatch.newColorGroup", {R"({"name": "$NAME", "swatches": ["$SWATCH"]})"}},
      {"swatch.moveToGroup", {R"({"swatches": ["$SWATCH"], "group": null})"}},
      {"swatch.ungroupColorGroup", {R"({"name": "$NAME"})"}},
      {"swatch.renameColorGroup", {R"({"name": "$NAME", "to": "$NAME"})"}},
      {"style.cell.create", {R"({"name": "$NAME", "fill": "$SWATCH"})"}},
      {"style.cell.apply", {R"({"name": "$NAME"})"}},
      {"style.cell.edit", {R"({"name": "$NAME", "insets": 3})"}},
      {"style.table.create", {R"({"name": "$NAME"})"}},
      {"style.table.apply", {R"({"name": "$NAME"})"}},
      {"style.table.edit", {R"({"name": "$NAME", "spaceBefore": 4})"}},
      {"table.insert", {R"({"rows": 2, "cols": 2})"}},
      {"table.convertFromText", {"{}"}},
      {"table.convertToText", {"{}"}},
      {"table.insertRow", {"{}"}},
      {"table.insertRowAbove", {"{}"}},
      {"table.insertRowBelow", {"{}"}},
      {"table.insertColumn", {"{}"}},
      {"table.insertColumnLeft", {"{}"}},
      {"table.insertColumnRight", {"{}"}},
      {"table.deleteRow", {"{}"}},
      {"table.deleteColumn", {"{}"}},
      {"table.delete", {"{}"}},
      {"table.merge", {"{}"}},
      {"table.dropCells", {R"({"frame": $FRAME, "from": $XY, "to": $XY})"}},
      {"table.placeGraphic", {R"({"path": "$PIC"})"}},
      {"table.textCell", {"{}"}},
      {"table.moveRow", {R"({"to": $NUM})"}},
      {"table.moveColumn", {R"({"to": $NUM})"}},
      {"table.sortRows", {"{}"}},
      {"table.unmerge", {"{}"}},
      {"table.splitHorizontally", {"{}"}},
      {"table.splitVertically", {"{}"}},
      {"table.setCell", {R"({"fill": "$SWATCH", "text": "$TEXT"})"}},
      {"table.setRowHeight", {R"({"height": 30})"}},
      {"table.setColumnWidth", {R"({"width": 60})"}},
      {"table.distributeColumns", {"{}"}},
      {"table.options", {R"({"headerRows": 1, "repeatHeader": true})"}},
      {"table.select", {R"({"story": $STORY, "what": "table"})", R"({"story": $STORY, "rows": [0, 1], "cols": [0, 0]})"}, 2},
      {"table.selectTable", {"{}"}},
      {"table.selectRow", {"{}"}},
      {"table.selectColumn", {"{}"}},
      {"table.nextCell", {"{}"}},
      {"table.prevCell", {"{}"}},
      {"table.get", {R"({"story": $STORY})"}},
      {"layout.pages.insert", {"{}", R"({"count": 2, "after": $PAGE})"}},
      {"layout.rotateSpreadView", {R"({"angle": 90})"}},
      {"layout.pages.delete", {R"({"pages": [$PAGE]})"}},
      {"layout.pages.move", {R"({"from": $PAGE, "to": $PAGE})"}},
      {"layout.pages.duplicateSpread", {R"({"spread": $SPREAD})"}},
      {"layout.pages.applyParent", {R"({"pages": [$PAGE], "parent": null})", R"({"pages": [$PAGE], "parent": "A"})"}},
      {"layout.parents.new", {"{}"}},
      {"layout.parents.edit", {R"({"on": $BOOL})"}},
      {"layout.marginsAndColumns", {R"({"margins": 30, "columns": 2, "adjustLayout": $BOOL})"}},
      {"layout.documentSetup", {R"({"width": 500, "height": 700})", R"({"pages": $NUM1, "facingPages": $BOOL})"}, 0.5},
      {"layout.pages.toSpread", {R"({"page": $PAGE1, "spread": $SPREAD})"}},
      {"layout.spreadShuffle", {R"({"spread": $SPREAD, "allow": $BOOL})"}},
      {"layout.pageSize", {R"({"pages": [$PAGE1], "preset": "A4"})"}},
      {"layout.section", {R"({"page": $PAGE1, "style": "lowerRoman", "prefix": "S-"})"}},
      {"layer.move", {R"({"id": $LAYER, "to": 0})"}},
      {"layer.selectItems", {R"({"id": $LAYER})"}},
      {"layer.new", {R"({"name": "$NAME"})"}},
      {"layer.set", {R"({"id": $LAYER, "visible": $BOOL, "locked": $BOOL})"}},
      {"layer.delete", {R"({"id": $LAYER})"}},
      {"layer.merge", {R"({"ids": [$LAYER, $LAYER]})"}},
      {"layer.deleteUnused", {"{}"}},
      {"layer.others", {R"({"id": $LAYER, "hide": true})", R"({"id": $LAYER, "show": true})"}},
      {"layer.activate", {R"({"id": $LAYER})"}},
      {"layout.overrideParentItems", {R"({"page": $PAGE})"}},
      {"layout.removeOverrides", {R"({"page": $PAGE})"}},
      {"layout.detachAll", {R"({"page": $PAGE})"}},
      {"edit.transparencyBlendSpace", {R"({"space": "rgb"})"}},
      {"prefs.set", {R"({"showHiddenCharacters": $BOOL})"}},
      {"document.preferences", {R"({"horizontalUnits": "millimeters"})"}},
      {"document.inspect", {"{}"}, 0.3},
      {"app.links", {"{}"}},
      {"document.list", {"{}"}},
      {"tool.select", {R"({"tool": "type"})", R"({"tool": "selection"})"}},
      {"tool.list", {"{}"}},
      {"document.history", {"{}"}},
      {"find.objects", {R"({"kind": "text"})", R"({"fill": "$SWATCH", "select": false})"}},
      {"find.changeObjects", {R"({"kind": "shape", "change": {"opacity": 0.5}})"}},
      {"find.find", {R"({"find": "e"})"}},
      {"find.change", {R"({"find": "the", "change": "a"})", R"({"find": "e", "change": "E", "first": true})",
                       R"({"find": "e", "change": "$TEXT", "scope": "story"})"}},
      {"find.next", {R"({"find": "a"})"}},
      {"variables.list", {"{}"}},
      {"variables.define", {R"({"name": "$NAME", "type": "custom", "text": "$TEXT"})", R"({"name": "$NAME", "type": "fileName"})"}},
      {"variables.delete", {R"({"name": "$NAME"})"}},
      {"variables.insert", {R"({"name": "$NAME"})"}},
      {"toc.generate", {R"({"styles": ["$PSTYLE"]})"}, 0.3},
      {"toc.update", {"{}"}, 0.3},
      {"toc.entries", {R"({"styles": ["$PSTYLE"]})"}},
      {"footnote.insert", {R"({"text": "$TEXT"})"}},
      {"footnote.options", {R"({"style": "symbols", "restart": "page"})"}},
      {"footnote.list", {"{}"}},
      {"footnote.setText", {R"({$FOOTNOTE, "text": "$TEXT"})"}},
      {"footnote.delete", {R"({$FOOTNOTE})"}},
      {"footnote.goToReference", {"{}"}},
      {"xref.insert", {R"({"anchor": "$NAME"})", R"({"story": $STORY, "para": 0})"}},
      {"anchor.create", {R"({"name": "$NAME"})"}},
      {"xref.list", {"{}"}},
      {"anchor.list", {"{}"}},
      {"xref.formats", {"{}"}},
      {"xref.defineFormat", {R"({"name": "$NAME", "definition": "see <pageNum />"})"}},
      {"xref.setFormat", {R"({"story": $STORY, "index": 0, "format": "$NAME"})"}},
      {"index.addReference", {"{}", R"({"topic": "Walks > Long"})"}},
      {"index.list", {"{}"}},
      {"index.generate", {"{}"}, 0.3},
      {"index.update", {"{}"}, 0.3},
      {"anchored.insert", {R"({"ids": $ITEMS})", R"({"ids": [$ITEM], "story": $STORY, "pos": $POS})"}, 2},
      {"anchored.options", {R"({"position": "aboveLine"})", R"({"story": $STORY, "index": 0, "position": "custom", "yOffset": 4})"}},
      {"anchored.release", {"{}", R"({"story": $STORY, "index": 0})"}},
      {"anchored.list", {"{}"}},
      {"guide.add", {R"({"orientation": "horizontal", "position": $REAL})"}},
      {"guide.move", {R"({"page": 0, "index": 0, "position": $REAL})"}},
      {"guide.delete", {R"({"page": 0, "index": 0})"}},
      {"guide.deleteAll", {"{}"}},
      {"guide.list", {"{}"}},
      {"layout.createGuides", {R"({"rows": 2, "columns": 2})"}},
      {"links.list", {"{}"}},
      {"links.relink", {R"({"asset": $ASSET, "path": "$PIC"})"}},
      {"links.relinkFolder", {R"({"dir": "$DIR"})"}},
      {"links.update", {"{}"}},
      {"links.embed", {R"({"asset": $ASSET})"}},
      {"links.editTarget", {"{}", R"({"asset": $ASSET})"}, 0.3},
      {"links.goTo", {R"({"asset": $ASSET})"}},
      {"font.list", {"{}"}},
      {"font.replace", {R"({"family": "DejaVu Sans", "toFamily": "DejaVu Serif"})"}},
      {"spelling.check", {R"({"story": $STORY, "suggestions": false})"}},
      {"hyphenation.addException", {R"({"word": "walk~ing"})"}},
      {"hyphenation.removeException", {R"({"word": "walking"})"}},
      {"hyphenation.list", {"{}"}},
      {"spelling.setWords", {R"({"words": ["walkword"]})"}},
      {"spelling.words", {"{}"}},
      {"spelling.addWord", {R"({"word": "$NAME"})"}},
      {"spelling.change", {R"({"story": $STORY, "start": $POS, "end": $END, "to": "$TEXT"})"}},
      {"data.source.select", {R"({"path": "$DIR/cards.csv"})"}},
      {"data.source.update", {"{}"}},
      {"data.source.remove", {"{}"}},
      {"data.fields", {"{}"}},
      {"data.placeholder.add", {R"({"field": "Name", "story": $STORY, "at": $POS})", R"({"field": "Photo", "role": "image", "item": $ITEM})",
                                R"({"field": "Site", "role": "hyperlink", "item": $ITEM})"}},
      {"data.placeholder.remove", {R"({"id": $NUM})"}},
      {"data.options", {R"({"perPage": "multiple"})", R"({"one": true})"}},
      {"data.preview", {R"({"record": 1})"}},
      {"data.preview.stop", {"{}"}},
      {"data.merge", {"{}"}, 0.3},
      {"hyperlink.create", {R"({"url": "https://example.org/"})", R"({"page": $PAGE1, "ids": $ITEMS})"}},
      {"hyperlink.delete", {R"({"id": $HYPERLINK})"}},
      {"hyperlink.list", {"{}"}},
      {"hyperlink.edit", {R"({"id": $HYPERLINK, "name": "$NAME", "email": "a@b.c"})"}},
      {"hyperlink.goToSource", {R"({"id": $HYPERLINK})"}},
      {"bookmark.rename", {R"({"index": 0, "name": "$NAME"})"}},
      {"bookmark.add", {R"({"name": "$NAME"})"}},
      {"bookmark.delete", {R"({"index": 0})"}},
      {"bookmark.list", {"{}"}},
      {"preflight.run", {"{}"}, 0.3},
      {"kestrova.templates", {"{}"}},
      {"kestrova.newFromTemplate", {R"({"template": "zine"})"}, 0.1},
      {"kestrova.importImages", {R"({"paths": ["$PIC"]})"}, 0.3},
      {"kestrova.applyBleed", {"{}"}, 0.3},
      {"kestrova.printerTemplate", {R"({"path": "$DIR/none.pdf"})"}},
      {"kestrova.imageReferences", {"{}"}},
      {"kestrova.updateImageToc", {"{}"}, 0.3},
      {"kestrova.updateImageReferences", {R"({"text": "$TEXT"})"}},
      {"kestrova.insertToc", {"{}"}, 0.3},
      {"file.exportFolded", {R"({"path": "$OUT.pdf"})"}, 0.05},
      {"kestrova.foldedTest", {R"({"path": "$OUT.pdf"})"}, 0.05},
  };
  return table;
}
// clang-format on

// What a step puts into text: plain words, typographic and other scripts,
// breaks, and characters kept for marks, which every door must turn away.
constexpr std::string_view kTexts[] = {
    "Walk",   "two words", "\\u201cquoted\\u201d",  "d\\u00e9j\\u00e0 vu",          "line\\nbreak",
    "\\ttab", "",          "\\ue00f\\ue00a\\ue100", "\\u05e9\\u05dc\\u05d5\\u05dd", "\\ud83d\\ude00"};
constexpr std::string_view kNames[] = {"Walk A", "Walk B", "Heads/Walk C"};

struct Step {
  std::string id, args, answer;
};

class Walk {
 public:
  Walk(std::uint64_t seed, const fs::path& dir) : random_(seed), dir_(dir) {}

  std::mt19937_64& random() { return random_; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  std::size_t below(std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool coin() { return below(2) == 0; }

  // The form with each `$WORD` filled from the active document.
  std::string fill(std::string_view form, const Engine& engine) {
    const DocSlot* slot = engine.active_slot();
    const Document* doc = slot ? slot->document.get() : nullptr;
    std::string out;
    for (std::size_t at = 0; at < form.size();) {
      if (form[at] != '$') {
        out += form[at++];
        continue;
      }
      std::size_t end = at + 1;
      while (end < form.size() &&
             ((form[end] >= 'A' && form[end] <= 'Z') || (form[end] >= '0' && form[end] <= '9')))
        ++end;
      out += value_of(form.substr(at + 1, end - at - 1), engine, doc);
      at = end;
    }
    return out;
  }

  std::string out_path() { return (dir_ / cat("out-", outputs_++)).string(); }
  std::string saved;  // the last project the walk wrote, or none yet
  std::string idml;   // an IDML package written at the start

 private:
  std::string value_of(std::string_view word, const Engine& engine, const Document* doc) {
    std::vector<Id> items, frames, graphics;
    if (doc)
      for (const auto* list : {&doc->spreads, &doc->parents})
        for (const auto& spread : *list)
          for (const auto& top : spread->items) {
            std::vector<Id> ids;
            collect_item_ids(*top, ids);
            items.insert(items.end(), ids.begin(), ids.end());
            if (std::holds_alternative<TextFrame>(top->content)) frames.push_back(top->id);
            if (std::holds_alternative<Graphic>(top->content)) graphics.push_back(top->id);
          }
    const auto any = [&](const std::vector<Id>& ids) -> Id { return ids.empty() ? 1 : pick(ids); };
    if (word == "ITEM") return cat(any(items));
    if (word == "ITEMS") {
      std::string list = "[";
      for (std::size_t k = 0, n = 1 + below(3); k < n; ++k) list += cat(k ? ", " : "", any(items));
      return list + "]";
    }
    if (word == "FRAME") return cat(any(frames));
    if (word == "GRAPHIC") return cat(any(graphics));
    if (word == "STORY") {
      story_ = 0;
      if (doc && !doc->stories.empty()) {
        auto it = doc->stories.begin();
        std::advance(it, static_cast<std::ptrdiff_t>(below(doc->stories.size())));
        story_ = it->first;
        // The endnote story now and then: edits there must be refused.
        if (doc->endnoteStory && below(6) == 0) story_ = *doc->endnoteStory;
      }
      return cat(story_);
    }
    if (word == "POS" || word == "END") {
      std::size_t size = 0;
      if (doc)
        if (auto it = doc->stories.find(story_); it != doc->stories.end()) size = it->second->text.size();
      if (word == "POS") return cat(pos_ = below(size + 1));
      return cat(pos_ + below(size + 1 - std::min(pos_, size)));
    }
    if (word == "NUM") return cat(below(6));
    if (word == "NUM1") return cat(1 + below(4));
    if (word == "REAL") return cat(static_cast<long long>(below(600)) - 50, coin() ? ".5" : "");
    if (word == "ANGLE") return cat(static_cast<int>(below(360)) - 180);
    if (word == "BOOL") return coin() ? "true" : "false";
    if (word == "XY") return cat("[", below(1200), ", ", below(800), "]");
    if (word == "RECT") {
      const std::size_t x = below(1100), y = below(700);
      return cat("[", x, ", ", y, ", ", x + 10 + below(300), ", ", y + 10 + below(300), "]");
    }
    if (word == "TEXT") return std::string(kTexts[below(std::size(kTexts))]);
    if (word == "NAME") return std::string(kNames[below(std::size(kNames))]);
    if (word == "TAG") return coin() ? "Story" : "Figure";
    if (word == "SWATCH") {
      if (!doc || doc->swatches.empty() || below(5) == 0) return "Nowhere";
      return json_escaped(pick(doc->swatches).name);
    }
    if (word == "PSTYLE" || word == "CSTYLE") {
      std::vector<std::string> names;
      if (doc) {
        if (word == "PSTYLE")
          for (const auto& style : doc->styles->paragraph) names.push_back(style.name);
        else
          for (const auto& style : doc->styles->character) names.push_back(style.name);
      }
      return names.empty() ? "Nowhere" : json_escaped(pick(names));
    }
    if (word == "LAYER") return cat(doc && !doc->layers.empty() ? pick(doc->layers).id : 1);
    if (word == "PAGE" || word == "PAGE1") {
      std::size_t pages = 0;
      if (doc)
        for (const auto& spread : doc->spreads) pages += spread->pages.size();
      return cat(below(pages + 1) + (word == "PAGE1" ? 1 : 0));
    }
    if (word == "SPREAD") return cat(below(doc ? doc->spreads.size() + 1 : 1));
    if (word == "DOC") return cat(below(engine.docs.size() + 1));
    if (word == "ASSET") {
      std::vector<Id> ids;
      if (doc)
        for (const auto& [id, asset] : doc->assets) ids.push_back(id);
      return cat(any(ids));
    }
    if (word == "HYPERLINK") {
      std::vector<Id> ids;
      if (doc)
        for (const Hyperlink& link : doc->hyperlinks) ids.push_back(link.id);
      return cat(any(ids));
    }
    if (word == "ENDNOTE" || word == "FOOTNOTE" || word == "NOTE") {
      std::vector<std::pair<Id, Id>> notes;
      if (doc)
        for (const auto& [id, story] : doc->stories) {
          if (word == "ENDNOTE")
            for (const auto& note : story->endnotes) notes.emplace_back(id, note->id);
          if (word == "FOOTNOTE")
            for (const auto& note : story->notes) notes.emplace_back(id, note->id);
          if (word == "NOTE")
            for (const auto& note : story->editorial) notes.emplace_back(id, note->id);
        }
      const auto [story, id] = notes.empty() ? std::pair<Id, Id>{1, 1} : pick(notes);
      return cat(R"("story": )", story, R"(, "id": )", id);
    }
    if (word == "DIR") return dir_.string();
    if (word == "OUT") return out_path();
    if (word == "PIC") return (dir_ / "picture.png").string();
    if (word == "SNIPPET") return (dir_ / "walk.pressmere").string();
    if (word == "SAVED") return saved.empty() ? (dir_ / "none.pressmere").string() : saved;
    if (word == "IDML") return idml;
    if (word == "SERIAL") return serial(engine);
    ADD_FAILURE() << "no value for $" << word;
    return "";
  }

  static std::string json_escaped(const std::string& text) {
    const std::string quoted = json::to_compact(Value(text));
    return quoted.substr(1, quoted.size() - 2);
  }

  static std::string serial(const Engine& engine) {
    const DocSlot* slot = engine.active_slot();
    if (!slot) return "";
    auto bytes = write_project(*slot->document);
    return bytes ? base64_encode(*bytes) : "";
  }

  std::mt19937_64 random_;
  fs::path dir_;
  Id story_ = 0;
  std::size_t pos_ = 0;
  std::size_t outputs_ = 0;
};

// What a done edit answered, looked for in the document; empty when found
// or when the command has no such check.
std::string check_done(const std::string& id, const Value& args, const Value& answer, const Document& doc,
                       const Selection& selection) {
  const auto has_item = [&](const Value* v) {
    return v && v->kind() == json::Kind::U64 && item_by_id(doc, v->as_u64());
  };
  if (id == "frame.create" || id == "line.create" || id == "path.create" || id == "math.insert") {
    const Value* made = answer.find("id");
    if (made && !has_item(made)) {
      // An inline equation lives in its story, not on a spread.
      if (id != "math.insert")
        return cat("answered item ", json::to_compact(*made), " is not in the document");
    }
  }
  if (id == "edit.paste" || id == "edit.duplicate" || id == "snippet.place" || id == "library.place" ||
      id == "conveyor.place" || id == "edit.pasteInPlace") {
    if (const Value* ids = answer.is_object() ? answer.find("ids") : nullptr; ids && ids->is_array())
      for (const Value& made : ids->as_array())
        if (!has_item(&made)) return cat("answered item ", json::to_compact(made), " is not in the document");
  }
  if (id == "anchored.insert") {
    // The answer is the end of the objects' marks, the caret after them.
    const Value* pos = answer.find("pos");
    const Value* story = answer.find("story");
    if (pos && story && pos->kind() == json::Kind::U64 && story->kind() == json::Kind::U64) {
      const auto found = doc.stories.find(story->as_u64());
      if (found == doc.stories.end())
        return cat("the story ", story->as_u64(), " of the anchored object is gone");
      const std::string& text = found->second->text;
      if (pos->as_u64() < 3 || pos->as_u64() > text.size() ||
          text.compare(pos->as_u64() - 3, 3, "\xEE\x80\x8E") != 0)
        return cat("no anchored object before ", pos->as_u64(), " of story ", story->as_u64(),
                   " (endnote story ", doc.endnoteStory.value_or(0), ", contents ",
                   doc.toc ? doc.toc->story : 0, ", index ", doc.index ? doc.index->story : 0, ") in ",
                   json::to_compact(Value(text)));
    }
  }
  if (id == "hyperlink.create") {
    if (const Value* made = answer.find("id"); made && made->kind() == json::Kind::U64) {
      bool found = false;
      for (const Hyperlink& link : doc.hyperlinks) found = found || link.id == made->as_u64();
      if (!found) return cat("answered hyperlink ", made->as_u64(), " is not in the document");
    }
  }
  if (id == "text.insert" && selection.text && !selection.text->nested()) {
    const Value* raw = args.find("raw");
    const Value* text = args.find("text");
    if (raw && raw->is_bool() && raw->as_bool() && text && text->is_string()) {
      const auto found = doc.stories.find(selection.text->ref.story);
      if (found != doc.stories.end() && found->second->text.find(text->as_string()) == std::string::npos &&
          !doc.settings.trackChanges)
        return cat("typed ", text->as_string(), " is not in story ", selection.text->ref.story);
    }
  }
  if (id == "endnote.insert") {
    const Value* story = answer.find("story");
    const Value* note = answer.find("id");
    if (story && note && story->kind() == json::Kind::U64) {
      const auto found = doc.stories.find(story->as_u64());
      bool kept = false;
      if (found != doc.stories.end())
        for (const auto& e : found->second->endnotes) kept = kept || e->id == note->as_u64();
      if (!kept) return "the answered endnote is not in its story";
      if (!doc.endnoteStory || !doc.stories.contains(*doc.endnoteStory)) return "no endnote story lists it";
    }
  }
  return "";
}

// The document's text as written and read back, or why it cannot be.
std::string reopened_text(const Document& doc, std::string& why) {
  auto bytes = write_project(doc);
  if (!bytes) {
    why = cat("not saved: ", bytes.error().message());
    return "";
  }
  auto back = read_project(*bytes);
  if (!back) {
    why = cat("saved but refused at the open: ", back.error().message());
    return "";
  }
  return document_to_pretty_json(*back);
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at > 200 ? at - 200 : 0;
  return cat("saved: …", a.substr(from, 300), "\nreopened: …", b.substr(from, 300));
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  return end && *end == 0 ? n : fallback;
}

// Makes the files the rows name: a picture, a text, the data source, a
// snippet and an IDML package of the start document.
void make_files(const fs::path& dir) {
  const Pixmap pixels{{200, 40, 40, 255, 40, 200, 40, 255, 40, 40, 200, 255, 0, 0, 0, 255}, 2, 2};
  const std::vector<std::uint8_t> png = encode_png(pixels);
  std::ofstream(dir / "picture.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(dir / "words.txt") << "Placed words.\nA second paragraph.\n";
  std::ofstream(dir / "styles.rtf") << "{\\rtf1 {\\stylesheet {\\s1 Walk Head;}} \\s1 Head\\par}";
  std::ofstream(dir / "cards.csv")
      << "Name,@Photo,Site\nAda,picture.png,https://example.org/a\nBob,picture.png,https://example.org/b\n";
}

// The start: the sample, given what it lacks (an endnote, a footnote, an
// editorial note, a table, an anchored object, a cross-reference, an index
// marker, hyperlinks, a condition, a variable, a tag, an article, states, a
// button, a caption, a group, a linked story, a contents list and an index).
const char* const kStartSteps[][2] = {
    {"file.newSample", "{}"},
    {"text.select", R"({"story": 23, "anchor": 5, "focus": 5})"},
    {"endnote.insert", R"({"text": "An endnote"})"},
    {"text.select", R"({"story": 23, "anchor": 30, "focus": 30})"},
    {"footnote.insert", R"({"text": "A footnote"})"},
    {"text.select", R"({"story": 23, "anchor": 40, "focus": 40})"},
    {"note.new", R"({"text": "An editorial note", "author": "Ann"})"},
    {"text.select", R"({"story": 23, "anchor": 50, "focus": 50})"},
    {"anchor.create", R"({"name": "Start"})"},
    {"text.select", R"({"story": 47, "anchor": 10, "focus": 10})"},
    {"xref.insert", R"({"story": 23, "para": 0})"},
    {"text.select", R"({"story": 47, "anchor": 3, "focus": 3})"},
    {"table.insert", R"({"rows": 2, "cols": 2})"},
    {"anchored.insert", R"({"ids": [42], "story": 61, "pos": 3})"},
    {"text.select", R"({"story": 61, "anchor": 10, "focus": 20})"},
    {"hyperlink.create", R"({"url": "https://example.org/"})"},
    {"index.addReference", R"({"topic": "Walks"})"},
    {"condition.new", R"({"name": "Walk A"})"},
    {"condition.apply", R"({"name": "Walk A"})"},
    {"variables.define", R"({"name": "Walk B", "type": "custom", "text": "value"})"},
    {"text.select", R"({"story": 61, "anchor": 5, "focus": 5})"},
    {"variables.insert", R"({"name": "Walk B"})"},
    {"xml.newTag", R"({"name": "Story"})"},
    {"xml.tag", R"({"tag": "Story", "ids": [22]})"},
    {"article.new", R"({"name": "Walk A", "ids": [20, 22]})"},
    {"hyperlink.create", R"({"url": "https://example.org/frame", "ids": [44]})"},
    {"states.create", R"({"ids": [48, 51]})"},
    {"button.set", R"({"action": "nextPage", "ids": [54]})"},
    {"object.caption", R"({"live": true, "ids": [33]})"},
    {"object.group", R"({"ids": [55, 57]})"},
    {"story.placeAndLink", R"({"story": 45, "rect": [666, 40, 900, 80], "spread": 1})"},
    {"toc.generate", R"({"styles": ["Heading 1"], "page": 4})"},
    {"index.generate", R"({"page": 4})"},
    {"changes.track", R"({"on": true})"},
    {"text.select", R"({"story": 47, "anchor": 20, "focus": 20})"},
    {"text.insert", R"({"text": "tracked "})"},
};

TEST(RandomWalk, EveryCommandHasARow) {
  std::set<std::string_view> listed;
  for (const Row& row : rows()) {
    EXPECT_TRUE(find_command(row.id)) << row.id << " has a row but is not in the registry";
    EXPECT_TRUE(listed.insert(row.id).second) << row.id << " has two rows";
    EXPECT_FALSE(row.forms.empty()) << row.id;
  }
  for (const CommandSpec& spec : command_registry())
    EXPECT_TRUE(listed.contains(spec.id)) << spec.id << " has no row in the random walk";
}

TEST(RandomWalk, EveryDocumentItMakesReopensTheSame) {
  const std::uint64_t seed = env_number("PM_RANDOM_WALK_SEED", 20261231);
  const std::uint64_t sequences = env_number("PM_RANDOM_WALK_SEQUENCES", 24);
  const std::uint64_t length = env_number("PM_RANDOM_WALK_STEPS", 80);
  test::TempFolder folder;
  // The program's own temporary copies (Edit Original's private folder for
  // an unsaved document's pictures) go into the walk's folder, removed with it.
  fs::create_directories(folder / "tmp");
  const test::EnvVar tmp("TMPDIR", (folder / "tmp").string());
  make_files(folder.path());
  const fs::path recovery = folder / "recovery";
  // The start document, made once.
  Engine start = engine_new();
  start.commands = command_registry();
  for (const auto& [id, args] : kStartSteps) {
    auto r = run_command(start, id, *json::parse(args));
    ASSERT_TRUE(r.has_value()) << id << " " << args << ": " << fmt_command_error(r.error());
  }
  const Shared<Document> rich = start.active_slot()->document;
  ASSERT_TRUE(run_command(start, "selection.set", *json::parse(R"({"ids": [33, 34, 60]})")).has_value());
  ASSERT_TRUE(run_command(start, "snippet.export",
                          *json::parse(cat(R"({"path": ")", (folder / "walk.pressmere").string(), R"("})")))
                  .has_value());
  const std::string idml = (folder / "start.idml").string();
  ASSERT_TRUE(
      run_command(start, "file.exportIdml", *json::parse(cat(R"({"path": ")", idml, R"("})"))).has_value());

  std::vector<double> weights;
  for (const Row& row : rows()) weights.push_back(row.weight);
  std::uint64_t commands = 0, done = 0, round_trips = 0;
  for (std::uint64_t sequence = 0; sequence < sequences; ++sequence) {
    Walk walk(seed + sequence, folder.path());
    walk.idml = idml;
    std::discrete_distribution<std::size_t> which(weights.begin(), weights.end());
    Engine engine = engine_new();
    engine.commands = command_registry();
    add_document(engine, doc_slot_new(*rich));
    ASSERT_TRUE(run_command(engine, "file.new", json::Object{}).has_value());
    ASSERT_TRUE(run_command(engine, "file.activate", *json::parse(R"({"index": 0})")).has_value());
    std::deque<Step> steps;
    const auto trail = [&] {
      std::string out = cat("seed ", seed + sequence, " (PM_RANDOM_WALK_SEED=", seed, ", sequence ", sequence,
                            "), the last steps:");
      for (const Step& s : steps) out += cat("\n  ", s.id, " ", s.args, " -> ", s.answer);
      return out;
    };
    for (std::uint64_t k = 0; k < length; ++k) {
      if (engine.docs.empty()) (void)run_command(engine, "file.new", json::Object{});
      const Row& row = rows()[which(walk.random())];
      const std::string args = walk.fill(walk.pick(std::vector<std::string_view>(row.forms)), engine);
      auto parsed = json::parse(args);
      ASSERT_TRUE(parsed.has_value()) << row.id << " " << args;
      const Shared<Document> before = engine.active_slot() ? engine.active_slot()->document : nullptr;
      auto r = run_command(engine, row.id, *parsed);
      ++commands;
      std::string said = r ? json::to_compact(*r) : cat("refused: ", fmt_command_error(r.error()));
      if (said.size() > 160) said = said.substr(0, 160) + "…";
      steps.push_back({std::string(row.id), args, said});
      if (steps.size() > 25) steps.pop_front();
      if (!r) continue;
      ++done;
      if (row.id == "file.saveAs" || row.id == "file.saveACopy")
        walk.saved = parsed->find("path")->as_string();
      // Looked for even when the document did not change: an edit answered
      // as made and then undone by a refresh leaves it as it was.
      if (const DocSlot* slot = engine.active_slot(); slot && before) {
        const std::string missing =
            check_done(std::string(row.id), *parsed, *r, *slot->document, slot->selection);
        EXPECT_EQ(missing, "") << row.id << ": " << trail();
      }
    }
    // Every open document saves, opens again the same, and comes back the
    // same from a recovery copy.
    std::vector<std::string> texts;
    for (const DocSlot& slot : engine.docs) {
      const std::string saved = document_to_pretty_json(*slot.document);
      std::string why;
      const std::string again = reopened_text(*slot.document, why);
      EXPECT_EQ(why, "") << slot.document->title << ": " << trail();
      if (why.empty()) {
        EXPECT_TRUE(again == saved) << slot.document->title << ": " << first_difference(saved, again) << "\n"
                                    << trail();
        ++round_trips;
      }
      texts.push_back(saved);
    }
    fs::remove_all(recovery);
    auto kept = run_command(engine, "file.recovery.save",
                            *json::parse(cat(R"({"dir": ")", recovery.string(), R"("})")));
    EXPECT_TRUE(kept.has_value()) << (kept ? "" : fmt_command_error(kept.error())) << "\n" << trail();
    Engine back = engine_new();
    back.commands = command_registry();
    auto reopened = run_command(back, "file.recovery.open",
                                *json::parse(cat(R"({"dir": ")", recovery.string(), R"("})")));
    EXPECT_TRUE(reopened.has_value()) << (reopened ? "" : fmt_command_error(reopened.error())) << "\n"
                                      << trail();
    std::multiset<std::string> wanted, found;
    for (std::size_t k = 0; k < engine.docs.size(); ++k)
      if (!same(engine.docs[k].document, engine.docs[k].saved)) wanted.insert(texts[k]);
    for (const DocSlot& slot : back.docs) found.insert(document_to_pretty_json(*slot.document));
    EXPECT_TRUE(wanted == found) << wanted.size() << " unsaved, " << found.size() << " recovered\n"
                                 << trail();
    fs::remove_all(recovery);
  }
  std::printf("random walk: %llu sequences, %llu commands (%llu done), %llu save and reopen round trips\n",
              static_cast<unsigned long long>(sequences), static_cast<unsigned long long>(commands),
              static_cast<unsigned long long>(done), static_cast<unsigned long long>(round_trips));
}

}  // namespace random_walk
}  // namespace pm
