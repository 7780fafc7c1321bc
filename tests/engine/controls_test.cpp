// Controls and effects: the edit box, the slider, the progress timer, the
// particle system base and the frame-statistics display.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "support/DrawListPrinter.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;

namespace {

class ControlsTest : public EngineTestBase {};

// All four callbacks write to one log, so a test can check the order between different kinds of
// event and not just their number.
class BoxWatch : public EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { log.push_back("changed " + text); }
    // The text is read from the box at the moment of the call, so the entry shows what a delegate
    // would find there on return.
    void editBoxReturn(EditBox* b) override { log.push_back("return " + b->getText()); }
    std::vector<std::string> log;
};

class SliderWatch : public Ref {
public:
    // The sender must be a ControlSlider, as the cast is unchecked. The value is read back from
    // it, so the slider has to store the new value before it sends the event.
    void changed(Ref* sender, ControlEvent) { values.push_back(static_cast<ControlSlider*>(sender)->getValue()); }
    std::vector<float> values;
};

// Returns the first overlay label, or null if there is none. The pointer goes into the list
// itself, so it must not be kept once a new frame has been drawn.
const DrawCommand* overlayLabel(const DrawList& list) {
    for (const DrawCommand& c : list.commands())
        if (c.overlay && c.kind == DrawCommand::Label) return &c;
    return nullptr;
}

}  // namespace

TEST_F(ControlsTest, EditBoxTakesTypedTextUpToItsLimit) {
    Scene* s = runScene();
    EditBox* box = EditBox::create({200, 30}, Scale9Sprite::create(image("button_192x54.png")));
    ASSERT_NE(box, nullptr);
    BoxWatch watch;
    box->setDelegate(&watch);
    box->setPlaceHolder("name");
    // The limit counts characters, not bytes, which matters for the CJK input below.
    box->setMaxLength(5);
    box->setReturnType(kKeyboardReturnTypeDone);
    box->setFontColor({0, 0, 0});
    box->setPosition({160, 320});
    s->addChild(box);
    // A later sibling draws over the box, yet the field stays on top.
    Sprite* cover = Sprite::create();
    cover->setTextureRect({0, 0, 320, 480});
    cover->setPosition({160, 240});
    s->addChild(cover);
    frames(1);
    const DrawCommand* field = overlayLabel(drawn());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text, "name");
    // Compared by address: the field's command must be the very last one, after the full-window
    // cover that was added later.
    EXPECT_EQ(&drawn().commands().back(), field);
    EXPECT_EQ(field->color, Color3B(166, 166, 166));  // placeholder colour

    // A tap on the box opens it; the host types.
    touches()->touch(TouchDispatcher::Began, 1, {160, 320});
    touches()->touch(TouchDispatcher::Ended, 1, {160, 320});
    // An ASSERT, because the next lines call through focused(), which is null when no box is open.
    ASSERT_EQ(EditBox::focused(), box);
    EditBox::focused()->insertText("Mi\nvet");   // single line: the break goes
    // Five characters are already in, so nothing of this fits. The text does not change, and the
    // log below has no entry for it.
    EditBox::focused()->insertText("ABC");       // over the limit: cut at 5
    EditBox::focused()->deleteBackward();
    EditBox::focused()->insertText("\xe5\x8d\xa1");  // one CJK character counts one
    // Four letters and a three-byte character: 7 bytes but 5 characters, just at the limit.
    EXPECT_EQ(box->getText(), "Mive\xe5\x8d\xa1");
    frames(1);
    EXPECT_EQ(overlayLabel(drawn())->text, "Mive\xe5\x8d\xa1");
    EXPECT_EQ(overlayLabel(drawn())->color, Color3B(0, 0, 0));
    box->pressReturn();
    EXPECT_EQ(EditBox::focused(), nullptr);
    // Order matters here: editing ends before the return is reported, and changes are reported
    // once per insert or delete that altered the text.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"begin", "changed Mivet", "changed Mive", "changed Mive\xe5\x8d\xa1",
                                                   "end", "return Mive\xe5\x8d\xa1"}));

    // Passwords show a star a character; set text keeps the limit too.
    box->setInputFlag(kEditBoxInputFlagPassword);
    // 11 characters are cut to 5. The box keeps the real text, and only the drawn label turns into
    // stars.
    box->setText("secret-long");
    EXPECT_EQ(box->getText(), "secre");
    frames(1);
    EXPECT_EQ(overlayLabel(drawn())->text, "*****");
    box->setInputMode(kEditBoxInputModeEmailAddr);
    EXPECT_EQ(box->getInputMode(), kEditBoxInputModeEmailAddr);
    // Hidden, it draws nothing and takes no tap.
    box->setVisible(false);
    frames(1);
    EXPECT_EQ(overlayLabel(drawn()), nullptr);
    touches()->touch(TouchDispatcher::Began, 2, {160, 320});
    touches()->touch(TouchDispatcher::Ended, 2, {160, 320});
    EXPECT_EQ(EditBox::focused(), nullptr);
    // Hiding closes nothing for good: the box stays in the list of all boxes, so whoever walks
    // that list has to expect hidden ones.
    EXPECT_EQ(EditBox::all().back(), box);
}

