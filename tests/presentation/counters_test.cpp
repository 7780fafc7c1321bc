// The rolling counter's steps and text, the damage number's centring and
// digit drop, and the experience bar's placement and skill-gauge log.
#include <gtest/gtest.h>

#include <vector>

#include "Graphic/r4SkeExpBar.h"
#include "PresentationTestBase.h"
#include "Widgets/r4Counter.h"
#include "Widgets/r4DamageCounter.h"

using namespace kite;
using testing_support::frames;

namespace {

// Checks how a rolling counter picks its steps and text, how a damage number is laid out and
// dropped in, and how the gauge bars attach to their base sprites. SetUp registers two digit
// strips in the texture cache after the base set-up, since the widgets ask for their atlas by
// name. Some tests call update() directly, so a step is a plain function call without any clock;
// others put the widget in a running scene and let frames() advance time. The gauge log is checked
// through the base class's log file.
class CountersTest : public presentation_test::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        picture("number.png", 120, 16);      // ten 12 x 16 glyphs
        picture("damage_num.png", 510, 62);  // ten 51 x 62 glyphs
    }
    // Alignment goes in before Initial, because the tests read the text straight after it with no
    // further call. Tests that care about scale or colour call Initial themselves instead of using
    // this helper.
    r4Counter* counter(int value, int digits, bool leftAlign = false) {
        r4Counter* c = r4Counter::create();
        c->setLeftAlign(leftAlign);
        const int rgb[3] = {10, 20, 30};
        c->Initial(value, digits, 1.5f, rgb);
        return c;
    }
    // The cast is unchecked and relies on Initial having put a LabelAtlas under tag 1.
    static LabelAtlas* label(r4Counter* c) { return static_cast<LabelAtlas*>(c->getChildByTag(1)); }
};

// The values a counter passes through on its way to the target.
std::vector<int> walk(r4Counter* c, int target) {
    std::vector<int> seen;
    c->targetValue = target;
    // The guard ends the loop for a counter that never arrives, so a broken step shows up as a
    // failed expectation and not as a hang. Even the full int range needs only a few hundred
    // steps, well below 1000. A counter already on its target gives an empty list.
    for (int guard = 0; guard < 1000 && c->currentValue != target; ++guard) {
        c->update();
        seen.push_back(c->currentValue);
    }
    return seen;
}

}  // namespace

