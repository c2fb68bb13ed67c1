#include "app/canvas_overlays.h"

#include <imgui.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "ui/bars/task_bar.h"
#include "ui/canvas/overlays/frame_marks.h"
#include "ui/canvas/overlays/inverse_selection.h"
#include "ui/canvas/overlays/layout_guides.h"
#include "ui/canvas/overlays/selection_overlay.h"
#include "ui/canvas/overlays/transparency.h"
#include "ui/lib/draw_damage.h"
#include "ui/lib/toolkit.h"
#include "ui/shared/canvas_colors.h"

namespace pm::app {

namespace {

const DocSlot* active_slot(const UiApp& app) {
  const auto index = active_document_index(app);
  if (!index) return nullptr;
  const DocSlot& slot = app.engine.docs[*index];
  return slot.document ? &slot : nullptr;
}

// The guide being dragged from a ruler, kept by the pointer routing.
std::optional<overlay::GuideDragLine> guide_drag(ImGuiContext& ctx) {
  return ui::memory_get_temp<overlay::GuideDragLine>(ctx, ui::global_id("canvas_guide_drag"));
}

void paint_marks(UiApp& app, const canvas::CanvasFrame& frame, const CanvasOverlayServices& services) {
  const DocSlot* slot = active_slot(app);
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (slot == nullptr || frame.draw_list == nullptr || ctx == nullptr || !app.engine.cache) return;
  const Document& doc = *slot->document;
  ImDrawList& list = *frame.draw_list;
  const overlay::OverlayView view = overlay_view_for(frame);
  const overlay::OverlayOptions options = overlay::overlay_options(app.state, app.flattener_preview);
  const auto& placements = frame.layout->placements;
  overlay::draw_layout_guides(list, doc, *frame.layout, view, options, guide_drag(*ctx));
  overlay::draw_frame_marks(list, doc, placements, view, options);
  if (options.hiddenCharacters)
    overlay::draw_hidden_characters(list, doc, placements, view, *app.engine.cache, ImGui::GetFont());
  overlay::draw_transparency_highlight(list, doc, placements, view, options);
  if (options.dynamicSpelling && services.spelling)
    overlay::draw_spelling_marks(list, doc, placements, view, *app.engine.cache, *services.spelling,
                                 *overlay::spelling_cache(*ctx));
}

void paint_selection(UiApp& app, const canvas::CanvasFrame& frame, const CanvasOverlayServices& services) {
  const DocSlot* slot = active_slot(app);
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (slot == nullptr || frame.draw_list == nullptr || ctx == nullptr || !app.engine.cache) return;
  // One inverse-video texture per pane.
  std::shared_ptr<overlay::InverseSelectionContext> inverse =
      overlay::inverse_selection_context(*ctx, frame.pane == 0 ? "inverse_sel_tex" : "inverse_sel_tex#1");
  if (!inverse->load && services.load_texture) {
    inverse->load = services.load_texture;
    inverse->release = services.release_texture;
  }
  inverse->slot_uid = slot->uid;
  inverse->revision = slot->revision;
  inverse->document_identity = slot->document.get();
  const std::string tool = app.engine.tool ? std::string(app.engine.tool->id()) : std::string();
  const overlay::SelectionOverlayInputs inputs{slot->selection, tool, *app.engine.cache, ImGui::GetTime(),
                                               inverse->load ? inverse.get() : nullptr};
  const overlay::SelectionOverlayResult result = overlay::paint_selection_overlay(
      *frame.draw_list, *slot->document, frame.layout->placements, overlay_view_for(frame), inputs);
  if (result.selection_rect && !frame.preview && app.state.screenMode != ScreenMode::Presentation)
    place_task_bar(app, *result.selection_rect, overlay_view_for(frame).canvas_rect);
  if (!result.repaint_for_caret) return;
  // The next frame is due when the caret blinks; it changes the caret's
  // pixels alone.
  const auto delay = std::chrono::milliseconds(
      static_cast<long long>(std::ceil(overlay::seconds_to_caret_change(inputs.input_time) * 1000)) + 1);
  if (result.caret_rect && services.repaint_rect_after)
    services.repaint_rect_after(delay, *result.caret_rect);
  else if (services.repaint_after)
    services.repaint_after(delay);
}

}  // namespace

overlay::OverlayView overlay_view_for(const canvas::CanvasFrame& frame) {
  overlay::OverlayView view;
  view.layout_to_screen = frame.layout_to_screen;
  view.pixels_per_point = frame.pixels_per_point;
  const ScreenRect& r = frame.canvas_rect;
  view.canvas_rect = ImVec4(float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height));
  view.visible = view.canvas_rect;
  return view;
}

void install_canvas_overlays(canvas::CanvasHost& host, CanvasOverlayServices services) {
  auto shared = std::make_shared<const CanvasOverlayServices>(std::move(services));
  host.marks = [shared](UiApp& app, const canvas::CanvasFrame& frame) { paint_marks(app, frame, *shared); };
  host.selection = [shared](UiApp& app, const canvas::CanvasFrame& frame) {
    paint_selection(app, frame, *shared);
  };
}

ImTextureID load_inverse_selection_texture(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& premultiplied_rgba) {
  if (width == 0 || height == 0 || premultiplied_rgba.size() < std::size_t(width) * height * 4)
    return nullptr;
  std::vector<std::uint8_t> straight(premultiplied_rgba.begin(),
                                     premultiplied_rgba.begin() + std::ptrdiff_t(width) * height * 4);
  unpremultiply_pixels(straight.data(), std::size_t(width) * height);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, name);
  // Pixel for pixel on the screen: no smoothing, nothing sampled past the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               straight.data());
  const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
  ui::note_texture_change(id);  // the name may have shown other pixels before
  return id;
}

void release_inverse_selection_texture(ImTextureID texture) {
  if (texture == nullptr) return;
  const GLuint name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
  glDeleteTextures(1, &name);
}

}  // namespace pm::app
