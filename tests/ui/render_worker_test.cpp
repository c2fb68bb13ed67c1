// The render thread answers only the newest request, the canvas drops stale
// answers, the thread ends with its state, and the thumbnail thread renders
// each queued page once in order.

#include "ui/render_worker/render_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ui/render_worker/thumbnail_worker.h"

namespace pm {
namespace {

using namespace std::chrono_literals;

// A render the test holds until it lets it go; records the generations it
// rendered.
struct HeldRender {
  std::mutex mu;
  std::condition_variable cv;
  bool started = false;
  bool released = false;
  std::vector<std::uint64_t> rendered;

  RenderFunction function() {
    return [this](PageRenderer&, const RenderRequest& r) {
      std::unique_lock lock(mu);
      started = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
      rendered.push_back(r.generation);
      Pixmap p;
      p.width = std::max<std::uint32_t>(r.width, 1);
      p.height = std::max<std::uint32_t>(r.height, 1);
      p.pixels = PixelBytes(std::vector<std::uint8_t>(std::size_t(p.width) * p.height * 4, 0));
      return p;
    };
  }
  void wait_started() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return started; });
  }
  void release() {
    std::lock_guard lock(mu);
    released = true;
    cv.notify_all();
  }
};

RenderRequest request(std::uint64_t generation) {
  RenderRequest r;
  r.generation = generation;
  return r;
}

std::optional<RenderResult> wait_result(RenderWorker& worker) {
  for (int i = 0; i < 500; ++i) {
    if (auto r = worker.results().recv_timeout(10ms)) return r;
  }
  return std::nullopt;
}

TEST(RenderWorker, AnswersOnlyTheNewestOfTheRequestsSentDuringARender) {
  HeldRender held;
  std::atomic<int> repaints{0};
  std::optional<RenderWorker> worker = start_render_worker([&] { ++repaints; }, held.function());
  ASSERT_TRUE(worker);
  send_render_request(*worker, request(1));
  held.wait_started();
  for (std::uint64_t g : {2, 3, 4}) send_render_request(*worker, request(g));
  held.release();
  ASSERT_EQ(wait_result(*worker)->generation, 1u);
  ASSERT_EQ(wait_result(*worker)->generation, 4u);  // the third of the three
  EXPECT_FALSE(worker->results().recv_timeout(50ms));
  EXPECT_EQ(held.rendered, (std::vector<std::uint64_t>{1, 4}));
  EXPECT_EQ(repaints.load(), 2);
}

TEST(RenderWorker, TakeLatestKeepsTheLastResult) {
  auto requests = make_channel<RenderRequest>();
  auto results = make_channel<RenderResult>();
  RenderWorker worker(requests, results);
  EXPECT_FALSE(take_latest_render_result(worker));
  for (std::uint64_t g : {5, 6, 7}) results->send(RenderResult{Pixmap{}, g, 0});
  EXPECT_EQ(take_latest_render_result(worker)->generation, 7u);
  EXPECT_EQ(results->size(), 0u);
}

TEST(RenderWorker, TheThreadEndsWhenTheStateIsDropped) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> alive = token;
  {
    std::unique_ptr<CanvasRenderState> state = new_canvas_render_state();
    state->worker =
        start_render_worker([token] {}, [](PageRenderer&, const RenderRequest&) { return Pixmap{}; });
    token.reset();
    ASSERT_FALSE(alive.expired());  // the thread holds its copy
  }
  for (int i = 0; i < 500 && !alive.expired(); ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(alive.expired());
}

TEST(RenderWorker, AnEmptyViewGivesOnePixel) {
  PageRenderer renderer = page_renderer_new();
  RenderRequest r = request(1);
  r.width = 0;
  r.height = 0;
  const Pixmap p = render_request_pixels(renderer, r);
  EXPECT_EQ(p.width, 1u);
  EXPECT_EQ(p.height, 1u);
}

ThumbnailRequest thumb(std::uint64_t doc, std::uint64_t page, std::uint64_t revision) {
  ThumbnailRequest r;
  r.doc_uid = doc;
  r.page_id = page;
  r.revision = revision;
  return r;
}

TEST(ThumbnailWorker, QueuedRepeatsMoveBackAndRenderOnce) {
  auto requests = make_channel<ThumbnailRequest>();
  auto results = make_channel<ThumbnailResult>();
  std::mutex mu;
  std::condition_variable cv;
  bool go = false, first_started = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> rendered;  // page, revision
  ThumbnailRenderFunction render = [&](PageRenderer&, const ThumbnailRequest& r) {
    std::unique_lock lock(mu);
    first_started = true;
    cv.notify_all();
    cv.wait(lock, [&] { return go; });
    rendered.emplace_back(r.page_id, r.revision);
    return ThumbnailResult{std::nullopt, r.doc_uid, r.page_id, r.revision, r.pixels_per_point};
  };
  ASSERT_TRUE(start_thumbnail_worker(requests, results, {}, render));
  requests->send(thumb(1, 9, 1));
  {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return first_started; });
  }
  requests->send(thumb(1, 1, 1));  // A
  requests->send(thumb(1, 2, 1));  // B
  requests->send(thumb(1, 1, 2));  // A again
  requests->send(thumb(2, 1, 1));  // another document's page of the same id
  requests->close();               // the queue is still worked through
  {
    std::lock_guard lock(mu);
    go = true;
  }
  cv.notify_all();
  std::vector<std::uint64_t> pages;
  while (auto r = results->recv_timeout(2s)) {
    pages.push_back(r->page_id);
    if (pages.size() == 4) break;
  }
  std::lock_guard lock(mu);
  EXPECT_EQ(rendered, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{9, 1}, {2, 1}, {1, 2}, {1, 1}}));
}

TEST(ThumbnailWorker, DropQueuedKeepsTheOthersInOrder) {
  std::deque<ThumbnailRequest> q{thumb(1, 1, 1), thumb(1, 2, 1), thumb(2, 1, 1), thumb(1, 1, 3)};
  drop_queued_thumbnail(q, 1, 1);
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].page_id, 2u);
  EXPECT_EQ(q[1].doc_uid, 2u);
}

}  // namespace
}  // namespace pm
