// The fence: a facility with no work of its own; its level (and the buff of facilityId 4) is all it gives.
#pragma once
#include "platform/Component.h"

class Fence : public plat::Component {};
