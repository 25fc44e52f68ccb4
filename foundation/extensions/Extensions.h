#pragma once

// The global utility set Extensions: static functions whose first argument
// is the object they serve. It is a namespace spread over several headers,
// one per area, so that each area can be included alone; this header
// includes the scene-object, geometry, delayed-call and text parts. The JSON
// part is in foundation/json/JsonExtensions.h.

#include "foundation/extensions/DrawExtensions.h"
#include "foundation/extensions/GeometryExtensions.h"
#include "foundation/extensions/InvokeExtensions.h"
#include "foundation/extensions/SceneExtensions.h"
#include "foundation/extensions/TextExtensions.h"
