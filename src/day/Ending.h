// The two endings of story mode 2, chosen at the end of the war by the survivor's moral score.
#pragma once
#include <string>

#include "platform/Component.h"

class Ending : public plat::Component {
 public:
  std::string mode1Ending1;  // goodAndEvil 20 or more
  std::string mode1Ending2;  // goodAndEvil below 20
};
