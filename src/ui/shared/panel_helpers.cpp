#include "ui/shared/panel_helpers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/channel.h"
#include "base/log.h"
#include "base/strings.h"
#include "doc/document.h"
#include "engine/engine.h"
#include "engine/preflight.h"
#include "platform/thread_name.h"
#include "ui/app_state.h"

namespace pm {

namespace {

const DocSlot* active_slot_of(const UiApp& app) {
  const std::optional<std::size_t> active = active_document_index(app);
  return active ? &app.engine.docs[*active] : nullptr;
}

}  // namespace

bool PreflightSchedule::stands(std::uint64_t uid, const Shared<Document>& doc, double now,
                               const std::function<void(double)>& repaint_after) {
  if (checked && same(checked, doc)) return true;
  if (!seen || !same(seen, doc)) {
    seen = doc;
    seen_at = now;
  }
  const double waited = now - seen_at;
  if (!checked || slot != uid || !(waited >= 0 && waited < kPreflightQuiet)) return false;
  if (repaint_after) repaint_after(kPreflightQuiet - waited);
  return true;
}

namespace {

// The status line's checks: "error" issues of images below 150 pixels per
// inch.
constexpr double kStatusMinPpi = 150;
// Without a way to wake the window from the counting thread, how often a
// frame looks whether the count came.
constexpr double kPreflightPoll = 0.25;

// One count: a snapshot, and the composition cache its stories are
// composed with (shared with the canvas, so a composed story is composed
// once).
struct CountJob {
  std::uint64_t slot = 0;
  Shared<Document> document;
  std::shared_ptr<ComposeCache> cache;
  std::function<void()> wake;  // wakes the window from another thread; may be empty
};
using Findings = std::shared_ptr<const std::vector<PreflightIssue>>;
struct CountDone {
  std::uint64_t slot = 0;
  Shared<Document> document;
  Findings issues;  // null: the checks failed
};

std::atomic<std::uint64_t> counts_made{0};

CountDone run_count(const CountJob& job) {
  CountDone done{job.slot, job.document, nullptr};
  try {
    done.issues = std::make_shared<const std::vector<PreflightIssue>>(
        preflight_document(*job.document, *job.cache, kStatusMinPpi));
  } catch (const std::exception& e) {
    log::error("preflight", cat("the preflight count failed: ", e.what()));
  } catch (...) {
    log::error("preflight", "the preflight count failed");
  }
  return done;
}

// The counting thread's body: the newest snapshot of each document is
// counted, the older ones still queued are dropped.
void count_loop(Channel<CountJob>& jobs, Channel<CountDone>& done) {
  std::deque<CountJob> queue;
  for (;;) {
    if (queue.empty()) {
      std::optional<CountJob> first = jobs.recv();
      if (!first) return;
      queue.push_back(std::move(*first));
    }
    while (std::optional<CountJob> more = jobs.try_recv()) {
      std::erase_if(queue, [&](const CountJob& j) { return j.slot == more->slot; });
      queue.push_back(std::move(*more));
    }
    const CountJob job = std::move(queue.front());
    queue.pop_front();
    if (!done.send(run_count(job))) return;
    counts_made.fetch_add(1, std::memory_order_release);  // after the answer, which tests wait for
    if (job.wake) job.wake();
  }
}

std::atomic<std::uint64_t> count_threads_joined{0};

// What the interface thread knows of each document's count, and the
// counting thread it asks. Never freed, so that no count outlives it; the
// thread is stopped and joined at quit (`stop_preflight_count`).
struct PreflightCounter {
  struct Entry {
    PreflightSchedule schedule;
    std::uint64_t count = 0;  // errors of `findings`
    Findings findings;        // of `schedule.checked`; null until the first answer
    // A count was asked for and not answered yet. No other is asked for
    // meanwhile: a snapshot made during a count (keys typed) would be
    // composed whole beside the window's newer one, replacing it in the
    // composition cache, and both held; the schedule asks again once the
    // answer came and the document is quiet.
    bool asked = false;

    void take(Findings issues) {
      if (!issues) return;  // a failed check keeps what was found before
      count = std::uint64_t(std::count_if(issues->begin(), issues->end(),
                                          [](const PreflightIssue& i) { return i.severity == "error"; }));
      findings = std::move(issues);
    }
  };
  std::mutex mutex;
  std::map<std::uint64_t, Entry> entries;  // by slot uid
  std::shared_ptr<Channel<CountJob>> jobs = std::make_shared<Channel<CountJob>>();
  std::shared_ptr<Channel<CountDone>> done = std::make_shared<Channel<CountDone>>();
  std::thread thread;

