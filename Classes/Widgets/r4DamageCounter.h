// The battle's six-digit damage number: each digit drops in on its own,
// the number centred on x 160, and the counter hides itself 0.5 s later.
//
//   r4DamageCounter* d = r4DamageCounter::create();
//   d->Initial(0, "damage_number.png");   // 51 x 62 glyphs from '0'
//   layer->addChild(d);
//   d->currentValue = 123;
//   d->Animation();                       // x = 211, digits drop from the left
//
// Child tag i (0..5) is the atlas label of the i-th digit from the right.
// Game thread only.
#pragma once
#include "Widgets/r4Counter.h"

class r4DamageCounter : public r4Counter {
public:
    static constexpr int kDigitCount = 6;
    static constexpr int kGlyphWidth = 51;
    static constexpr int kGlyphHeight = 62;

    static r4DamageCounter* create();
    r4DamageCounter() = default;
    ~r4DamageCounter() override;

    // Six digits, white, target = current = value; six "0" labels of the
    // picture at (-51 x i, 0); starts the 0.03 s steps.
    void Initial(int value, const char* image);
    // Shows the current value: sets the digits, centres the number and runs
    // the drop of each digit.
    void Animation();

private:
    void hideCounter();
};
