#pragma once

// A logger whose calls vanish from the build together with their arguments
// (a macro: a function would still evaluate them).
#define NO_DEBUG_LOG(...) ((void)0)
#define NO_DEBUG_LOG_WARNING(...) ((void)0)
#define NO_DEBUG_LOG_ERROR(...) ((void)0)