  bool start() {
    if (thread.joinable()) return true;
    // Fresh channels: those of a stopped thread are closed.
    jobs = std::make_shared<Channel<CountJob>>();
    done = std::make_shared<Channel<CountDone>>();
    try {
      thread = std::thread([jobs = jobs, done = done] {
        platform::set_current_thread_name("pressmere-preflight");
        count_loop(*jobs, *done);
      });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // The count under way ends first (the engine's fonts are in use until
  // then); the counts asked for after it are dropped.
  void stop() {
    entries.clear();
    if (!thread.joinable()) return;
    jobs->close();
    done->close();
    thread.join();
    count_threads_joined.fetch_add(1, std::memory_order_release);
  }
};

PreflightCounter& preflight_counter() {
  static PreflightCounter* counter = new PreflightCounter();
  return *counter;
}

// The active document's entry, brought up to date with the answers and
// asked again as the schedule says; null without a document. Under the
// counter's lock.
const PreflightCounter::Entry* checked_entry(PreflightCounter& counter, UiApp& app, double now,
                                             const std::function<void(double)>& repaint_after) {
  while (std::optional<CountDone> done = counter.done->try_recv()) {
    const auto it = counter.entries.find(done->slot);
    if (it == counter.entries.end()) continue;
    it->second.schedule.checked_now(done->slot, std::move(done->document));
    it->second.asked = false;
    it->second.take(std::move(done->issues));
  }
  // Closed documents go, and the snapshots held for them.
  if (counter.entries.size() > app.engine.docs.size())
    std::erase_if(counter.entries, [&](const auto& kv) {
      return std::none_of(app.engine.docs.begin(), app.engine.docs.end(),
                          [&](const DocSlot& d) { return d.uid == kv.first; });
    });
  const DocSlot* slot = active_slot_of(app);
  if (!slot || !app.engine.cache) return nullptr;
  PreflightCounter::Entry& entry = counter.entries[slot->uid];
  if (entry.schedule.stands(slot->uid, slot->document, now, repaint_after)) return &entry;
  // The checks compose every story to its end: seconds for a long merged
  // document, which the window must not wait for. The count before stands
  // until the thread answers.
  if (!entry.asked) {
    CountJob job{slot->uid, slot->document, app.engine.cache, canvas_repaint(app)};
    if (!counter.start()) {
      entry.schedule.checked_now(slot->uid, slot->document);
      entry.take(run_count(job).issues);
      counts_made.fetch_add(1, std::memory_order_release);
      return &entry;
    }
    entry.asked = true;
    if (!job.wake && repaint_after) repaint_after(kPreflightPoll);
    counter.jobs->send(std::move(job));
  } else if (!canvas_repaint(app) && repaint_after) {
    repaint_after(kPreflightPoll);
  }
  return &entry;
}

}  // namespace

std::uint64_t preflight_error_count(UiApp& app, double now,
                                    const std::function<void(double)>& repaint_after) {
  PreflightCounter& counter = preflight_counter();
  std::lock_guard lock(counter.mutex);
  const PreflightCounter::Entry* entry = checked_entry(counter, app, now, repaint_after);
  return entry ? entry->count : 0;
}

std::shared_ptr<const std::vector<PreflightIssue>> preflight_findings(
    UiApp& app, double now, const std::function<void(double)>& repaint_after) {
  PreflightCounter& counter = preflight_counter();
  std::lock_guard lock(counter.mutex);
  const PreflightCounter::Entry* entry = checked_entry(counter, app, now, repaint_after);
  return entry ? entry->findings : nullptr;
}

void open_preflight_panel(UiApp& app) {
  json::Object args;
  args.emplace("panel", json::Value("preflight"));
  (void)run_ui_command(app, "window.panel", json::Value(std::move(args)));
}

std::uint64_t preflight_counts_made() { return counts_made.load(std::memory_order_acquire); }

void stop_preflight_count() {
  PreflightCounter& counter = preflight_counter();
  std::lock_guard lock(counter.mutex);
  counter.stop();
}

std::uint64_t preflight_count_threads_joined() {
  return count_threads_joined.load(std::memory_order_acquire);
}

std::array<ImVec2, 10> star_vertices(float cx, float cy, float r) {
  std::array<ImVec2, 10> v{};
  for (int i = 0; i < 10; ++i) {
    const double angle = i * 36.0 * 3.14159265358979323846 / 180.0;
    const float radius = i % 2 == 0 ? r : 0.42f * r;
    // Screen y grows downwards: clockwise from the top.
    v[std::size_t(i)] = ImVec2(cx + radius * float(std::sin(angle)), cy - radius * float(std::cos(angle)));
  }
  return v;
}

void paint_star(ImDrawList& painter, float cx, float cy, float r, bool filled, ImU32 color) {
  const std::array<ImVec2, 10> v = star_vertices(cx, cy, r);
  if (!filled) {
    if (color == 0) return;
    painter.AddPolyline(v.data(), int(v.size()), color, ImDrawFlags_Closed, 1.0f);
    return;
  }
  const std::array<ImVec2, 5> inner{v[1], v[3], v[5], v[7], v[9]};
  painter.AddConvexPolyFilled(inner.data(), int(inner.size()), color);
  for (std::size_t tip = 0; tip < 10; tip += 2)
    painter.AddTriangleFilled(v[(tip + 9) % 10], v[tip], v[tip + 1], color);
}

Unit active_horizontal_unit(const UiApp& app) {
  const DocSlot* slot = active_slot_of(app);
  return slot ? slot->document->settings.horizontalUnits : Unit::Picas;
}

}  // namespace pm
