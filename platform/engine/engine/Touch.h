// Touches and the two delegate kinds.
#pragma once
#include <vector>

#include "engine/Types.h"

namespace kite {

class Touch {
public:
    int getID() const { return id_; }
    // Design points, origin bottom left.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // Design points, origin top left (y down), as the view reports them.
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getDelta() const { return location_ - previous_; }

    void setTouchInfo(int id, const Vec2& location, bool began);

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

using TouchSet = std::vector<Touch*>;

// All-at-once delegates (scene layers): every touch of an event, never claimed.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const TouchSet& touches) {}
    virtual void touchesMoved(const TouchSet& touches) {}
    virtual void touchesEnded(const TouchSet& touches) {}
    virtual void touchesCancelled(const TouchSet& touches) {}
};

// One-by-one delegates (menus, scroll views): began returns whether the touch
// is claimed; only claimed touches reach moved / ended / cancelled.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBegan(Touch* touch) { return false; }
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}
};

}  // namespace kite
