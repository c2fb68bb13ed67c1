#include "ui/lib/draw_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace pm::ui {

namespace {

struct DamageBox {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  void add(float ax0, float ay0, float ax1, float ay1, const ImVec4& clip) {
    ax0 = std::max(ax0, clip.x), ay0 = std::max(ay0, clip.y);
    ax1 = std::min(ax1, clip.z), ay1 = std::min(ay1, clip.w);
    if (!(ax1 > ax0 && ay1 > ay0)) return;
    x0 = std::min(x0, ax0), y0 = std::min(y0, ay0);
    x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
  }
};

bool same_command(const DrawSnapshot::Command& a, const DrawSnapshot::Command& b) {
  return a.clip.x == b.clip.x && a.clip.y == b.clip.y && a.clip.z == b.clip.z && a.clip.w == b.clip.w &&
         a.texture == b.texture && a.elements == b.elements && a.indexOffset == b.indexOffset &&
         a.vertexOffset == b.vertexOffset && a.callback == b.callback;
}

// Calls fn(v0, v1, v2) with the vertices of each triangle the command draws.
template <class Fn>
void each_triangle(const DrawSnapshot::List& list, const DrawSnapshot::Command& c, Fn&& fn) {
  const std::size_t end = std::min<std::size_t>(std::size_t(c.indexOffset) + c.elements, list.indices.size());
  for (std::size_t i = c.indexOffset; i + 3 <= end; i += 3) {
    const std::size_t a = c.vertexOffset + std::size_t(list.indices[i]);
    const std::size_t b = c.vertexOffset + std::size_t(list.indices[i + 1]);
    const std::size_t d = c.vertexOffset + std::size_t(list.indices[i + 2]);
    if (a >= list.vertices.size() || b >= list.vertices.size() || d >= list.vertices.size()) continue;
    fn(a, b, d);
  }
}

void add_triangle(DamageBox& box, const DrawSnapshot::List& list, std::size_t a, std::size_t b, std::size_t d,
                  const ImVec4& clip) {
  const ImVec2 p = list.vertices[a].pos, q = list.vertices[b].pos, r = list.vertices[d].pos;
  box.add(std::min({p.x, q.x, r.x}), std::min({p.y, q.y, r.y}), std::max({p.x, q.x, r.x}),
          std::max({p.y, q.y, r.y}), clip);
}

void add_list(DamageBox& box, const DrawSnapshot::List& list) {
  for (const DrawSnapshot::Command& c : list.commands)
    each_triangle(list, c, [&](std::size_t a, std::size_t b, std::size_t d) {
      add_triangle(box, list, a, b, d, c.clip);
    });
}

// The triangles of the command, as the vertices they join.
std::vector<const ImDrawVert*> triangle_vertices(const DrawSnapshot::List& list,
                                                 const DrawSnapshot::Command& c) {
  std::vector<const ImDrawVert*> out;
  out.reserve(c.elements);
  each_triangle(list, c, [&](std::size_t p, std::size_t q, std::size_t r) {
    out.insert(out.end(), {&list.vertices[p], &list.vertices[q], &list.vertices[r]});
  });
  return out;
}

bool same_triangle(const ImDrawVert* const* a, const ImDrawVert* const* b) {
  for (int k = 0; k < 3; ++k)
    if (std::memcmp(a[k], b[k], sizeof(ImDrawVert)) != 0) return false;
  return true;
}

void add_triangles(DamageBox& box, const std::vector<const ImDrawVert*>& t, std::size_t from, std::size_t to,
                   const ImVec4& clip) {
  for (std::size_t i = from; i < to; ++i) {
    const ImVec2 p = t[3 * i]->pos, q = t[3 * i + 1]->pos, r = t[3 * i + 2]->pos;
    box.add(std::min({p.x, q.x, r.x}), std::min({p.y, q.y, r.y}), std::max({p.x, q.x, r.x}),
            std::max({p.y, q.y, r.y}), clip);
  }
}

// A list that drew more or fewer triangles: where its commands pair up (the
// same texture and clip), the triangles between the common start and the
// common end of each pair (drawing order outside them is the same), else
// all of both lists.
void add_changed_middle(DamageBox& box, const DrawSnapshot::List& a, const DrawSnapshot::List& b) {
  const auto pairs = [](const DrawSnapshot::Command& x, const DrawSnapshot::Command& y) {
    return x.clip.x == y.clip.x && x.clip.y == y.clip.y && x.clip.z == y.clip.z && x.clip.w == y.clip.w &&
           x.texture == y.texture && x.callback == y.callback;
  };
  if (a.commands.size() != b.commands.size() ||
      !std::equal(a.commands.begin(), a.commands.end(), b.commands.begin(), pairs)) {
    add_list(box, a);
    add_list(box, b);
    return;
  }
  for (std::size_t c = 0; c < b.commands.size(); ++c) {
    const std::vector<const ImDrawVert*> ta = triangle_vertices(a, a.commands[c]);
    const std::vector<const ImDrawVert*> tb = triangle_vertices(b, b.commands[c]);
    const std::size_t na = ta.size() / 3, nb = tb.size() / 3, most = std::min(na, nb);
    std::size_t head = 0, tail = 0;
    while (head < most && same_triangle(&ta[3 * head], &tb[3 * head])) ++head;
    while (tail < most - head && same_triangle(&ta[3 * (na - 1 - tail)], &tb[3 * (nb - 1 - tail)])) ++tail;
    add_triangles(box, ta, head, na - tail, a.commands[c].clip);
    add_triangles(box, tb, head, nb - tail, b.commands[c].clip);
  }
}

// Screen position as an affine function of one texture coordinate, fitted
// through the triangle's vertices: an image quad's halves fit, anything
// sheared or turned does not.
bool fit_axis(const float pos[3], const float uv[3], float& a, float& b) {
  int p = 0, q = 1;
  float best = std::fabs(uv[1] - uv[0]);
  if (std::fabs(uv[2] - uv[0]) > best) q = 2, best = std::fabs(uv[2] - uv[0]);
  if (std::fabs(uv[2] - uv[1]) > best) p = 1, q = 2, best = std::fabs(uv[2] - uv[1]);
  if (best < 1e-9f) return false;
  a = (pos[q] - pos[p]) / (uv[q] - uv[p]);
  b = pos[p] - a * uv[p];
  for (int k = 0; k < 3; ++k)
    if (std::fabs(pos[k] - (a * uv[k] + b)) > 0.5f) return false;
  return true;
}

// The part of the triangle that shows the changed texels.
void add_texture_change(DamageBox& box, const DrawSnapshot::List& list, std::size_t ia, std::size_t ib,
                        std::size_t id, const ImVec4& clip, const TextureChange& change) {
  if (change.whole || change.width == 0 || change.height == 0) {
    add_triangle(box, list, ia, ib, id, clip);
    return;
  }
  const ImDrawVert* v[3] = {&list.vertices[ia], &list.vertices[ib], &list.vertices[id]};
  const float px[3] = {v[0]->pos.x, v[1]->pos.x, v[2]->pos.x},
              py[3] = {v[0]->pos.y, v[1]->pos.y, v[2]->pos.y};
  const float tu[3] = {v[0]->uv.x, v[1]->uv.x, v[2]->uv.x}, tv[3] = {v[0]->uv.y, v[1]->uv.y, v[2]->uv.y};
  float ax = 0, bx = 0, ay = 0, by = 0;
  if (!fit_axis(px, tu, ax, bx) || !fit_axis(py, tv, ay, by)) {
    add_triangle(box, list, ia, ib, id, clip);
    return;
  }
  // One texel more on each side: filtering blends neighbours in.
  const float u0 = (float(change.x0) - 1) / float(change.width),
              u1 = (float(change.x1) + 1) / float(change.width);
  const float v0 = (float(change.y0) - 1) / float(change.height),
              v1 = (float(change.y1) + 1) / float(change.height);
  const float x0 = std::min(ax * u0 + bx, ax * u1 + bx), x1 = std::max(ax * u0 + bx, ax * u1 + bx);
  const float y0 = std::min(ay * v0 + by, ay * v1 + by), y1 = std::max(ay * v0 + by, ay * v1 + by);
  const ImVec4 in_triangle(
      std::max(clip.x, std::min({px[0], px[1], px[2]})), std::max(clip.y, std::min({py[0], py[1], py[2]})),
      std::min(clip.z, std::max({px[0], px[1], px[2]})), std::min(clip.w, std::max({py[0], py[1], py[2]})));
  box.add(x0, y0, x1, y1, in_triangle);
}

std::mutex& changes_mutex() {
  static std::mutex m;
  return m;
}
std::vector<TextureChange>& changes() {
  static std::vector<TextureChange> c;
  return c;
}

}  // namespace

