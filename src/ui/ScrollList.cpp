// Whole-line scrolling: which lines of the column show, and the two step controls.
#include "ui/ScrollList.h"

#include <algorithm>
#include <vector>

#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"

namespace {

std::vector<plat::GameObject*> Lines(plat::GameObject* content) {
  std::vector<plat::GameObject*> out;
  if (content)
    for (auto* c : content->children())
      if (!c->pendingDestroy()) out.push_back(c);
  return out;
}

// The height a line takes in the column: its whole text (also while it types), as the layout measures it.
float HeightOf(plat::GameObject* line, float width) {
  if (auto* t = line->GetComponent<plat::Text>(); t && t->fitHeight)
    return plat::EstimateTextHeight(t->fullText(), width, t->drawnSize(), t->drawnLineSpacing(), t->wrap);
  return line->RectSize().y;
}

}  // namespace

void ScrollList::Update() {
  std::vector<plat::GameObject*> lines = Lines(Content);
  const int n = static_cast<int>(lines.size());
  auto* layout = Content ? Content->GetComponent<plat::LayoutGroup>() : nullptr;
  if (!layout) return;
  plat::Vec2 box = Content->RectSize();
  float room = box.y - layout->paddingTop - layout->paddingBottom;
  float width = box.x - layout->paddingLeft - layout->paddingRight;
  std::vector<float> heights;
  heights.reserve(lines.size());
  for (auto* l : lines) heights.push_back(HeightOf(l, width));
  // How many lines from index i on fit (at least one, so a line taller than the page still shows).
  auto fitFrom = [&](int i) {
    float used = 0;
    int k = 0;
    for (int j = i; j < n; ++j) {
      float add = heights[j] + (k ? layout->spacing : 0);
      if (k && used + add > room + 0.01f) break;
      used += add;
      ++k;
    }
    return k;
  };
  if (n == 0) follow = true;
  if (n < seen_ && first >= n) follow = true;
  seen_ = n;
  if (follow) {
    // The newest line at the bottom, as many older ones above it as fit.
    first = n;
    float used = 0;
    for (int j = n - 1; j >= 0; --j) {
      float add = heights[j] + (j < n - 1 ? layout->spacing : 0);
      if (j < n - 1 && used + add > room + 0.01f) break;
      used += add;
      first = j;
    }
  }
  first = std::clamp(first, 0, std::max(0, n - 1));
  shown = n ? fitFrom(first) : 0;
  // Showing the newest line again (stepping down to it) picks up following.
  if (first + shown >= n) follow = true;
  for (int i = 0; i < n; ++i) lines[i]->SetActive(i >= first && i < first + shown);
  if (Earlier) Earlier->SetActive(first > 0);
  if (Later) Later->SetActive(first + shown < n);
}

void ScrollList::ShowEarlier() {
  if (first > 0) --first;
  follow = false;
}

void ScrollList::ShowLater() {
  int n = static_cast<int>(Lines(Content).size());
  if (first + shown < n) ++first;
}

static plat::Registrar<ScrollList> reg(
    "ScrollList",
    {plat::Field("Content", &ScrollList::Content), plat::Field("Earlier", &ScrollList::Earlier),
     plat::Field("Later", &ScrollList::Later), plat::Field("first", &ScrollList::first),
     plat::Field("follow", &ScrollList::follow), plat::Field("shown", &ScrollList::shown)},
    {plat::Method("ShowEarlier", &ScrollList::ShowEarlier), plat::Method("ShowLater", &ScrollList::ShowLater)});