TEST_F(ControlsTest, SliderFollowsTheFingerAndReportsChanges) {
    Scene* s = runScene();
    ControlSlider* slider =
        ControlSlider::create(image("button_192x54.png").c_str(), image("button_192x54.png").c_str(),
                              image("spark.png").c_str());
    ASSERT_NE(slider, nullptr);
    // The 192 x 54 pixel image measures half that in points.
    EXPECT_EQ(slider->getContentSize(), Size(96, 27));
    slider->setMinimumValue(0);
    slider->setMaximumValue(9);
    slider->setPosition({160, 242});  // spans x 112..208
    SliderWatch watch;
    // Registered after the range is set, so the log starts with the first setValue() call.
    slider->addTargetWithActionForControlEvents(&watch, control_selector(SliderWatch::changed),
                                                kControlEventValueChanged);
    s->addChild(slider);
    slider->setValue(6);
    slider->setValue(6);  // unchanged: no event
    slider->setValue(20);  // clamped to 9
    EXPECT_EQ(watch.values, (std::vector<float>{6, 9}));
    // At the maximum, the progress sprite covers the full width of the track.
    EXPECT_EQ(slider->getProgressSprite()->getContentSize().width, 96);

    // The x is 144, which is 32 of 96 points along the track: a third of the range 0..9, so 3.
    // Fill width and thumb position both follow as 32.
    touches()->touch(TouchDispatcher::Began, 1, {112 + 96.0f / 3, 242});
    EXPECT_NEAR(slider->getValue(), 3, 1e-4);
    EXPECT_NEAR(slider->getProgressSprite()->getContentSize().width, 32, 1e-3);
    EXPECT_NEAR(slider->getThumbSprite()->getPositionX(), 32, 1e-3);
    // The y is far outside the slider too. Once a touch has been taken, the slider follows it
    // anywhere and clamps the value to the range.
    touches()->touch(TouchDispatcher::Moved, 1, {100, 300});  // past the left end
    EXPECT_EQ(slider->getValue(), 0);
    touches()->touch(TouchDispatcher::Ended, 1, {100, 300});
    // Four events in all: 6 and 9 from the code, 3 and 0 from the finger. Lifting the finger adds
    // none.
    EXPECT_EQ(watch.values.size(), 4u);
    // Beside it: not taken.
    touches()->touch(TouchDispatcher::Began, 2, {20, 20});
    EXPECT_EQ(slider->getValue(), 0);
    touches()->touch(TouchDispatcher::Ended, 2, {20, 20});
}

