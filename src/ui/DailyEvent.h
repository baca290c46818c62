// A marker component for the daily-event area; it has no behaviour.
#pragma once
#include "platform/Component.h"
class DailyEvent : public plat::Component {};
