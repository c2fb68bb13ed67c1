#pragma once
// The canvas's background renderer: one "pressmere-render" thread per canvas
// pane. The canvas sends it zoom and scroll renders; the thread renders only
// the newest request that reached it and answers with the request's
// generation, so the canvas can drop answers to superseded requests. Also the
// per-pane render state: the texture, the worker, the interface thread's own
// renderers and the record of what is shown and what is outstanding.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/channel.h"
#include "base/shared.h"
#include "doc/document.h"
#include "geom/transform.h"
#include "images/pixmap.h"
#include "render/page_renderer.h"
#include "ui/lib/canvas_texture.h"

namespace pm {

class ComposeCache;

// What one rendered image shows. `document` is the snapshot's identity,
// compared by address, never by content.
struct RenderKey {
  std::uint64_t slot_uid = 0;
  const Document* document = nullptr;
  std::uint64_t revision = 0;
  bool preview = false;
  friend bool operator==(const RenderKey&, const RenderKey&) = default;
};

// The area, zoom and size of one rendered image.
struct ImageArea {
  double origin_x = 0, origin_y = 0;  // layout point at the image's top-left corner
  double zoom = 1;                    // screen points per layout point
  float width = 0, height = 0;        // the image's extent in screen points
  RenderKey key;
};

struct RenderRequest {
  std::vector<SpreadEntry> spreads;  // in drawing order
  RenderOptions options;
  Shared<Document> document;
  std::shared_ptr<ComposeCache> compose_cache;
  std::uint64_t generation = 0;
  Affine view_transform;  // layout points to image pixels
  std::uint32_t width = 1, height = 1;
};

struct RenderResult {
  Pixmap image;  // premultiplied RGBA
  std::uint64_t generation = 0;
  double render_ms = 0;
};

// How a worker turns a request into pixels; the real one is
// render_request_pixels. Tests give their own to hold a render.
using RenderFunction = std::function<Pixmap(PageRenderer&, const RenderRequest&)>;
// Asks the interface for a frame; safe from any thread.
using RepaintFunction = std::function<void()>;

Pixmap render_request_pixels(PageRenderer& renderer, const RenderRequest& request);

// The canvas's handle on a running render thread. Dropping it closes both
// channels, which ends the thread after at most the render in progress.
class RenderWorker {
 public:
  RenderWorker(std::shared_ptr<Channel<RenderRequest>> requests,
               std::shared_ptr<Channel<RenderResult>> results);
  RenderWorker(RenderWorker&&) noexcept = default;
  RenderWorker& operator=(RenderWorker&& other) noexcept;
  RenderWorker(const RenderWorker&) = delete;
  RenderWorker& operator=(const RenderWorker&) = delete;
  ~RenderWorker();

  Channel<RenderRequest>& requests() { return *requests_; }
  Channel<RenderResult>& results() { return *results_; }

 private:
  void close();
  std::shared_ptr<Channel<RenderRequest>> requests_;
  std::shared_ptr<Channel<RenderResult>> results_;
};

// Starts a "pressmere-render" thread, joined at quit (`join_threads_at_quit`);
// none when it cannot start.
std::optional<RenderWorker> start_render_worker(RepaintFunction repaint, RenderFunction render = {});
// Sends without blocking; a request to a finished thread is dropped.
void send_render_request(RenderWorker& worker, RenderRequest request);
// The last result waiting (earlier ones are freed); none when none waits.
std::optional<RenderResult> take_latest_render_result(RenderWorker& worker);
// The thread body: renders the newest request, answers, asks for a repaint;
// ends when either channel closes.
void render_worker_loop(Channel<RenderRequest>& requests, Channel<RenderResult>& results,
                        const RepaintFunction& repaint, const RenderFunction& render);

// A request sent to the worker: what its answer will show.
struct SentRender {
  std::uint64_t generation = 0;
  ImageArea area;
  Shared<Document> document;
};

// The render state of one canvas pane.
struct CanvasRenderState {
  std::unique_ptr<CanvasTexture> texture;  // the toolkit texture "canvas"
  std::optional<RenderWorker> worker;
  PageRenderer sync_renderer = page_renderer_new();
  PageRenderer patch_renderer = page_renderer_new();
  std::optional<ImageArea> shown;
  std::uint64_t pending_generation = 0;
  std::optional<ImageArea> pending;
  std::vector<SentRender> sent;  // not yet answered, oldest first; the last is `pending`
  std::uint64_t request_counter = 0;
  Shared<Document> shown_document;
  Shared<Document> pending_document;
  std::uint64_t patch_count = 0;
  bool worker_started = false;
};

std::unique_ptr<CanvasRenderState> new_canvas_render_state();

// Milliseconds since 1970 from the system clock, sub-millisecond precise;
// 0 for a reading before 1970.
double now_ms();

}  // namespace pm
