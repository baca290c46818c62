// A column of lines that shows as many as fit and scrolls by whole lines (the journal).
#pragma once
#include "platform/Component.h"

// Shows the children of `Content` from `first` on, as many as its column layout has room for,
// and hides the rest, so no line is ever cut off: the `Earlier` and `Later` controls show while
// lines lie above or below the shown ones and step through them. While `follow` is on (the
// start, and whenever the newest line is shown) a new line brings itself into view.
class ScrollList : public plat::Component {
 public:
  plat::GameObject* Content = nullptr;  // carries the VerticalLayout; its children are the lines
  plat::GameObject* Earlier = nullptr;  // active while lines lie above
  plat::GameObject* Later = nullptr;    // active while lines lie below
  int first = 0;                        // the first line shown
  bool follow = true;                   // keep the newest line in view
  int shown = 0;                        // how many lines show now (read only)

  void Update() override;
  void ShowEarlier();
  void ShowLater();

 private:
  int seen_ = 0;  // lines at the last update
};
