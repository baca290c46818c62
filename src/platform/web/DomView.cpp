// Mirrors the scene into DOM elements (holdout_web.js does the DOM work), and feeds the screen-reader live regions.
#include "platform/web/DomView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/Accessibility.h"
#include "platform/GameObject.h"
#include "platform/LineBreak.h"
#include "platform/Locale.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/UI.h"

extern "C" {
void hd_create(int id);
void hd_place(int id, int parentId, int prevId);
void hd_remove(int id);
void hd_attr(int id, const char* name, const char* value);
void hd_box(int id, float left, float top, float w, float h, float ox, float oy, float sx, float sy);
void hd_show(int id, int shown, float opacity);
void hd_image(int id, const char* url, const char* color, float alpha, int preserve, int missing, const char* border,
              float borderScale, float tileHeight);
void hd_text(int id, const char* runs, int size, const char* color, float alpha, int align, int valign, int bold,
             float lineSpacing, const char* lang);
void hd_language(const char* lang, int latin);
void hd_live(int region, const char* text);
void hd_focus(int id);
void hd_role(int id, int role, const char* name, const char* desc, int pressed);
void hd_inert(int id, int inert);
void hd_focus_dialog(int id);
float hd_advance(int cp, int size, int flags);
void hd_bleed(int id, float left, float top, float right, float bottom);
}

