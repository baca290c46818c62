// What a facility's card tells besides the game's own controls: built or not, its level, the days
// a crop still needs, and which of its controls cannot act now.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Component.h"

class Facility;
class FacilityPanel;
class Garden;
class Trap;
class Well;

// Reads the facility every frame, so whatever changed the level (an upgrade, a breakdown, a reload)
// shows at once, and redraws the card only when what it shows from changed. Texts take "{n}" for
// the number.
class FacilityLook : public plat::Component {
 public:
  plat::GameObject* Badge = nullptr;    // label: unbuiltText at level 0, else levelText
  plat::GameObject* Picture = nullptr;  // faded to unbuiltAlpha while not built
  plat::GameObject* DaysLeft =
      nullptr;  // label: daysText while a crop or a filling grows, waitText while the trap is set
  plat::GameObject* UpgradeConfirm =
      nullptr;  // the upgrade panel's confirm: disabled while this facility's next level is out of reach
  plat::GameObject* ExpendConfirm = nullptr;  // the expense panel's confirm: disabled while its cost is out of reach
  std::string unbuiltText = "未修建";
  std::string levelText = "{n}级";
  std::string daysText = "还要{n}天";
  std::string waitText;
  float unbuiltAlpha = 0.35f;

  void Update() override;
  // Days until the crop or the filling can be harvested; 0 when there is none or it is ready.
  int DaysLeftNow() const;

 private:
  // The facility's parts on this object, looked up once (an object keeps the components it was
  // made with).
  struct Parts {
    Facility* facility = nullptr;
    Garden* garden = nullptr;
    Trap* trap = nullptr;
    Well* well = nullptr;
  };
  const Parts& parts() const;
  mutable Parts parts_;
  mutable bool partsFound_ = false;

  // Everything the card is drawn from; the card is drawn again when any of it differs.
  struct Inputs {
    int level = 0;
    int days = 0;
    bool trapSet = false;
    bool canStart = true;
    bool upgradeShown = false;  // the upgrade panel shows this facility
    bool canAfford = false;
    uint64_t language = 0;  // the language's generation: keyed texts may read anew
    bool operator==(const Inputs&) const = default;
  };
  // The texts and the fade it was drawn with (the driver may set them).
  struct Words {
    std::string unbuiltText, levelText, daysText, waitText;
    float unbuiltAlpha = 0.f;
  };
  // The upgrade panel's component, looked up again only when the facility names another panel.
  mutable plat::GameObject* panelObject_ = nullptr;
  mutable ::FacilityPanel* panel_ = nullptr;
  Words words_;
  Inputs drawn_;
  bool hasDrawn_ = false;
};