TEST_F(ControlsTest, ProgressTimerShowsPartOfItsSprite) {
    Scene* s = runScene();
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(image("atlas_64x32.png")));  // 32 x 16 points
    ASSERT_NE(bar, nullptr);
    bar->setType(kProgressTimerTypeBar);
    // Midpoint x 0 with a change rate of 1 in x and 0 in y makes the bar grow from its left edge
    // at full height.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    s->addChild(bar);
    struct Case {
        // The value passed in, and the value read back after clamping to 0..100.
        float percent, stored;
        Rect shown;   // points
        Rect pixels;
    };
    // 40 percent of 32 points is 12.8, and the texture region is cut to match: 25.6 of 64 pixels.
    // If only one of them shrank, the picture would be squeezed.
    const Case cases[] = {
        {40, 40, {0, 0, 12.8f, 16}, {0, 0, 25.6f, 32}},
        {100, 100, {0, 0, 32, 16}, {0, 0, 64, 32}},
        {150, 100, {0, 0, 32, 16}, {0, 0, 64, 32}},
        {-5, 0, {}, {}},
    };
    for (const Case& c : cases) {
        bar->setPercentage(c.percent);
        EXPECT_EQ(bar->getPercentage(), c.stored);
        frames(1);
        // At zero percent no command is issued at all, so there is no first command to index.
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(drawn().empty());
            continue;
        }
        ASSERT_EQ(drawn().size(), 1u);
        Rect b = drawn()[0].bounds();
        EXPECT_NEAR(b.size.width, c.shown.size.width, 1e-3);
        EXPECT_NEAR(drawn()[0].textureRect.size.width, c.pixels.size.width, 1e-3);
        EXPECT_EQ(b.minX(), c.shown.minX());
    }
    // From the middle outwards, in y: the shown band stays centred.
    bar->setMidpoint({0.5f, 0.5f});
    bar->setBarChangeRate({0, 1});
    bar->setPercentage(50);
    // Half the height, spread evenly about the middle, runs from 0.25 to 0.75. The x axis has
    // change rate 0 and stays whole.
    EXPECT_EQ(bar->barVisibleFraction(), Rect(0, 0.25f, 1, 0.5f));
    // Radial: the draw command carries the sweep.
    bar->setType(kProgressTimerTypeRadial);
    bar->setPercentage(25);
    frames(1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].kind, DrawCommand::Radial);
    // 25 percent of 360 degrees. Reversing the progress only flips the sign.
    EXPECT_EQ(drawn()[0].sweep, 90);
    bar->setReverseProgress(true);
    frames(1);
    EXPECT_EQ(drawn()[0].sweep, -90);
}

TEST_F(ControlsTest, ParticlesLoadFromAPropertyListAndLive) {
    // A fixed seed makes the random spread of the particles the same on every run.
    ParticleSystem::setRandomSeed(7);
    Scene* s = runScene();
    ParticleSystemQuad* fx = ParticleSystemQuad::create(image("spark.plist"));
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->getTotalParticles(), 10u);
    EXPECT_EQ(fx->getEmissionRate(), 10);  // 10 particles living 1 s
    // Found beside the list by its bare name, not at the path it gave.
    ASSERT_NE(fx->getTexture(), nullptr);
    EXPECT_EQ(fx->getTexture()->getKey(), image("spark.png"));
    EXPECT_EQ(fx->getStartColor(), Color4F(1, 0, 0, 1));
    fx->setPosition({160, 240});
    s->addChild(fx);
    frames(30);  // half a second: about five emitted, none dead yet
    // 30 steps at 10 a second come to 5, but the fifth falls right on the last step, so rounding
    // may leave 4.
    EXPECT_GE(fx->getParticleCount(), 4u);
    EXPECT_LE(fx->getParticleCount(), 5u);
    // Each live particle is one draw command.
    ASSERT_EQ(drawn().size(), fx->getParticleCount());
    // The oldest has flown up at 60 points a second and turned toward blue.
    const DrawCommand& oldest = drawn()[0];
    // A particle about 0.4 s old has climbed 24 points, so a bound of 20 leaves some slack for the
    // time of the first emission.
    EXPECT_GT(oldest.bounds().midY(), 240 + 20);
    EXPECT_LT(oldest.color.r, 255);
    EXPECT_GT(oldest.color.b, 0);
    EXPECT_EQ(oldest.texture, image("spark.png"));
    frames(60);  // a full life: the count levels off at the total
    EXPECT_LE(fx->getParticleCount(), 10u);
    EXPECT_GE(fx->getParticleCount(), 9u);

    // Stopped and auto-removed, it leaves once the last particle dies.
    fx->setAutoRemoveOnFinish(true);
    fx->stopSystem();
    // The last particle may have been born just before the stop and lives 1 s, which is 60 steps;
    // 70 leave a margin. After this fx may be destroyed and is not read again.
    frames(70);
    EXPECT_EQ(s->getChildrenCount(), 0u);

    // The buffers are rebuilt when the app returns to the foreground.
    ParticleSystemQuad* other = ParticleSystemQuad::createWithTotalParticles(3);
    // Only the difference is checked, so it does not matter how many builds creation itself
    // needed.
    unsigned builds = other->vboBuilds();
    NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
    EXPECT_EQ(other->vboBuilds(), builds + 1);
    EXPECT_EQ(ParticleSystemQuad::create(image("not_an_image.png")), nullptr);
}

