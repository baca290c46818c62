// Opening, scrolling and leaving the end screen.
#include "day/EndController.h"

#include "day/Ending.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "platform/UI.h"
#include "present/BGMController.h"
#include "present/TransitionBackgroundScript.h"
#include "state/DaySignals.h"

namespace {
// Runs the closing screen: Show picks the message, hides the other views, starts the music and
// then calls Init and ShowMessage. All scrolling goes through the one handle `scroll_`, which
// Update, Hurry and SkipScroll speed up or finish. When the scroll completes, Continue replaces
// Skip and a preference is stored, which Init reads at the next opening to decide whether Skip
// appears. Start must run before Show, since it captures the position and text that later openings
// restore.
const char* kSeenKey = "endingSeen";

// The early return avoids another write once the key is stored. A failed flush is only logged, so
// the player can still continue.
void RememberSeen() {
  if (EndController::Seen()) return;
  auto& store = plat::Prefs::Get();
  store.Set(kSeenKey, "true");
  if (plat::PrefError e = store.Flush()) plat::Log("end screen: cannot remember that it was seen (" + e.detail + ")");
}
}  // namespace

// Any stored value counts as seen, as the text is not compared; a read error counts as not seen,
// which just hides Skip.
bool EndController::Seen() {
  plat::PrefRead r = plat::Prefs::Get().Read(kSeenKey);
  return !r.error && r.value.has_value();
}

void EndController::Start() {
  if (auto* c = gameObject->scene()->FindWithTag("Canvas")) _bgmController = c->GetComponent<BGMController>();
  if (Message) originPosition = Message->localPosition();
  if (auto* t = Message ? Message->GetComponent<plat::Text>() : nullptr) originMessage = t->text();
}

void EndController::Update() {
  // Held: the scroll runs faster until the finger or the button lets go.
  if (scroll_.active()) scroll_.Hurry(gameObject->scene()->pressed() == gameObject ? hurrySpeed : 1.f);
}

void EndController::Hurry() { scroll_.Forward(tapHurry); }

void EndController::SkipScroll() { scroll_.Finish(); }

void EndController::Show() {
  // After an ending of story mode 2 the end screen scrolls that ending's closing words.
  std::string message = originMessage;
  if (auto* ending = EndingView ? EndingView->GetComponent<::Ending>() : nullptr) {
    // With no ending on show, or one whose closing words are empty, the scene's own message stays.
    if (ending->shown != 0 && !ending->Epilogue(ending->shown).empty()) message = ending->Epilogue(ending->shown);
    // Cleared once taken, so that a later story's end does not scroll this ending's words again.
    ending->shown = 0;
  }
  if (auto* t = Message ? Message->GetComponent<plat::Text>() : nullptr; t && !message.empty()) t->SetText(message);
  gameObject->SetScale(1.f);
  if (GameView) GameView->SetScale(0.f);
  if (EndingView) {
    if (auto* g = EndingView->GetComponent<plat::CanvasGroup>()) g->SetAlpha(0.f);
    EndingView->SetScale(0.f);
  }
  if (_bgmController) _bgmController->RefreshBGM(3);
  // Init has to come before ShowMessage: it stops the old scroll while `scroll_` still refers to
  // it, and puts the message back where the new one starts.
  Init();
  ShowMessage();
  transition::FadeTo(TransitionBackground, 0.f, 1.f).OnComplete([this] {
    transition::SetBlocking(TransitionBackground, false);
  });
}

void EndController::Init() {
  // A scroll still running from an earlier Show would pull the message away and show Continue early.
  scroll_.Kill();
  if (Message) Message->SetLocalPosition(originPosition);
  if (Continue) Continue->SetScale(0.f);
  if (Skip) Skip->SetScale(Seen() ? 1.f : 0.f);
}

void EndController::ShowMessage() {
  if (!Message) return;
  // The height sets the target, not the duration: 2400 gives a world y of 2000, still reached in
  // 30 seconds, so a taller message moves faster.
  float height = Message->RectSize().y;
  scroll_ = plat::Anim::MoveWorldY(Message, height - 400.f, 30.f);
  // The seen mark is written on completion rather than in Show, so a game closed halfway through
  // its first scroll does not unlock Skip.
  scroll_.OnComplete([this] {
    if (Continue) Continue->SetScale(1.f);
    if (Skip) Skip->SetScale(0.f);
    RememberSeen();
  });
}

// The view is hidden by scale alone and its object stays active, so Show needs only to set the
// scale back to 1.
void EndController::Exit() {
  gameObject->SetScale(0.f);
  // The menu comes back on the news; a scene without a menu just shows the view.
  if (!gameObject->scene()->signals().Of<EndScreenLeft>().Emit({}) && MenuView) MenuView->SetScale(1.f);
  if (_bgmController) _bgmController->RefreshBGM(1);
}

static plat::Registrar<EndController> reg(
    "EndController",
    {plat::Field("Message", &EndController::Message), plat::Field("Continue", &EndController::Continue),
     plat::Field("MenuView", &EndController::MenuView), plat::Field("originPosition", &EndController::originPosition),
     plat::Field("EndingView", &EndController::EndingView), plat::Field("GameView", &EndController::GameView),
     plat::Field("TransitionBackground", &EndController::TransitionBackground),
     plat::Field("Skip", &EndController::Skip), plat::Field("hurrySpeed", &EndController::hurrySpeed),
     plat::Field("tapHurry", &EndController::tapHurry)},
    {plat::Method("Show", &EndController::Show), plat::Method("Init", &EndController::Init),
     plat::Method("ShowMessage", &EndController::ShowMessage), plat::Method("Exit", &EndController::Exit),
     plat::Method("Hurry", &EndController::Hurry), plat::Method("SkipScroll", &EndController::SkipScroll)});