DrawSnapshot snapshot_draw_data(const ImDrawData& data) {
  DrawSnapshot s;
  s.displayPos = data.DisplayPos;
  s.displaySize = data.DisplaySize;
  s.framebufferScale = data.FramebufferScale;
  s.lists.reserve(std::size_t(std::max(data.CmdListsCount, 0)));
  for (int i = 0; i < data.CmdListsCount; ++i) {
    const ImDrawList& l = *data.CmdLists[i];
    DrawSnapshot::List list;
    list.owner = l._OwnerName ? l._OwnerName : "";
    list.vertices.assign(l.VtxBuffer.Data, l.VtxBuffer.Data + l.VtxBuffer.Size);
    list.indices.assign(l.IdxBuffer.Data, l.IdxBuffer.Data + l.IdxBuffer.Size);
    list.commands.reserve(std::size_t(l.CmdBuffer.Size));
    for (const ImDrawCmd& c : l.CmdBuffer)
      list.commands.push_back(
          {c.ClipRect, c.TextureId, c.ElemCount, c.IdxOffset, c.VtxOffset, c.UserCallback != nullptr});
    s.lists.push_back(std::move(list));
  }
  s.valid = true;
  return s;
}

void note_texture_change(ImTextureID texture) {
  std::lock_guard lock(changes_mutex());
  changes().push_back({texture, true});
}

