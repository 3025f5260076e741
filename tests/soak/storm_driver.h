#pragma once
// One storm of user input: OnEvents, called wherever the program processes its events, fires an
// event at roughly one in Rate calls and checks the world around it. Every key code 0..65535
// comes up once per 98,304 events (two events in three sweep them). The event goes through a
// delivery function: straight to the controls as the window would hand it over, or as a real
// toolkit event to the window itself.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "soak/event_storm.h"
#include "sim/world_check.h"
#include "world_state.h"

class StormDriver {
public:
    // Returns whether the event reached the controls.
    using Delivery = std::function<bool(const StormEvent&)>;

    StormDriver(World& w, uint32_t eventSeed, long events, unsigned rate, Delivery deliver = {})
        : w_(w), deliver_(std::move(deliver)), rng_(eventSeed), target_(events), rate_(rate), codes_(65536) {
        if (!deliver_) deliver_ = [this](const StormEvent& e) { return Deliver(w_, e); };
        std::iota(codes_.begin(), codes_.end(), 0);
        std::shuffle(codes_.begin(), codes_.end(), rng_);
    }
    StormDriver(const StormDriver&) = delete;
    StormDriver& operator=(const StormDriver&) = delete;

    bool Done() const { return delivered_ >= target_; }
    std::size_t CodesLeft() const { return codes_.size() - nextCode_; }
    const std::string& Error() const { return error_; }
    long InWaitEvents() const { return inWait_; }
    long InWaitLeftClicks() const { return inWaitLeft_; }
    std::string Summary() const {
        return "events=" + std::to_string(delivered_) + " swallowed=" + std::to_string(swallowed_) +
               " left_clicks=" + std::to_string(leftClicks_) + " scatters=" + std::to_string(scatters_) +
               " nested_scatters=" + std::to_string(nestedScatters_) + " restarts=" + std::to_string(restarts_) +
               " in_wait=" + std::to_string(inWait_) + " in_wait_left_clicks=" + std::to_string(inWaitLeft_) +
               " max_depth=" + std::to_string(maxDepth_) + " mid_checks=" + std::to_string(midChecks_);
    }

    // Optional: a close request at this event-processing call, announced on this descriptor.
    long CloseAtCall = -1;
    int CloseMarkerFd = -1;
    long Calls = 0;
    // Set by the caller while the window waits for a tick's slot.
    bool Waiting = false;

    void OnEvents() {
        ++Calls;
        if (CloseAtCall >= 0 && Calls == CloseAtCall) {
            if (CloseMarkerFd >= 0) {
                char msg[64];
                int n = std::snprintf(msg, sizeof msg, "closing at call %ld\n", Calls);
                if (write(CloseMarkerFd, msg, static_cast<std::size_t>(n)) != n) _exit(5);
            }
            StormEvent close;
            close.What = StormEvent::Close;
            deliver_(close);  // does not return
        }
        if (Done() || !error_.empty() || rng_() % rate_ != 0) return;
        ++depth_;
        maxDepth_ = std::max(maxDepth_, depth_);
        StormEvent e;
        if (nextCode_ < codes_.size() && delivered_ % 3 != 2) {  // two in three sweep the codes
            e.What = StormEvent::Key;
            e.Code = codes_[nextCode_++];
        } else {
            e = RandomStormEvent(rng_);
        }
        ++delivered_;
        if (Waiting) ++inWait_;
        if (e.What == StormEvent::Release && e.Button == MouseButton::Left && !OverLabel(e.XTwips, e.YTwips)) {
            ++leftClicks_;
            if (Waiting) ++inWaitLeft_;
            if (w_.Pop.AntCount == 0) ++restarts_;
            else if (w_.Field.FoodCount + 13'200 <= 30'000) ++(depth_ > 1 ? nestedScatters_ : scatters_);
        }
        if (!deliver_(e)) ++swallowed_;
        const int32_t pause = w_.Canvas.DrawPause;
        if (pause < 0 || pause > 900)
            error_ = "DrawPause " + std::to_string(pause) + " after event " + std::to_string(delivered_);
        else if (delivered_ % 97 == 0) {  // the world in the middle of a turn, a dot or a handler
            ++midChecks_;
            std::string mid = CheckInvariants(w_);
            if (!mid.empty()) error_ = "inside event " + std::to_string(delivered_) + ": " + mid;
        }
        --depth_;
    }

private:
    World& w_;
    Delivery deliver_;
    std::mt19937 rng_;
    long target_;
    unsigned rate_;
    std::vector<uint16_t> codes_;
    std::size_t nextCode_ = 0;
    long delivered_ = 0, swallowed_ = 0, leftClicks_ = 0, midChecks_ = 0;
    long scatters_ = 0, nestedScatters_ = 0, restarts_ = 0, inWait_ = 0, inWaitLeft_ = 0;
    int depth_ = 0, maxDepth_ = 0;
    std::string error_;
};