namespace plat::web {
namespace {

bool HiddenSelf(const GameObject* o) {
  Vec3 s = o->localScale();
  return !o->activeSelf() || o->pendingDestroy() || s.x == 0 || s.y == 0;
}

// The picture's file as a URL relative to the page (the assets folder is copied beside it).
const std::string* PictureUrl(const std::string& sprite) {
  static std::unordered_map<std::string, std::optional<std::string>> cache;
  auto it = cache.find(sprite);
  if (it == cache.end()) {
    std::optional<std::string> url;
    if (auto file = Resources::Resolve(sprite, Resources::PictureExts())) url = file->generic_string();
    it = cache.emplace(sprite, std::move(url)).first;
  }
  return it->second ? &*it->second : nullptr;
}

int AlignCode(const std::string& a, const char* mid, const char* end) { return a == mid ? 1 : a == end ? 2 : 0; }

// Rich text as runs for the page: "color\x1fflags\x1fsize\x1ftext" joined by "\x1e".
std::string EncodeRuns(const std::string& rich) {
  std::string out;
  for (const TextRun& r : ParseRichText(rich)) {
    if (!out.empty()) out += '\x1e';
    out += r.color;
    out += '\x1f';
    if (r.bold) out += 'b';
    if (r.italic) out += 'i';
    out += '\x1f';
    out += std::to_string(r.size);
    out += '\x1f';
    out += r.text;
  }
  return out;
}

// A glyph's advance in the page's own font, asked of the browser once per character and style.
float Advance(uint32_t cp, int size, int flags) {
  static std::unordered_map<uint64_t, float> known;
  // The page sets English in its Latin face: the same character has another advance then.
  uint64_t key =
      cp | uint64_t(static_cast<uint32_t>(size)) << 21 | uint64_t(flags) << 53 | uint64_t(LatinText() ? 1 : 0) << 60;
  auto it = known.find(key);
  if (it == known.end()) it = known.emplace(key, hd_advance(static_cast<int>(cp), size, flags)).first;
  return it->second;
}

// The label's text with the engine's line breaks set in: the browser only draws the lines, so
// they follow the same rules as on the desktop, with the widths of the font the page shows.
// A break that takes the place of a space or a line feed stays a line feed; one between two
// characters that touch (within a Chinese sentence) is kSoftBreak, drawn as a break that is no
// space to a screen reader, so the words read as the control's name says them.
constexpr char kSoftBreak = '\x1d';
std::string BrokenText(const Text& t, float width) {
  std::vector<BreakGlyph> glyphs;
  for (const TextRun& r : ParseRichText(t.layoutText())) {
    int size = r.size > 0 ? r.size : static_cast<int>(std::lround(t.drawnSize()));
    int flags = ((t.bold || r.bold) ? 1 : 0) | (r.italic ? 2 : 0);
    for (uint32_t cp : DecodeUtf8(r.text)) glyphs.push_back({cp, cp == '\n' ? 0.f : Advance(cp, size, flags)});
  }
  std::vector<TextLine> lines = BreakLines(glyphs, width, t.wrap);
  std::string out = ApplyLineBreaks(t.text(), lines);
  // Each line feed of the result opens the next line, in order.
  size_t next = 1;
  for (char& c : out)
    if (c == '\n' && next < lines.size()) {
      if (lines[next - 1].end == lines[next].begin) c = kSoftBreak;
      ++next;
    }
  return out;
}

// The language a label is read in, for the page's `lang`, so a screen reader speaks each in its own
// voice: Chinese for a label that holds Chinese (in an English page, a text not translated yet), English
// for one in Latin letters only ("English" on the language row of a Chinese page), else the page's.
const char* LangOf(const std::string& text) {
  bool latin = false;
  for (uint32_t cp : DecodeUtf8(text)) {
    if (cp >= 0x2E80) return "zh-CN";
    latin |= (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  }
  if (latin) return "en";
  return Locale::Current() == Locale::kSource ? "zh-CN" : Locale::Current().c_str();
}

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

}  // namespace

void DomView::AddLiveRegion(GameObject* root, LiveKind kind) {
  if (!root) return;
  live_.push_back(Live{root, kind, 0.f, false, {}});
  version_ = ~uint64_t{0};
  if (auto it = nodes_.find(root); it != nodes_.end()) hd_attr(it->second.id, "aria-hidden", "true");
}

DomView::Node& DomView::Create(GameObject* o) {
  Node& n = nodes_[o];
  n = Node{};
  n.id = nextId_++;
  n.hasImage = o->GetComponent<Image>() != nullptr;
  n.hasText = o->GetComponent<Text>() != nullptr;
  hd_create(n.id);
  objects_[n.id] = o;
  hd_attr(n.id, "data-name", o->name.c_str());  // lets tests and the browser's developer tools tell the elements apart
  for (auto& l : live_)
    if (l.root == o) hd_attr(n.id, "aria-hidden", "true");
  return n;
}

bool DomView::Sync() {
  scene_.UpdateLayout();
  if (Scene::Version() == version_) return false;
  version_ = Scene::Version();
  if (lang_ != Locale::Current()) {
    // The document's language and the page's own words follow the game's, before any label is set.
    lang_ = Locale::Current();
    hd_language(lang_ == Locale::kSource ? "zh-CN" : lang_.c_str(), LatinText() ? 1 : 0);
  }
  ++pass_;
  controls_.clear();
  holders_.clear();
  for (GameObject* c : scene_.FocusOrder()) {
    controls_.insert(c);
    for (GameObject* g = c->parent(); g; g = g->parent()) holders_.insert(g);
  }
  covered_ = CoveredRoots(scene_);
  int prev = 0;
  for (auto* c : scene_.root()->children())
    if (int id = Visit(c, 0, prev)) prev = id;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->second.seen != pass_) {
      hd_remove(it->second.id);
      objects_.erase(it->second.id);
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
  FocusDialog();
  GameObject* f = scene_.Focused();
  if (f) dialogFocused_ = false;
  int focusId = f ? ElementOf(f) : 0;
  if (focusId != focusId_) hd_focus(focusId);
  focusId_ = focusId;
  Announce();
  return true;
}

void DomView::MarkSeen(GameObject* o) {
  if (auto it = nodes_.find(o); it != nodes_.end()) it->second.seen = pass_;
  for (auto* c : o->children()) MarkSeen(c);
}

int DomView::Visit(GameObject* o, int parentId, int prevId) {
  auto it = nodes_.find(o);
  const bool hidden = HiddenSelf(o);
  if (hidden && it == nodes_.end()) {
    MarkSeen(o);  // descendants keep their elements (inside a hidden one) until they are gone
    return 0;
  }
  Node* n = it == nodes_.end() ? nullptr : &it->second;
  // An address reused by a new object with other components gets a fresh element.
  if (n &&
      (n->hasImage != (o->GetComponent<Image>() != nullptr) || n->hasText != (o->GetComponent<Text>() != nullptr))) {
    hd_remove(n->id);
    objects_.erase(n->id);
    n = nullptr;
  }
  if (!n) n = &Create(o);
  n->seen = pass_;
  if (n->parentId != parentId || n->prevId != prevId) {
    hd_place(n->id, parentId, prevId);
    n->parentId = parentId;
    n->prevId = prevId;
  }
  if (hidden) {
    if (n->shown) hd_show(n->id, 0, n->opacity);
    n->shown = false;
    for (auto* c : o->children()) MarkSeen(c);
    return n->id;
  }

  // The rectangle in the parent's box, y down, and the scale about the pivot.
  const GameObject* p = o->parent();
  Vec2 ps = p ? p->RectSize() : scene_.canvas().size;
  Vec2 size = o->RectSize();
  Vec2 amin = o->anchorMin * ps, amax = o->anchorMax * ps;
  Vec2 pivotAt{amin.x + (amax.x - amin.x) * o->pivot.x + o->anchoredPosition.x,
               amin.y + (amax.y - amin.y) * o->pivot.y + o->anchoredPosition.y};
  float x0 = pivotAt.x - o->pivot.x * size.x, y0 = pivotAt.y - o->pivot.y * size.y;
  float w = size.x, h = size.y;
  if (w < 0) x0 += w, w = -w;
  if (h < 0) y0 += h, h = -h;
  float left = x0, top = ps.y - (y0 + h);
  Vec3 s = o->localScale();
  float box[8] = {left, top, w, h, pivotAt.x - left, (ps.y - pivotAt.y) - top, s.x, s.y};
  if (!n->boxSet || !std::equal(box, box + 8, n->box)) {
    hd_box(n->id, box[0], box[1], box[2], box[3], box[4], box[5], box[6], box[7]);
    std::copy(box, box + 8, n->box);
    n->boxSet = true;
  }

  float opacity = 1;
  if (auto* g = o->GetComponent<CanvasGroup>()) opacity = std::clamp(g->alpha(), 0.f, 1.f);
  if (!n->shown || opacity != n->opacity) {
    hd_show(n->id, 1, opacity);
    n->shown = true;
    n->opacity = opacity;
  }
  if (n->hasImage || n->hasText) UpdateGraphics(o, *n);
  UpdateRole(o, *n);
  if (n->hasImage) {
    // A picture spanning the canvas reaches over the bars and insets, in the element's own units.
    Insets b;
    if (!o->GetComponent<Image>()->preserveAspect) b = scene_.canvas().Bleed(o->WorldRect());
    Vec2 ws = o->WorldScale();
    float bleed[4] = {b.left / ws.x, b.top / ws.y, b.right / ws.x, b.bottom / ws.y};
    if (!std::equal(bleed, bleed + 4, n->bleed)) {
      hd_bleed(n->id, bleed[0], bleed[1], bleed[2], bleed[3]);
      std::copy(bleed, bleed + 4, n->bleed);
    }
  }

  int prev = 0;
  if (opacity <= 0) {
    // Nothing below a transparent group shows; its children catch up when it fades in.
    for (auto* c : o->children()) MarkSeen(c);
    return n->id;
  }
  for (auto* c : o->children())
    if (int id = Visit(c, n->id, prev)) prev = id;
  return n->id;
}

void DomView::UpdateGraphics(GameObject* o, Node& n) {
  if (auto* img = o->GetComponent<Image>()) {
    std::string border;
    if (img->sliced())
      for (float v : img->border) border += (border.empty() ? "" : " ") + Num(v);
    std::string key = img->sprite() + '\n' + img->color + '\n' + Num(img->alpha()) + (img->preserveAspect ? "p" : "") +
                      '\n' + border + '\n' + Num(img->borderScale) + '\n' + Num(img->tileHeight);
    if (key != n.imageKey) {
      const std::string* url = img->sprite().empty() ? nullptr : PictureUrl(img->sprite());
      bool missing = !img->sprite().empty() && !url;
      hd_image(n.id, url ? url->c_str() : "", img->color.c_str(), std::clamp(img->alpha(), 0.f, 1.f),
               img->preserveAspect, missing, border.c_str(), img->borderScale, img->tileHeight);
      n.imageKey = std::move(key);
    }
  }
  if (auto* t = o->GetComponent<Text>()) {
    float width = std::fabs(o->RectSize().x);
    std::string key = t->text() + '\x1e' + t->layoutText() + '\x1e' + Num(t->drawnSize()) + t->color + Num(t->alpha()) +
                      t->align + t->valign + (t->bold ? "b" : "") + (t->wrap ? "w" : "") + Num(t->drawnLineSpacing()) +
                      '\x1e' + Num(width) + Locale::Current();
    if (key != n.textKey) {
      // The Chinese a label stands for, while it shows another language: scripts and the browser tests
      // find a control by its Chinese in every language, as the driver's taps by text do.
      std::string source = t->source();
      hd_attr(n.id, "data-source", source == t->text() ? "" : source.c_str());
      hd_text(n.id, EncodeRuns(BrokenText(*t, width)).c_str(), static_cast<int>(std::lround(t->drawnSize())),
              t->color.c_str(), std::clamp(t->alpha(), 0.f, 1.f), AlignCode(t->align, "center", "right"),
              AlignCode(t->valign, "middle", "bottom"), t->bold, t->drawnLineSpacing(), LangOf(t->text()));
      n.textKey = std::move(key);
    }
  }
}

void DomView::UpdateRole(GameObject* o, Node& n) {
  // 1 a button, 2 a dialog, 3 a described picture, 4 a button whose element holds other buttons
  // (its role goes on an element of its own, as a button may not contain another), 5 a dialog that
  // is a button too (a view that a tap hurries on; the button gets an element of its own).
  int role = 0;
  std::string name, desc;
  auto* d = o->GetComponent<Dialog>();
  if (controls_.count(o) && d) {
    role = 5;
    name = DialogTitle(*d);
    desc = DialogDescription(*d);
  } else if (controls_.count(o)) {
    role = holders_.count(o) ? 4 : 1;
    name = AccessibleName(o);
  } else if (d) {
    role = 2;
    name = DialogTitle(*d);
    desc = DialogDescription(*d);
  } else if (!o->describe.empty()) {
    // A part of a control's name, or of a named picture around it (an item row's mark), is no picture of its own.
    bool part = false;
    for (GameObject* g = o->parent(); g && !part; g = g->parent()) part = Scene::HasTapHandler(g) || IsNamedPicture(g);
    if (!part) role = 3, name = o->describe;
  }
  // A switch's state, on its button: -1 for a control that is no switch.
  int pressed = (role == 1 || role == 4) && o->pressed ? int(*o->pressed) : -1;
  std::string key = std::to_string(role) + '\x1e' + name + '\x1e' + desc + '\x1e' + std::to_string(pressed);
  if (key != n.roleKey) {
    hd_role(n.id, role, name.c_str(), desc.c_str(), pressed);
    n.roleKey = std::move(key);
  }
  // What lies in a named picture (an item row's count and mark) is a part of the picture's name: read
  // on its own as well, a screen reader would say "*3" after "食物 减少3".
  bool inPicture = false;
  for (GameObject* g = o->parent(); g && !inPicture; g = g->parent()) inPicture = IsNamedPicture(g);
  if (inPicture != n.inPicture) {
    hd_attr(n.id, "aria-hidden", inPicture ? "true" : "false");
    n.inPicture = inPicture;
  }
  bool inert = covered_.count(o) != 0;
  if (inert != n.inert) {
    hd_inert(n.id, inert);
    n.inert = inert;
  }
}

void DomView::FocusDialog() {
  Dialog* d = TopDialog(scene_, covered_);
  GameObject* top = d ? d->gameObject : nullptr;
  std::string key = d ? DialogTitle(*d) + '\x1e' + DialogDescription(*d) : std::string();
  if (top == dialog_ && key == dialogKey_) return;
  dialog_ = top;
  dialogKey_ = key;
  if (!top) return;
  // A dialog that opens (or shows new words) takes the page's focus, so a screen reader announces
  // its title and description; a control inside it that already has the focus keeps it.
  for (GameObject* g = scene_.Focused(); g; g = g->parent())
    if (g == top) return;
  if (int id = ElementOf(top)) {
    scene_.SetFocus(nullptr);
    hd_focus_dialog(id);
    dialogFocused_ = true;
  }
}

bool DomView::FocusIntoDialog(int step) {
  if (!dialogFocused_ || !dialog_ || scene_.Focused()) return false;
  std::vector<GameObject*> inside;
  for (GameObject* c : scene_.FocusOrder())
    for (GameObject* g = c; g; g = g->parent())
      if (g == dialog_) {
        inside.push_back(c);
        break;
      }
  if (inside.empty()) return false;
  scene_.SetFocus(step > 0 ? inside.front() : inside.back());
  Scene::Touch();
  return true;
}

namespace {
void CollectShownTexts(GameObject* o, std::vector<Text*>& out) {
  if (HiddenSelf(o)) return;
  if (auto* t = o->GetComponent<Text>()) out.push_back(t);
  for (auto* c : o->children()) CollectShownTexts(c, out);
}
}  // namespace

void DomView::Announce() {
  std::unordered_map<const Text*, std::string> still;
  for (auto& l : live_) {
    std::vector<Text*> texts;
    if (!l.root->IsHidden()) CollectShownTexts(l.root, texts);
    if (l.kind == LiveKind::Log) {
      // Each line once, whole: the typewriter's growing text is not read out piece by piece.
      for (Text* t : texts) {
        const std::string& full = t->fullText();
        auto was = announced_.find(t);
        if (!full.empty() && (was == announced_.end() || was->second != full))
          hd_live(static_cast<int>(l.kind), StripRichText(full).c_str());
        still[t] = full;
      }
      continue;
    }
    // A toast is announced as it starts to show (a repeated refusal too), or when its text changes while shown.
    float alpha = 0;
    if (auto* g = l.root->GetComponent<CanvasGroup>()) alpha = g->alpha();
    std::string text;
    for (Text* t : texts)
      if (!t->text().empty()) {
        text = StripRichText(t->text());
        break;
      }
    bool rising = alpha > l.lastAlpha;
    bool starts = rising && !l.rising;
    bool changed = text != l.lastText && (alpha > 0 || rising);
    if (!text.empty() && (starts || changed)) hd_live(static_cast<int>(l.kind), text.c_str());
    l.rising = rising;
    l.lastAlpha = alpha;
    if (starts || changed || alpha <= 0) l.lastText = text;
  }
  announced_.swap(still);
}

}  // namespace plat::web