void note_texture_change(ImTextureID texture, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                         std::uint32_t h, std::uint32_t width, std::uint32_t height) {
  std::lock_guard lock(changes_mutex());
  changes().push_back({texture, false, x, y, x + w, y + h, width, height});
}

std::vector<TextureChange> take_texture_changes() {
  std::lock_guard lock(changes_mutex());
  return std::exchange(changes(), {});
}

std::optional<ImVec4> draw_damage(const DrawSnapshot& before, const DrawSnapshot& now,
                                  const std::vector<TextureChange>& textures) {
  if (!before.valid || !now.valid || before.lists.size() != now.lists.size()) return std::nullopt;
  const auto same_vec = [](ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; };
  if (!same_vec(before.displayPos, now.displayPos) || !same_vec(before.displaySize, now.displaySize) ||
      !same_vec(before.framebufferScale, now.framebufferScale))
    return std::nullopt;
  DamageBox box;
  std::vector<char> moved;
  for (std::size_t i = 0; i < now.lists.size(); ++i) {
    const DrawSnapshot::List& a = before.lists[i];
    const DrawSnapshot::List& b = now.lists[i];
    if (a.owner != b.owner) return std::nullopt;
    for (const DrawSnapshot::List* l : {&a, &b})
      for (const DrawSnapshot::Command& c : l->commands)
        if (c.callback) return std::nullopt;  // draws what the lists do not show
    const bool same_shape =
        a.commands.size() == b.commands.size() && a.vertices.size() == b.vertices.size() &&
        a.indices.size() == b.indices.size() &&
        std::equal(a.commands.begin(), a.commands.end(), b.commands.begin(), same_command) &&
        (a.indices.empty() ||
         std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(ImDrawIdx)) == 0);
    if (!same_shape) {
      add_changed_middle(box, a, b);
    } else if (!b.vertices.empty() && std::memcmp(a.vertices.data(), b.vertices.data(),
                                                  b.vertices.size() * sizeof(ImDrawVert)) != 0) {
      moved.assign(b.vertices.size(), 0);
      for (std::size_t k = 0; k < b.vertices.size(); ++k)
        moved[k] = std::memcmp(&a.vertices[k], &b.vertices[k], sizeof(ImDrawVert)) != 0;
      for (const DrawSnapshot::Command& c : b.commands)
        each_triangle(b, c, [&](std::size_t p, std::size_t q, std::size_t r) {
          if (!moved[p] && !moved[q] && !moved[r]) return;
          add_triangle(box, a, p, q, r, c.clip);
          add_triangle(box, b, p, q, r, c.clip);
        });
    }
    // Whatever else changed in the list (a caret that blinked off draws
    // fewer triangles), an image drawn the same shows the texels uploaded.
    for (const DrawSnapshot::Command& c : b.commands)
      for (const TextureChange& change : textures)
        if (change.texture == c.texture)
          each_triangle(b, c, [&](std::size_t p, std::size_t q, std::size_t r) {
            add_texture_change(box, b, p, q, r, c.clip, change);
          });
  }
  if (!(box.x1 > box.x0 && box.y1 > box.y0)) return ImVec4(0, 0, 0, 0);
  // A point around for pixel rounding and smoothed edges.
  const ImVec2 o = now.displayPos, e(o.x + now.displaySize.x, o.y + now.displaySize.y);
  return ImVec4(std::max(o.x, std::floor(box.x0) - 1), std::max(o.y, std::floor(box.y0) - 1),
                std::min(e.x, std::ceil(box.x1) + 1), std::min(e.y, std::ceil(box.y1) + 1));
}

