// A number drawn with a character-atlas picture that rolls toward a target
// value, one step every 0.03 s (battle HP and gauges, room counts).
//
//   r4Counter* c = r4Counter::create();
//   const int white[3] = {255, 255, 255};
//   c->Initial(0, 6, 1.0f, white);            // "number.png", 12 x 16 glyphs from '0'
//   parent->addChild(c);
//   c->targetValue = 1000;                    // climbs 100, 90, 81 ... and stops on 1000
//   c->Animation();                           // a small hop in place
//
// The text is the digit-count field filled with "," (a character before '0',
// drawn as nothing) and the number at its right end, or the bare digits with
// left alignment. A number longer than the field shows its first digit-count
// characters. Child tag 1 is the atlas label. Game thread only.
#pragma once
#include <string>

#include "engine/Layer.h"

namespace kite {
class LabelAtlas;
}

class r4Counter : public kite::Layer {
public:
    static constexpr int kMaxDigits = 30;

    static r4Counter* create();
    r4Counter() = default;
    ~r4Counter() override;

    // Sets the atlas (picture, glyph size in pixels, first character), then
    // does the short form.
    void Initial(int value, int digits, float scale, const int rgb[3], const char* image, int glyphWidth,
                 int glyphHeight, int firstChar);
    // target = current = value; digit count min(digits, 30) (0 or less: empty);
    // builds the label and starts the 0.03 s steps.
    void Initial(int value, int digits, float scale, const int rgb[3]);
    // One rolling step toward the target; redraws only after a change.
    void update();
    void update(float dt) override { (void)dt; update(); }
    // A hop 6 points high over 0.2 s after 0.01 s; ignored while one runs.
    void Animation();

    void setLeftAlign(bool on) { leftAlign_ = on; }
    bool isLeftAlign() const { return leftAlign_; }
    int getDigits() const { return digits_; }
    float getScaleValue() const { return scaleValue_; }
    // The text the label shows (or would show) for the value in force.
    const char* getNumberText() const { return text_; }
    bool isHopRunning() const { return hopRunning_; }

    // Scenes set these directly.
    int targetValue = 0;
    int currentValue = 0;
    // Shown instead of the current value when not 0.
    int fixedValue = 0;

protected:
    // Writes the text of the value in force into text_.
    void _Create_Number();
    // The atlas label of text_ as child tag 1.
    void _Create_TextImage();
    void stepTick(float dt);
    void hopEnded();

    int glyphWidth_ = 12;
    int glyphHeight_ = 16;
    std::string image_ = "number.png";
    int firstChar_ = '0';
    int digits_ = 1;
    int rgb_[3] = {255, 255, 255};
    float scaleValue_ = 1.0f;  // kept for callers; the label's own scale is fixed
    bool leftAlign_ = false;
    char text_[32] = {0};
    bool hopRunning_ = false;
    // Set once the one-label form is built; subclasses with their own
    // labels leave it clear so a step never writes into their children.
    bool textLabel_ = false;
};
