// TTimer, which the one message loop now holds: kept so that an include of this path still builds.
#pragma once

#include "support/loop/message_loop.h"
