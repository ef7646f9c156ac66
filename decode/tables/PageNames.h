// The page names live in the public headers: the viewer names its follow-up commands by them.
#pragma once

#include "disklens/PageNames.h"
