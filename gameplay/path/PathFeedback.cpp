/*
 * Keeps one shared praise callback, which each Install replaces and a static reset empties.
 */
#include "gameplay/path/PathFeedback.h"

#include "engine/core/StaticReset.h"

namespace {
std::function<void()> sShow;
}

ENGINE_STATIC_RESET("PathFeedback", [] { sShow = {}; });

void PathFeedback::Install(std::function<void()> show) { sShow = std::move(show); }
void PathFeedback::ShowPositiveFeedbackIfDeserved() {
  if (sShow) sShow();
}