namespace {

int backend_height(const ImDrawData& data) { return int(data.DisplaySize.y * data.FramebufferScale.y); }

// The pixels the GL back end's scissor lets a command with this clip
// rectangle draw: its own arithmetic, in floats as it does it (it truncates
// the clip's corner and size to whole pixels).
PixelRect backend_scissor_pixels(const ImDrawData& data, const ImVec4& clip) {
  const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
  const int fb_height = backend_height(data);
  const ImVec2 min((clip.x - off.x) * scale.x, (clip.y - off.y) * scale.y);
  const ImVec2 max((clip.z - off.x) * scale.x, (clip.w - off.y) * scale.y);
  if (max.x <= min.x || max.y <= min.y) return {};
  const int x = int(min.x), y = int(float(fb_height) - max.y);
  const int w = int(max.x - min.x), h = int(max.y - min.y);
  return {x, fb_height - y - h, x + w, fb_height - y};
}

}  // namespace

std::optional<PixelRect> clip_to_damage(ImDrawData& data, const ImVec4& damage) {
  const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
  if (!(scale.x > 0 && scale.y > 0)) return std::nullopt;
  const int fb_width = int(data.DisplaySize.x * scale.x), fb_height = backend_height(data);
  PixelRect d{std::clamp(int(std::floor((damage.x - off.x) * scale.x)), 0, fb_width),
              std::clamp(int(std::floor((damage.y - off.y) * scale.y)), 0, fb_height),
              std::clamp(int(std::ceil((damage.z - off.x) * scale.x)), 0, fb_width),
              std::clamp(int(std::ceil((damage.w - off.y) * scale.y)), 0, fb_height)};
  if (d.empty()) d = {};
  // All clips are worked out before any is changed: a frame that falls back
  // to drawing whole draws its own clips.
  std::vector<ImVec4> clips;
  for (int i = 0; i < data.CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : data.CmdLists[i]->CmdBuffer) {
      if (cmd.UserCallback) return std::nullopt;
      const PixelRect f = backend_scissor_pixels(data, cmd.ClipRect);
      const PixelRect in{std::max(f.x0, d.x0), std::max(f.y0, d.y0), std::min(f.x1, d.x1),
                         std::min(f.y1, d.y1)};
      if (in.empty()) {
        clips.emplace_back(off.x, off.y, off.x, off.y);  // draws nothing
        continue;
      }
      // Corners inside the pixels, so that truncation lands on them.
      const ImVec4 clip(off.x + (float(in.x0) + 0.5f) / scale.x, off.y + (float(in.y0) - 0.75f) / scale.y,
                        off.x + (float(in.x1) + 0.75f) / scale.x, off.y + (float(in.y1) - 0.5f) / scale.y);
      if (!(backend_scissor_pixels(data, clip) == in)) return std::nullopt;
      clips.push_back(clip);
    }
  std::size_t k = 0;
  for (int i = 0; i < data.CmdListsCount; ++i)
    for (ImDrawCmd& cmd : data.CmdLists[i]->CmdBuffer) cmd.ClipRect = clips[k++];
  return d;
}

}  // namespace pm::ui
