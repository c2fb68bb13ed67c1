// The view operations the application object declares, done by the canvas,
// and what the window's canvas lends the rest of the interface.

#include "ui/app_state.h"
#include "ui/canvas/canvas_frame.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/caret_view.h"

namespace pm {

CanvasViewRecord* active_canvas_view(UiApp& app) { return canvas::active_canvas_view(app); }

CanvasViewRecord* active_canvas_view_or_new(UiApp& app) { return canvas::canvas_view_mut(app); }

void canvas_zoom_pan(UiApp& app, const json::Value& request) {
  if (app.canvas_host != nullptr) {
    canvas::canvas_zoom_pan(app, app.canvas_host->power_zoom, request);
    return;
  }
  // No canvas was drawn: no gesture to keep beyond this request.
  canvas::PowerZoom none;
  canvas::canvas_zoom_pan(app, none, request);
}

void zoom_at(UiApp& app, double x, double y, double factor) { canvas::zoom_at(app, x, y, factor); }

void set_zoom(UiApp& app, double zoom) { canvas::set_zoom(app, zoom); }

void fit_view(UiApp& app, std::string_view mode) {
  if (app.canvas_rect) canvas::fit_view(app, *app.canvas_rect, mode);
}

void go_to_page(UiApp& app, std::size_t page) { canvas::go_to_page(app, page); }

bool bring_caret_into_view(UiApp& app) {
  return app.canvas_rect && canvas::bring_caret_into_view(app, *app.canvas_rect);
}

std::optional<std::size_t> spread_at_view_centre(UiApp& app, std::span<const SpreadPlacement> placements) {
  return canvas::nearest_spread_index(app, placements);
}

std::optional<std::size_t> page_at_view_centre(UiApp& app) { return canvas::visible_page(app); }

std::optional<ViewCentre> view_centre_page(UiApp& app) { return canvas::view_centre_page(app); }

void switch_canvas_pane(UiApp& app, std::uint8_t pane) {
  if (app.canvas_host != nullptr)
    canvas::switch_canvas_pane(app, *app.canvas_host, pane);
  else
    app.current_pane = pane;  // no canvas yet: nothing to park
}

CanvasTextureFactory canvas_texture_factory(const UiApp& app) {
  return app.canvas_host ? app.canvas_host->make_texture : CanvasTextureFactory{};
}

std::function<void()> canvas_repaint(const UiApp& app) {
  return app.canvas_host ? app.canvas_host->repaint : std::function<void()>{};
}

double last_canvas_render_ms(const UiApp& app) {
  return app.canvas_host ? app.canvas_host->last_render_ms : 0;
}

}  // namespace pm
