#pragma once

// A screen animator that a screen counts for its soft and hard completion.
// A screen collects every component implementing it on its object and its
// descendants at its first show. Members in slot order.
class IScreenTweener {
 public:
  virtual ~IScreenTweener() = default;

  // It animates the screen in when the screen shows / out when it exits.
  virtual bool _pIsAutoTweenIn() const = 0;
  virtual bool _pIsAutoTweenOut() const = 0;
  // Soft show / exit completion waits for it.
  virtual bool _pIsAutoTweenInBlocking() const = 0;
  virtual bool _pIsAutoTweenOutBlocking() const = 0;
  // It is animating in / out now.
  virtual bool _pIsTweeningIn() const = 0;
  virtual bool _pIsTweeningOut() const = 0;
  virtual void BeginAutoTweenIn() = 0;
  virtual void BeginAutoTweenOut() = 0;
  // Jumps to the end of the running animation.
  virtual void ForceEndTween() = 0;
};