TEST_F(CountersTest, RollsTowardTheTargetByATenthAndAtLeastOne) {
    r4Counter* up = counter(0, 6);
    std::vector<int> seen = walk(up, 1000);
    ASSERT_GE(seen.size(), 4u);
    // Each step is a tenth of what is left, cut to a whole number: 1000 gives 100, 900 gives 90,
    // 810 gives 81, and 729 gives 72, hence 343.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 4), (std::vector<int>{100, 190, 271, 343}));
    int previous = 0;
    for (int v : seen) {
        EXPECT_GE(v - previous, 1);
        EXPECT_LE(v, 1000);
        previous = v;
    }
    EXPECT_EQ(seen.back() - seen[seen.size() - 2], 1);  // the last steps are single units
    EXPECT_EQ(std::string(label(up)->getString()), ",,1000");

    // A tenth of 5 is 0 in whole numbers, so the minimum step of one takes over. The walk from 3
    // to -2 shows the same going down and across zero.
    EXPECT_EQ(walk(counter(0, 3), 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(walk(counter(1000, 6), 0).front(), 900);
    EXPECT_EQ(walk(counter(3, 3), -2), (std::vector<int>{2, 1, 0, -1, -2}));

    // A counter on its target stays put.
    r4Counter* still = counter(7, 3);
    still->update();
    EXPECT_EQ(still->currentValue, 7);

    // The whole int range in one jump neither overflows nor overshoots.
    std::vector<int> far = walk(counter(-2147483647 - 1, 10), 2147483647);
    EXPECT_EQ(far.back(), 2147483647);
    // The distance is 4294967295, more than an int can hold; its tenth, cut to 429496729, is the
    // first step. The lowest int is written as a subtraction because 2147483648 does not fit an
    // int literal.
    EXPECT_EQ(far.front(), -2147483647 - 1 + 429496729);
}

TEST_F(CountersTest, StepsEveryThirtyMillisecondsOnceShown) {
    Scene* s = runScene();
    r4Counter* c = counter(0, 3);
    s->addChild(c);
    c->targetValue = 5;
    frames(1);  // 1/60 s: not yet due
    EXPECT_EQ(c->currentValue, 0);
    frames(1);  // 2/60 s >= 0.03 s
    EXPECT_EQ(c->currentValue, 1);
    // Eight more frames are four more steps at two frames each, taking 1 to 5.
    frames(8);
    EXPECT_EQ(c->currentValue, 5);
    EXPECT_EQ(std::string(label(c)->getString()), ",,5");
}

TEST_F(CountersTest, TextFillsTheFieldOrCutsTheNumber) {
    struct Case {
        int value, digits;
        bool left;
        int fixed;
        const char* text;
    } cases[] = {
        {12345, 3, false, 0, "123"},  // longer than the field: its first characters
        {42, 5, false, 0, ",,,42"},
        {42, 5, true, 0, "42"},
        {-7, 3, false, 0, ",-7"},     // the sign takes a place
        {-1234, 3, false, 0, "-12"},
        {5, 4, false, 88, ",,88"},    // the fixed value wins
        {0, 2, false, 0, ",0"},
    };
    for (const Case& k : cases) {
        r4Counter* c = r4Counter::create();
        c->setLeftAlign(k.left);
        // Both settings must be in place before Initial builds the text. A fixed value of 0 means
        // none is set, so the number itself is shown; 88 replaces the 5.
        c->fixedValue = k.fixed;
        const int white[3] = {255, 255, 255};
        c->Initial(k.value, k.digits, 1, white);
        EXPECT_EQ(std::string(c->getNumberText()), k.text) << k.value << " on " << k.digits;
        ASSERT_NE(label(c), nullptr);
        EXPECT_EQ(label(c)->getString(), k.text);
    }
    // The field width is capped at 30 places, so 40 digits become 29 fillers and the "1". A width
    // of zero or less leaves an empty text.
    EXPECT_EQ(counter(1, 40)->getDigits(), 30);
    EXPECT_EQ(std::string(counter(12, 0)->getNumberText()), "");
    EXPECT_EQ(std::string(counter(12, -3)->getNumberText()), "");
    EXPECT_EQ(std::string(counter(1, 40)->getNumberText()), std::string(29, ',') + "1");
}

TEST_F(CountersTest, LabelUsesTheAtlasAndColour) {
    r4Counter* c = r4Counter::create();
    const int rgb[3] = {255, 0, 300};
    c->Initial(9, 2, 2.0f, rgb, "damage_num.png", 51, 62, '0');
    LabelAtlas* l = label(c);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getZOrder(), 2);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The 2.0 handed to Initial comes back from getScaleValue, while the label itself stands at
    // 0.8.
    EXPECT_FLOAT_EQ(l->getScale(), 0.8f);
    EXPECT_EQ(l->getColor(), Color3B(255, 0, 255));  // channels clamped
    EXPECT_EQ(l->getTexture(), TextureCache::getInstance()->textureForKey("damage_num.png"));
    EXPECT_EQ(l->getContentSize(), Size(2 * 51 / 2.0f, 62 / 2.0f));  // pixels at content scale 2
    EXPECT_FLOAT_EQ(c->getScaleValue(), 2.0f);
}

TEST_F(CountersTest, HopRunsOnceAtATime) {
    Scene* s = runScene();
    r4Counter* c = counter(1, 2);
    c->setPosition(50, 50);
    s->addChild(c);
    c->Animation();
    c->Animation();  // ignored: a hop runs
    EXPECT_EQ(c->numberOfRunningActions(), 1u);
    float highest = 50;
    // The peak is sampled once a frame and can fall between two samples, hence the tolerance of
    // half a point around 56. The limit of 20 frames keeps a hop that never ends from hanging the
    // test.
    for (int i = 0; i < 20 && c->isHopRunning(); ++i) {
        frames(1);
        highest = std::max(highest, c->getPositionY());
    }
    EXPECT_FALSE(c->isHopRunning());
    EXPECT_NEAR(highest, 56, 0.5f);
    EXPECT_EQ(c->getPosition(), Vec2(50, 50));
    c->Animation();
    EXPECT_TRUE(c->isHopRunning());
}

TEST_F(CountersTest, DamageNumberIsCentredAndDropsDigitByDigit) {
    Scene* s = runScene();
    r4DamageCounter* d = r4DamageCounter::create();
    d->Initial(0, "damage_num.png");
    s->addChild(d);
    for (int i = 0; i < 6; ++i) {
        auto* digit = static_cast<LabelAtlas*>(d->getChildByTag(i));
        ASSERT_NE(digit, nullptr) << i;
        EXPECT_EQ(digit->getString(), "0");
        // Tag 0 is the units digit at the right; each higher tag sits one glyph, 51 wide, further
        // left.
        EXPECT_EQ(digit->getPosition(), Vec2(-51.0f * i, 0));
        EXPECT_EQ(digit->getZOrder(), 2);
    }
    // A rolling step changes the value but never writes the whole text into a digit.
    d->targetValue = 40;
    d->update();
    EXPECT_EQ(d->currentValue, 4);
    EXPECT_EQ(static_cast<LabelAtlas*>(d->getChildByTag(1))->getString(), "0");

    struct Case {
        int value;
        float x;
    } centres[] = {{123, 211}, {7, 160}, {999999, 287}, {45, 185}};
    for (const Case& k : centres) {
        // The node sits on the units digit, so it moves right of 160 by half the width of the
        // other digits, cut to a whole number. For 123 that is 2 * 51 / 2 = 51, giving 211; for 45
        // it is 51 / 2 = 25, giving 185.
        d->currentValue = d->targetValue = k.value;
        d->Animation();
        EXPECT_FLOAT_EQ(d->getPositionX(), k.x) << k.value;
    }
    // No frame has run since the earlier Animation calls, so the times below count from this one.
    // Places without a digit hold the filler.
    d->currentValue = d->targetValue = 123;
    d->Animation();
    const char* expected[6] = {"3", "2", "1", ",", ",", ","};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<LabelAtlas*>(d->getChildByTag(i))->getString(), expected[i]);
    EXPECT_TRUE(d->isVisible());

    // Label 5 drops first, label 0 last (0.25 s later).
    frames(3);  // 0.05 s
    EXPECT_EQ(d->getChildByTag(5)->getOpacity(), 255);
    EXPECT_FLOAT_EQ(d->getChildByTag(5)->getPositionY(), -10);
    EXPECT_EQ(d->getChildByTag(0)->getOpacity(), 0);
    frames(15);  // 0.3 s
    EXPECT_EQ(d->getChildByTag(0)->getOpacity(), 255);
    EXPECT_TRUE(d->isVisible());
    frames(11);  // 0.483 s
    EXPECT_TRUE(d->isVisible());
    frames(2);  // past 0.5 s: the first sequence has ended
    EXPECT_FALSE(d->isVisible());
}

