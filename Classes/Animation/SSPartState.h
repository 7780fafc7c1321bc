// Where one part of a player was last placed: position in the player's space
// (y upward) and its texture rectangle with the part's scale applied.
//
//   SSPartState* s = SSPartState::create();
//   float x = s->getPositionX();
//
// Reference-counted engine object owned by its player. Game thread only.
#pragma once
#include "engine/Ref.h"
#include "engine/Types.h"

class SSPartState : public kite::Ref {
public:
    static SSPartState* create();
    float getPositionX() const { return x_; }
    float getPositionY() const { return y_; }
    const kite::Rect& getTexRect() const { return rect_; }
    void set(float x, float y, const kite::Rect& rect) {
        x_ = x;
        y_ = y;
        rect_ = rect;
    }

private:
    float x_ = 0, y_ = 0;
    kite::Rect rect_;
};
