// The tutorial overlay: a guide character's speech balloon, a dimmed
// screen, a blinking frame around the control being explained, and code
// the scene runs between lines, worked through as a queue of requests.
//
//   auto* tut = new TutorialLayer();
//   tut->create(0);                                 // the default guide; state 1
//   tut->autorelease();
//   scene->addChild(tut, 1000);
//   tut->setMesRequest(0, 3);                       // tutorial_messages[0 * 47 + 3]
//   tut->setMaskRequest(kite::Rect(20, 300, 80, 40));
//   tut->setFuncRequest(this, callfunc_selector(MyLayer::nextLesson));
//   tut->setMesRequest(0, 4);
//   tut->start();                                   // one request a frame from now on
//   ...
//   if (tut->checkEnd() == TUTORIAL_STATE_FINISHED) { tut->release(); tut->removeFromParent(); }
//
// A message stops the queue until the player lifts a finger (state 3, then
// 2 again). The ring holds 20 requests not yet executed; one more is refused
// with one log line instead of overwriting queued work. A callback's target
// is not retained: it must outlive its queued request. Game thread only.
#pragma once
#include "engine/Layer.h"

namespace kite {
class LabelTTF;
class LayerColor;
class Sprite;
}  // namespace kite

enum TutorialState {
    TUTORIAL_STATE_NONE = 0,      // never created, or released
    TUTORIAL_STATE_CREATED = 1,
    TUTORIAL_STATE_RUNNING = 2,
    TUTORIAL_STATE_WAIT_TOUCH = 3,
    TUTORIAL_STATE_FINISHED = 4,  // the queue ran empty
};

enum TutorialRequestKind {
    TUTORIAL_REQUEST_MESSAGE = 0,
    TUTORIAL_REQUEST_MASK = 1,
    TUTORIAL_REQUEST_FUNC = 2,
};

class TutorialLayer : public kite::Layer {
public:
    static constexpr int kRingSize = 20;
    static constexpr int kMessageBytes = 127;
    // Children of the overlay, and of the balloon (message, name).
    static constexpr int kTagDimming = 1;
    static constexpr int kTagHighlight = 6;
    static constexpr int kTagBalloon = 7;
    static constexpr int kTagMessage = 9;
    static constexpr int kTagName = 10;

    TutorialLayer() = default;
    ~TutorialLayer() override;

    // Builds the overlay for the guide of master card fairyId (0: the
    // default guide); state 1. False, with one log line, when the balloon
    // picture cannot be had.
    bool create(int fairyId);

    // ---- Queue (each refused with one log line when the ring is full) ----
    // tutorial_messages entry group x 47 + index, cut to 127 bytes on a
    // character boundary; an entry out of range is refused.
    void setMesRequest(int group, int index);
    // A blinking frame around rect (points, origin bottom left) and the
    // rest of the screen dimmed.
    void setMaskRequest(const kite::Rect& rect);
    void setFuncRequest(kite::Ref* target, kite::SEL_CallFunc selector);
    // Removes the current highlight at once.
    void clearMaskRequest();

    // ---- Look ----
    // Balloon at y 320, 240 or 160 for 0, 1, 2; other values change nothing.
    void setWindowPos(int pos);
    // Dimming over the whole screen (0) or a 120-point band behind the
    // balloon (1); other values change nothing.
    void setBackground(int kind);

    // ---- Running ----
    // Starts the per-frame work on a created overlay and sets a running,
    // waiting or finished one to running; a released overlay stays released.
    void start();
    int checkEnd() const { return state_; }
    // Stops the work, removes every child and forgets queued requests; state 0.
    // This hides the reference count's release: drop a reference to the
    // overlay through kite::Ref::release or its parent.
    void release();
    int queuedCount() const { return count_; }

    void update(float dt) override;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

private:
    struct Request {
        int kind = TUTORIAL_REQUEST_MESSAGE;
        int group = 0;
        char text[kMessageBytes + 1] = {0};
        kite::Rect rect;
        kite::Ref* target = nullptr;
        kite::SEL_CallFunc selector = nullptr;
    };

    // The next free entry, or null (and one log line) when the ring is full.
    Request* pushRequest();
    // Executes the next request, or finishes when the queue is empty.
    void execRequest();
    void showMessage(const Request& r);
    void showHighlight(const kite::Rect& rect);
    kite::Sprite* balloon() const;

    int state_ = TUTORIAL_STATE_NONE;
    Request ring_[kRingSize];
    int write_ = 0;
    int read_ = 0;
    int count_ = 0;  // requests between read_ and write_ (0..20)
};
