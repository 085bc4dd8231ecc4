#pragma once
// A timer ticking in the browser; each tick is an event of the session (skipped while
// another event of the session is in flight).
#include "platform/web/Control.h"

namespace web {

class Timer : public Control {
public:
    using Control::Control;
    const char* Kind() const override { return "timer"; }
    int Interval() const { return interval_; }
    void SetInterval(int ms) { Set(interval_, ms); }
    // Whether the timer ticks (Enabled of a timer means running).

    // A timer that blinks a control does so in the browser alone: while the timer is enabled
    // the control is hidden and shown again every interval there, and no tick comes back.
    Control* Blinking() const { return blink_; }
    void SetBlinking(Control* target) { Set(blink_, target); }

    NotifyEvent OnTimer;
    bool Dispatch(const std::string& type, const json& args) override;

protected:
    void WriteProps(json& p) const override {
        p["interval"] = interval_;
        p["blink"] = blink_ ? blink_->Id() : 0;
    }
    void WriteEvents(json& events) const override {
        if (OnTimer) events.push_back("timer");
    }

private:
    int interval_ = 1000;
    Control* blink_ = nullptr;
};

}  // namespace web
