// The news ticker of the header bar: one line of text inside a clipped
// strip that, once set running, scrolls from the right edge to the left
// and comes round again after it has left the strip.
//
//   NewsTicker* ticker = NewsTicker::create(kite::Size(248, 11));
//   ticker->setPosition(kite::Vec2(66, 430));          // the strip's lower left corner
//   header->addChild(ticker, 196, r4StatusBar::kTagTicker);
//   ticker->setText(marqueeText);                       // starts again at the right edge
//   ticker->setRunning(true);                           // false holds it where it is
//
// Tree (the header reaches the text by tags, child 1 three times deep):
// the ticker node; tag 1 the clipping node of the strip's size; its tag 1
// the moving line; its tag 1 the label ("Arial" 9, white, anchor (0, 0.5),
// vertically centred). The line moves kSpeed points a second on the
// director's clock; an empty text does not move.
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include <string>

#include "engine/Node.h"

namespace kite {
class LabelTTF;
}

class NewsTicker : public kite::Node {
public:
    static constexpr float kSpeed = 40.0f;  // points a second
    static constexpr int kTagClip = 1;
    static constexpr int kTagLine = 1;
    static constexpr int kTagLabel = 1;

    // Null on failure.
    static NewsTicker* create(const kite::Size& strip);

    void setText(const char* text);
    std::string getText() const;
    void setRunning(bool running);
    bool isRunning() const { return running_; }

    // The line's offset from the strip's left edge.
    float getLineX() const;
    kite::LabelTTF* getLabel() const;

private:
    bool initWithStrip(const kite::Size& strip);
    void step(float dt);

    kite::Size strip_;
    bool running_ = false;
};
