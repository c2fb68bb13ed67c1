#pragma once
// The 1000-page book the project and main-job benchmarks open: 500 spreads
// of two pages, 10,000 items and 2,100 stories.

#include <string>

#include "doc/document.h"
#include "doc/item.h"
#include "doc/spread.h"
#include "doc/story.h"
#include "geom/shapes.h"

namespace pm::bench {

// 500 spreads of two pages, each page with ten items: two or three text
// frames (2,100 in all, one story each), an image frame, rectangles and ovals.
inline const Document& book_document() {
  static const Document* doc = [] {
    auto* d = new Document;
    d->title = "Book";
    Id next = 1;
    const std::string sentence =
        "Stories of the sea, told again for readers who like their nights long and windy. ";
    int story_count = 0;
    for (int s = 0; s < 500; ++s) {
      Spread spread;
      spread.id = next++;
      for (int p = 0; p < 2; ++p) {
        Page page;
        page.id = next++;
        page.width = 420;
        page.height = 595;
        page.x = 420.0 * p;
        spread.pages.push_back(page);
        const int frames = story_count < 200 ? 3 : 2;
        for (int k = 0; k < 10; ++k) {
          const double x = 420.0 * p + 30 + 36.0 * k, y = 40 + 50.0 * k;
          Rect r{x, y, x + 180, y + 120};
          const bool oval = k % 5 == 4;
          Item item = new_item(next++, std::nullopt, oval ? Shape::Oval : Shape::Rectangle,
                               oval ? ellipse_path(r) : rect_path(r));
          item.name = "Item " + std::to_string(item.id);
          if (k < frames) {
            Story story;
            story.id = next++;
            for (int para = 0; para < 4; ++para) {
              for (int i = 0; i < 3; ++i) story.text += sentence;
              story.text += para == 3 ? "The end." : "\n";
            }
            story.paras.assign(4, ParaFormat{});
            story.paras.mut()[0].style = "Heading";
            CharFormat italic;
            italic.style = "Emphasis";
            italic.over.size = 11.5;
            story.chars = {CharRun{40, CharFormat{}}, CharRun{25, italic},
                           CharRun{story.text.size() - 65, CharFormat{}}};
            story.frames = {item.id};
            item.content = TextFrame{story.id, {}};
            d->stories.emplace(story.id, share(story));
            ++story_count;
          } else if (k == frames) {
            Asset a;
            a.id = next++;
            a.name = "photo" + std::to_string(a.id) + ".jpg";
            a.mime = "image/jpeg";
            a.pixels = {{1200, 800}};
            item.content = Graphic{a.id, {1200, 800}, Affine::scale(0.15, 0.15), Fitting::None, 4, {}};
            d->assets.emplace(a.id, share(a));
          }
          spread.items.push_back(share(item));
        }
      }
      d->spreads.push_back(share(spread));
    }
    d->nextId = next;
    return d;
  }();
  return *doc;
}

}  // namespace pm::bench
