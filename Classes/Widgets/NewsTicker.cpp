/*
 * Scrolls one label leftwards through a clipped strip by moving the node that holds it, never the
 * label itself. Creation builds the nested tree, and the other methods find the label again by its
 * tags and reach the moving line as the label's parent, so no child pointer is stored. The strip
 * size kept at creation gives the start position for new text and for each new round.
 */
#include "Widgets/NewsTicker.h"

#include "engine/ClippingRectNode.h"
#include "engine/LabelTTF.h"

NewsTicker* NewsTicker::create(const kite::Size& strip) {
    auto* ticker = new NewsTicker();
    if (ticker->initWithStrip(strip)) return static_cast<NewsTicker*>(ticker->autorelease());
    delete ticker;
    return nullptr;
}

bool NewsTicker::initWithStrip(const kite::Size& strip) {
    if (!init()) return false;
    strip_ = strip;
    setContentSize(strip);
    kite::ClippingRectNode* clip = kite::ClippingRectNode::create(kite::Rect(0, 0, strip.width, strip.height));
    kite::Node* line = kite::Node::create();
    kite::LabelTTF* label = kite::LabelTTF::create("", "Arial", 9);
    if (!clip || !line || !label) return false;
    // The left-middle anchor makes the line's x the left edge of the text, which the wrap test in
    // step relies on.
    label->setAnchorPoint(kite::Vec2(0, 0.5f));
    label->setPosition(kite::Vec2(0, strip.height / 2));
    line->addChild(label, 0, kTagLabel);
    line->setPosition(kite::Vec2(strip.width, 0));
    clip->addChild(line, 0, kTagLine);
    addChild(clip, 0, kTagClip);
    return true;
}

kite::LabelTTF* NewsTicker::getLabel() const {
    kite::Node* clip = getChildByTag(kTagClip);
    kite::Node* line = clip ? clip->getChildByTag(kTagLine) : nullptr;
    return line ? dynamic_cast<kite::LabelTTF*>(line->getChildByTag(kTagLabel)) : nullptr;
}

void NewsTicker::setText(const char* text) {
    kite::LabelTTF* label = getLabel();
    if (!label) return;
    label->setString(text ? text : "");
    label->getParent()->setPosition(kite::Vec2(strip_.width, 0));
}

std::string NewsTicker::getText() const {
    kite::LabelTTF* label = getLabel();
    return label ? label->getString() : std::string();
}

float NewsTicker::getLineX() const {
    kite::LabelTTF* label = getLabel();
    return label ? label->getParent()->getPosition().x : 0.0f;
}

void NewsTicker::setRunning(bool running) {
    // A repeated value returns here, so step is not scheduled or unscheduled twice in a row.
    if (running == running_) return;
    running_ = running;
    if (running)
        schedule(schedule_selector(NewsTicker::step));
    else
        unschedule(schedule_selector(NewsTicker::step));
}

void NewsTicker::step(float dt) {
    kite::LabelTTF* label = getLabel();
    if (!label || label->getString().empty()) return;
    kite::Node* line = label->getParent();
    // On a 248 point strip, a dt of 0.5 takes x from 248 to 228.
    float x = line->getPosition().x - kSpeed * dt;
    // Round again once the whole text has left the strip on the left.
    if (x + label->getContentSize().width < 0) x = strip_.width;
    line->setPosition(kite::Vec2(x, 0));
}