TEST_F(ControlsTest, ParticleFilesAskingForTooManyParticlesAreRefused) {
    // The count is passed as text, so the list can carry numbers that no int could hold.
    auto dict = [](const char* count) {
        return PropertyList::parse(std::string("<plist><dict><key>maxParticles</key><integer>") + count +
                                   "</integer><key>particleLifespan</key><real>1</real></dict></plist>");
    };
    ParticleSystemQuad* fx = ParticleSystemQuad::createWithTotalParticles(1);
    fx->retain();
    // 10000 is still accepted; the first refused value is 10001.
    EXPECT_TRUE(fx->initWithDictionary(dict("10000")));
    EXPECT_EQ(fx->getTotalParticles(), 10000u);
    // The last two are the largest 32-bit int and a number far beyond it: neither may wrap round
    // or be cut down to an acceptable count.
    for (const char* count : {"10001", "2147483647", "1e300"}) EXPECT_FALSE(fx->initWithDictionary(dict(count))) << count;
    fx->release();
}

TEST_F(ControlsTest, PropertyListsReadTheirTypesAndRefuseJunk) {
    PropertyList p = PropertyList::parse(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
        "<key>name</key><string>a &amp; b</string>"
        "<key>n</key><integer>42</integer><key>r</key><real>2.5</real>"
        "<key>yes</key><true/><key>empty</key><string/>"
        "<key>list</key><array><integer>1</integer><dict><key>k</key><false/></dict></array>"
        "</dict></plist>");
    ASSERT_TRUE(p.isDict());
    EXPECT_EQ(p["name"].asString(), "a & b");
    EXPECT_EQ(p["n"].asInt(), 42);
    EXPECT_EQ(p["r"].asFloat(), 2.5f);
    EXPECT_TRUE(p["yes"].asBool());
    EXPECT_EQ(p["empty"].asString(), "");
    EXPECT_EQ(p["list"].array().size(), 2u);
    EXPECT_FALSE(p["list"].array()[1]["k"].asBool());
    // A missing key yields a value that reads as zero, so callers can ask for optional keys
    // without testing first.
    EXPECT_EQ(p["missing"].asFloat(), 0);
    // Numbers out of reach of the asked type: nothing undefined, nothing infinite.
    PropertyList odd = PropertyList::parse(
        "<plist><dict><key>nan</key><real>nan</real><key>inf</key><real>-inf</real>"
        "<key>big</key><real>1e39</real><key>huge</key><real>-1e300</real></dict></plist>");
    // Not-a-number and infinity read as 0 for both types, whereas finite numbers that are too
    // large go to the nearest limit: 1e39 becomes FLT_MAX, and -1e300 becomes INT_MIN when read as
    // an int.
    EXPECT_EQ(odd["nan"].asInt(), 0);
    EXPECT_EQ(odd["inf"].asInt(), 0);
    EXPECT_EQ(odd["nan"].asFloat(), 0);
    EXPECT_EQ(odd["inf"].asFloat(), 0);
    EXPECT_EQ(odd["big"].asFloat(), FLT_MAX);
    EXPECT_EQ(odd["huge"].asFloat(), -FLT_MAX);
    EXPECT_EQ(odd["huge"].asInt(), INT_MIN);
    // Asking for the wrong type gives that type's empty value, not an error.
    EXPECT_EQ(p["list"].asString(), "");
    // In turn: no text, a key without a value, tags left open and plain words. Each must give a
    // null list, not a partly filled one.
    for (const char* junk : {"", "<plist><dict><key>a</key></dict></plist>", "<plist><dict>", "not xml"})
        EXPECT_TRUE(PropertyList::parse(junk).isNull()) << junk;
    std::string deep = "<plist>";
    for (int i = 0; i < 100; ++i) deep += "<array>";
    EXPECT_TRUE(PropertyList::parse(deep).isNull());
}

TEST_F(ControlsTest, FrameStatisticsSwitchOnAndOff) {
    Scene* s = runScene();
    Sprite* one = Sprite::create();
    one->setTextureRect({0, 0, 10, 10});
    s->addChild(one);
    Director* d = Director::getInstance();
    frames(1);
    EXPECT_EQ(drawn().size(), 1u);
    d->setDisplayStats(true);
    frames(2);
    // The sprite plus three commands for the statistics, which come after the scene's own.
    ASSERT_EQ(drawn().size(), 4u);
    EXPECT_EQ(drawn()[1].text, "60.0 fps");
    // The sprite alone is counted; the display leaves its own three commands out of the number.
    EXPECT_EQ(drawn()[2].text, "1 draws");
    EXPECT_TRUE(drawn()[3].overlay);
    EXPECT_NEAR(d->getFrameStats().framesPerSecond(), 60, 0.01);
    d->setDisplayStats(false);
    frames(1);
    EXPECT_EQ(drawn().size(), 1u);
}
