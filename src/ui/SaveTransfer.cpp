// Exporting and importing the saved game from the game's own controls.
#include "ui/SaveTransfer.h"

#include "day/SaveAndReload.h"
#include "platform/Locale.h"
#include "platform/SaveFiles.h"
#include "platform/Scene.h"
#include "platform/Schema.h"
#include "present/Tips.h"

// Moves the saved game between SaveAndReload and a file, and reports the outcome as a toast.
// Export gets the text and offers it at once; Import asks for a file and finishes in a callback.
// Both run Take first and do nothing without a SaveAndReload.
static const plat::Str kExportFailed{"saveFiles.exportFailed", "导出失败：{why}"};
static const plat::Str kExported{"saveFiles.exported", "存档已导出：{where}"};
static const plat::Str kImportFailed{"saveFiles.importFailed", "导入失败：{why}"};
static const plat::Str kImported{"saveFiles.imported", "已导入第{day}天的存档，点“继续”接着玩"};

// Fills only what is still null, so references already set are kept and a lookup that found
// nothing is tried again on the next export or import.
void SaveTransfer::Take() {
  plat::Scene* scene = gameObject ? gameObject->scene() : nullptr;
  if (!scene) return;
  if (!Tips) Tips = scene->FindWithTag("Tips");
  if (!_saveAndReload)
    if (auto* canvas = scene->FindWithTag("Canvas")) _saveAndReload = canvas->GetComponent<SaveAndReload>();
}

void SaveTransfer::Start() { Take(); }

void SaveTransfer::Export() {
  Take();
  if (!_saveAndReload) return;
  std::string text, where, why;
  // If ExportText fails, the short circuit skips Offer, so no file is offered and why holds the
  // reason from the step that failed.
  if (!_saveAndReload->ExportText(text, why) || !plat::SaveFiles::Get().Offer(kFileName, text, where, why)) {
    ShowTip(Tips, kExportFailed({{"why", why}}));
    return;
  }
  ShowTip(Tips, kExported({{"where", where}}));
}

void SaveTransfer::Import() {
  Take();
  if (!_saveAndReload) return;
  // The browser answers in a later frame; the component lives as long as the scene.
  plat::SaveFiles::Get().Ask(kFileName, [this](std::optional<std::string> text, const std::string& asked) {
    // Starts with the reason that came with the answer, which is what the toast shows when there
    // is no text to import.
    std::string why = asked;
    int day = 0;
    if (!text || !_saveAndReload->ImportText(*text, why, &day)) {
      ShowTip(Tips, kImportFailed({{"why", why}}));
      return;
    }
    ShowTip(Tips, kImported({{"day", std::to_string(day)}}));
  });
}

static plat::Registrar<SaveTransfer> reg("SaveTransfer", {plat::Field("Tips", &SaveTransfer::Tips)},
                                         {plat::Method("Export", &SaveTransfer::Export),
                                          plat::Method("Import", &SaveTransfer::Import)});
