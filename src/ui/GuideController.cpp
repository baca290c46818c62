// The opening narration: a chain of 2 s line fades, with skip from the first second and continue at the end.
#include "ui/GuideController.h"

#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Schema.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "present/BGMController.h"

namespace {

plat::Text* LabelOf(plat::GameObject* o) { return o ? o->GetComponentInChildren<plat::Text>() : nullptr; }

// The lines still on screen (ones doomed by EnterGame stay children until the frame ends).
std::vector<plat::GameObject*> LiveLines(plat::GameObject* content) {
  std::vector<plat::GameObject*> out;
  if (content)
    for (auto* c : content->children())
      if (!c->pendingDestroy()) out.push_back(c);
  return out;
}

void FadeLabel(plat::GameObject* o, float to, float secs) {
  if (auto* t = LabelOf(o)) plat::Anim::FadeText(t, to, secs).Reduced(plat::Calm::Quick);
}

}  // namespace

void GuideController::Start() {
  if (auto* c = gameObject->scene()->FindWithTag("Canvas")) _bgmController = c->GetComponent<BGMController>();
}

void GuideController::Init() {
  guideWordPosition = 0;
  skipTimer_.Kill();
  plat::Scene* scene = gameObject->scene();
  if (TextContent && GuideWordPrefab)
    for (const auto& words : guideWords)
      if (auto* line = scene->Instantiate(GuideWordPrefab, TextContent))
        if (auto* t = LabelOf(line)) t->SetText(words);
  if (Skip) Skip->SetScale(0.f);
  if (Continue) Continue->SetScale(0.f);
  // EnterGame faded these labels out; bring them back while the controls are still hidden.
  FadeLabel(Skip, 1.f, 0.1f);
  FadeLabel(Continue, 1.f, 0.1f);
  if (auto* g = GetComponent<plat::CanvasGroup>()) g->SetAlpha(1.f);
}

void GuideController::ShowGuideWord() {
  auto lines = LiveLines(TextContent);
  if (guideWordPosition < static_cast<int>(lines.size())) {
    plat::GameObject* line = lines[guideWordPosition];
    if (guideWordPosition == 0 && skipAfter >= 0) {
      // Skip is there from the first second; the timer dies with the view's lines.
      skipTimer_.Kill();
      skipTimer_ = plat::Anim::Delay(
          skipAfter,
          [this] {
            if (Skip && Continue && Continue->localScale().x == 0 && !LiveLines(TextContent).empty())
              Skip->SetScale(1.f);
          },
          line);
    }
    if (auto* t = LabelOf(line)) {
      // The line's 2 s are the reading pace; under reduced motion only its fade is short.
      lineFade_ = plat::Anim::FadeText(t, 1.f, 2.f).Reduced(plat::Calm::Early).OnComplete([this, line] {
        // Leaving the narration ends the chain, even when this fade ends in the frame the lines go.
        if (!line->pendingDestroy()) ShowGuideWord();
      });
    }
    guideWordPosition += 1;
    if (guideWordPosition == 3 && Skip) Skip->SetScale(1.f);
  } else {
    if (Skip) Skip->SetScale(0.f);
    if (Continue) Continue->SetScale(1.f);
  }
}

void GuideController::CompleteLine() {
  // Finishing the fade runs its callback: the next line begins now.
  lineFade_.Finish();
}

void GuideController::EnterGame() {
  skipTimer_.Kill();
  if (auto* g = GetComponent<plat::CanvasGroup>()) {
    plat::GameObject* self = gameObject;
    plat::Anim::FadeGroup(g, 0.f, 2.f).Reduced(plat::Calm::Quick).OnComplete([self] { self->SetScale(0.f); });
  }
  FadeLabel(Skip, 0.f, 2.f);
  FadeLabel(Continue, 0.f, 2.f);
  for (auto* line : LiveLines(TextContent)) FadeLabel(line, 0.f, 2.f);
  if (GameView) {
    GameView->SetScale(1.f);
    if (auto* g = GameView->GetComponent<plat::CanvasGroup>())
      plat::Anim::FadeGroup(g, 1.f, 2.f).Reduced(plat::Calm::Quick);
  }
  DestroyAllText();
  if (_bgmController) _bgmController->RefreshBGM(2);
}

void GuideController::DestroyAllText() {
  if (TextContent) gameObject->scene()->DestroyChildren(TextContent);
}

static plat::Registrar<GuideController> reg(
    "GuideController",
    {plat::Field("guideWords", &GuideController::guideWords), plat::Field("TextContent", &GuideController::TextContent),
     plat::Field("GuideWordPrefab", &GuideController::GuideWordPrefab),
     plat::Field("GameView", &GuideController::GameView),
     plat::Field("guideWordPosition", &GuideController::guideWordPosition), plat::Field("Skip", &GuideController::Skip),
     plat::Field("Continue", &GuideController::Continue), plat::Field("skipAfter", &GuideController::skipAfter)},
    {plat::Method("Init", &GuideController::Init), plat::Method("ShowGuideWord", &GuideController::ShowGuideWord),
     plat::Method("EnterGame", &GuideController::EnterGame),
     plat::Method("DestroyAllText", &GuideController::DestroyAllText),
     plat::Method("CompleteLine", &GuideController::CompleteLine)});
