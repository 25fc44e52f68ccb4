#pragma once

// The read-only view of a sign-in service lives beside the save data that
// holds one; this header is its home for the online services.
#include "persistence/savedata/IReadOnlySignInService.h"
