// Controls: layers that send events to targets (sliders, edit boxes).
//
//   slider->addTargetWithActionForControlEvents(this, control_selector(My::onValue),
//                                               kite::kControlEventValueChanged);
//
// One-by-one touches at kControlTouchPriority, swallowing what they claim.
// Targets are not retained. Game thread only.
#pragma once
#include <vector>

#include "engine/Layer.h"

namespace kite {

typedef unsigned ControlEvent;
constexpr ControlEvent kControlEventTouchDown = 1 << 0;
constexpr ControlEvent kControlEventTouchDragInside = 1 << 1;
constexpr ControlEvent kControlEventTouchDragOutside = 1 << 2;
constexpr ControlEvent kControlEventTouchDragEnter = 1 << 3;
constexpr ControlEvent kControlEventTouchDragExit = 1 << 4;
constexpr ControlEvent kControlEventTouchUpInside = 1 << 5;
constexpr ControlEvent kControlEventTouchUpOutside = 1 << 6;
constexpr ControlEvent kControlEventTouchCancel = 1 << 7;
constexpr ControlEvent kControlEventValueChanged = 1 << 8;

typedef void (Ref::*SEL_ControlHandler)(Ref* sender, ControlEvent event);
#define control_selector(_S) static_cast<kite::SEL_ControlHandler>(&_S)

// Above plain layers, below menus.
constexpr int kControlTouchPriority = -64;

class Control : public Layer {
public:
    bool init() override;
    void addTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, ControlEvent events);
    void removeTargetWithActionForControlEvents(Ref* target, SEL_ControlHandler action, ControlEvent events);
    // Calls every target registered for one of the events, once per event bit.
    virtual void sendActionsForControlEvents(ControlEvent events);

    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    bool isHighlighted() const { return highlighted_; }
    // Whether the touch lies in the control's content rectangle.
    virtual bool isTouchInside(Touch* touch) const;
    void registerWithTouchDispatcher() override;

protected:
    // Visible with all ancestors, and enabled.
    bool canTakeTouch() const;
    struct Handler {
        Ref* target;
        SEL_ControlHandler action;
        ControlEvent events;
    };
    std::vector<Handler> handlers_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace kite