TEST_F(CountersTest, ExperienceBarsSitOnTheirBases) {
    picture("bar_base.png", 80, 12);
    Node* header = Node::create();
    r4SkeExpBar* bars = r4SkeExpBar::create();
    EXPECT_EQ(bars->getPosition(), Vec2(0, 0));

    struct Case {
        void (r4SkeExpBar::*add)(Sprite*);
        bool exp;
        Vec2 at;
    } cases[] = {
        {&r4SkeExpBar::addExpBarReqularBase, true, {96.5f, 461}},
        {&r4SkeExpBar::addExpBarMenuBase, true, {96.5f, 459.5f}},
        {&r4SkeExpBar::addSkbBarReqularBase, false, {169.5f, 461}},
        {&r4SkeExpBar::addSkbBarMenuBase, false, {169.5f, 459.5f}},
    };
    for (const Case& k : cases) {
        Sprite* base = Sprite::create("bar_base.png");
        // The base gets another parent first, to show that adding it to the bars moves it over;
        // header must end up empty.
        header->addChild(base);
        (bars->*k.add)(base);
        EXPECT_EQ(base->getParent(), bars);
        EXPECT_EQ(base->getPosition(), k.at);
        EXPECT_EQ(base->getColor(), Color3B(100, 100, 100));
        // Each kind is added twice, and the getter must return the bar on the latest base.
        ProgressTimer* bar = k.exp ? bars->getExpBar() : bars->getSkbBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getParent(), base);
        EXPECT_EQ(bar->getZOrder(), 300);
        EXPECT_EQ(bar->getPosition(), Vec2(20, 3));  // 40 x 6 points
        EXPECT_EQ(bar->getType(), kProgressTimerTypeBar);
        EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0));
        // The bar changes in x only, from a midpoint at the left edge, so it fills from left to
        // right.
        EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));
        EXPECT_FLOAT_EQ(bar->getPercentage(), 100);
        EXPECT_EQ(bar->getSprite()->getTexture(), base->getTexture());
    }
    EXPECT_EQ(header->getChildrenCount(), 0u);
    bars->addExpBarReqularBase(nullptr);  // ignored
    // The update still reaches the menu bar added last, so the null base did not displace it.
    bars->updateExpBar(40);
    EXPECT_FLOAT_EQ(bars->getExpBar()->getPercentage(), 40);
}

TEST_F(CountersTest, SkillGaugeLogsOncePerChange) {
    r4SkeExpBar* bars = r4SkeExpBar::create();
    bars->Update_SkbBar(75);  // no bar yet: logged, nothing else
    picture("bar_base.png", 80, 12);
    bars->addSkbBarReqularBase(Sprite::create("bar_base.png"));
    // The value was already logged without a bar, so no second line is written, yet the new bar,
    // which starts at 100, must still be set to 75. Skipping the whole update for an equal value
    // would break this.
    bars->Update_SkbBar(75);
    EXPECT_FLOAT_EQ(bars->getSkbBar()->getPercentage(), 75);
    bars->Update_SkbBar(30);
    EXPECT_FLOAT_EQ(bars->getSkbBar()->getPercentage(), 30);
    // log() closes the file before reading it, so it is called once all updates are done.
    std::string text = log();
    EXPECT_EQ(occurrences(text, "Update skb = 75.000000"), 1) << text;
    EXPECT_EQ(occurrences(text, "Update skb = 30.000000"), 1) << text;
    EXPECT_EQ(occurrences(text, "[LOG] Update skb"), 2) << text;
}
