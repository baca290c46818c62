// The two save-file controls: export the saved game to a file, import one from a file.
//
// Sits on the object that holds both controls (in the about view for now), so moving that
// object moves them together.
#pragma once
#include <string>

#include "platform/Component.h"

class SaveAndReload;

class SaveTransfer : public plat::Component {
 public:
  static constexpr const char* kFileName = "holdout-save.json";

  plat::GameObject* Tips = nullptr;           // the object tagged "Tips", taken at start
  ::SaveAndReload* _saveAndReload = nullptr;  // from the object tagged "Canvas"

  void Start() override;
  // Writes the saved game as a file (a download in the browser); the toast says where, or why not.
  void Export();
  // Reads a file (an upload in the browser), checks it as a reload would and stores it as the
  // saved game; the toast says which day came in, or why nothing changed.
  void Import();

 private:
  void Take();
};
