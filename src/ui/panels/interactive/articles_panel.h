#pragma once
// The Articles panel: the document's articles (reading-order groups of page
// items for the exporters), a new one from the selection, their export
// switch, adding the selection and deleting an article.

namespace pm {

struct UiApp;

void show_articles_panel(UiApp& app);

}  // namespace pm
