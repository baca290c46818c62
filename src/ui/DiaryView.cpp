// Building the diary's pages from the journal's lines.
#include "ui/DiaryView.h"

#include "journal/Record.h"
#include "platform/Audio.h"
#include "platform/Locale.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "ui/ScrollList.h"

namespace {
void AddLine(plat::GameObject* content, const plat::Prefab* prefab, const std::string& text, bool written = false) {
  plat::GameObject* line = content->scene()->Instantiate(prefab, content);
  auto* t = line ? line->GetComponentInChildren<plat::Text>() : nullptr;
  if (!t) return;
  // A journal line is kept in Chinese as it was written and shown in the current language.
  if (written)
    t->SetKeyed(plat::Locale::kBySource, text);
  else
    t->SetText(text);
}
void Click(plat::GameObject* voice) {
  if (auto* a = voice ? voice->GetComponent<plat::AudioSource>() : nullptr) a->Play();
}
}  // namespace

void DiaryView::Open() {
  Refresh();
  gameObject->SetScale(1.f);
  Click(ClickVoice);
}

void DiaryView::Close() {
  gameObject->SetScale(0.f);
  Click(ClickVoice);
}

void DiaryView::Refresh() {
  if (!Content || !LinePrefab) return;
  Content->scene()->DestroyChildrenImmediate(Content);
  auto* record = Record ? Record->GetComponent<::Record>() : nullptr;
  if (!record || record->diary.empty()) {
    AddLine(Content, LinePrefab, emptyText);
    return;
  }
  int day = -1;
  for (const DiaryLine& l : record->diary) {
    if (l.day != day) {
      day = l.day;
      std::string head = dayText;
      if (auto at = head.find("{day}"); at != std::string::npos) head.replace(at, 5, std::to_string(day));
      AddLine(Content, LinePrefab, head);
    }
    AddLine(Content, LinePrefab, l.text, true);
  }
  // The newest day in view, as the journal page has it; the arrows step back through the rest.
  if (auto* scroll = Content->GetComponent<ScrollList>()) scroll->follow = true;
}

static plat::Registrar<DiaryView> reg(
    "DiaryView",
    {plat::Field("Record", &DiaryView::Record), plat::Field("Content", &DiaryView::Content),
     plat::Field("LinePrefab", &DiaryView::LinePrefab), plat::Field("ClickVoice", &DiaryView::ClickVoice),
     plat::Field("dayText", &DiaryView::dayText), plat::Field("emptyText", &DiaryView::emptyText)},
    {plat::Method("Open", &DiaryView::Open), plat::Method("Close", &DiaryView::Close),
     plat::Method("Refresh", &DiaryView::Refresh)});
