// A marker component for loading screens; it has no behaviour.
#pragma once
#include "platform/Component.h"
class Loading : public plat::Component {};
