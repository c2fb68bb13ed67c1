#include "ui/render_worker/render_worker.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

#include "base/joined_threads.h"
#include "compose/compose_cache.h"
#include "platform/thread_name.h"

namespace pm {

double now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const double ms = std::chrono::duration<double, std::milli>(since).count();
  return ms > 0 ? ms : 0;
}

Pixmap render_request_pixels(PageRenderer& renderer, const RenderRequest& request) {
  if (!request.document || !request.compose_cache) {
    Pixmap empty;
    empty.width = std::max<std::uint32_t>(request.width, 1);
    empty.height = std::max<std::uint32_t>(request.height, 1);
    empty.pixels = PixelBytes(std::vector<std::uint8_t>(std::size_t(empty.width) * empty.height * 4, 0));
    return empty;
  }
  return render_page(renderer, *request.document, *request.compose_cache, request.spreads, request.width,
                     request.height, request.view_transform, request.options);
}

RenderWorker::RenderWorker(std::shared_ptr<Channel<RenderRequest>> requests,
                           std::shared_ptr<Channel<RenderResult>> results)
    : requests_(std::move(requests)), results_(std::move(results)) {}

RenderWorker& RenderWorker::operator=(RenderWorker&& other) noexcept {
  if (this != &other) {
    close();
    requests_ = std::move(other.requests_);
    results_ = std::move(other.results_);
  }
  return *this;
}

RenderWorker::~RenderWorker() { close(); }

void RenderWorker::close() {
  if (requests_) requests_->close();
  if (results_) results_->close();
}

void render_worker_loop(Channel<RenderRequest>& requests, Channel<RenderResult>& results,
                        const RepaintFunction& repaint, const RenderFunction& render) {
  PageRenderer renderer = page_renderer_new();
  for (;;) {
    std::optional<RenderRequest> held = requests.recv();
    if (!held) break;
    // Keep only the newest request; the ones it replaces get no answer.
    while (std::optional<RenderRequest> newer = requests.try_recv()) held = std::move(newer);
    if (requests.closed()) break;  // the canvas is gone: nobody would take the image
    const double t0 = now_ms();
    Pixmap image = render ? render(renderer, *held) : render_request_pixels(renderer, *held);
    const double t1 = now_ms();
    RenderResult result{std::move(image), held->generation, t1 - t0};
    held.reset();
    if (!results.send(std::move(result))) break;
    if (repaint) repaint();
  }
}

std::optional<RenderWorker> start_render_worker(RepaintFunction repaint, RenderFunction render) {
  auto requests = make_channel<RenderRequest>();
  auto results = make_channel<RenderResult>();
  try {
    // Joined at quit: a render reads the documents' fonts.
    start_joined_thread(
        [requests, results, repaint = std::move(repaint), render = std::move(render)] {
          platform::set_current_thread_name("pressmere-render");
          render_worker_loop(*requests, *results, repaint, render);
        },
        [requests, results] {
          requests->close();
          results->close();
        });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return RenderWorker(std::move(requests), std::move(results));
}

void send_render_request(RenderWorker& worker, RenderRequest request) {
  (void)worker.requests().send(std::move(request));
}

std::optional<RenderResult> take_latest_render_result(RenderWorker& worker) {
  std::optional<RenderResult> latest;
  while (std::optional<RenderResult> r = worker.results().try_recv()) latest = std::move(r);
  return latest;
}

std::unique_ptr<CanvasRenderState> new_canvas_render_state() { return std::make_unique<CanvasRenderState>(); }

}  // namespace pm
