#pragma once

#include <functional>

// The praise hook of path drawing: the level's rating decides whether a
// path drawn so far deserves praise and shows it. Until the rating is
// installed, a praise check does nothing.
class PathFeedback {
 public:
  static void Install(std::function<void()> showPositiveFeedbackIfDeserved);
  static void ShowPositiveFeedbackIfDeserved();
};
