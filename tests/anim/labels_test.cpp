// The label widgets with the fixed font metric (0.5 em a character, 1 em a
// line): colour tags, runs and line layout, card name layouts and the time
// label's groups.
#include <gtest/gtest.h>

#include <string>

#include "Common/FairyCardInfo.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/TimeLabel.h"
#include "Widgets/UserDataColor.h"
#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace {

class Labels : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        kite::FontMetrics::getInstance()->useFixedMetric();
        ZP_android_install_file_lookup();  // the pictures come from the cache, as in the game
    }
    void TearDown() override {
        kite::FontMetrics::getInstance()->useFreeType();
        testing_support::resetEngine();
    }
};

}  // namespace

TEST_F(Labels, ColourTagsColourTheFollowingRuns) {
    struct Case {
        const char* text;
        std::vector<std::string> runs;
        std::vector<kite::Color3B> colours;
    } cases[] = {
        {"x<col=2>y<col=99>z", {"x", "y", "z"}, {{255, 255, 255}, {255, 102, 153}, {255, 255, 255}}},
        {"<col=03>a", {"a"}, {{255, 228, 0}}},
        {"<junk col=12>b\nc", {"b", "c"}, {{255, 81, 167}, {255, 81, 167}}},
        {"<col=0>d", {"d"}, {{0, 0, 0}}},
    };
    // The cases cover an index outside the palette (99 falls back to white), a leading zero (03
    // reads as 3), a tag with other text before col, and a colour that carries on across a line
    // break. A tag at the very start leaves no empty run before it.
    for (const Case& c : cases) {
        ColorLabelTTF* l = ColorLabelTTF::create(c.text, "Arial", 12);
        ASSERT_NE(l, nullptr) << c.text;
        std::vector<std::string> runs;
        std::vector<kite::Color3B> colours;
        for (kite::LabelTTF* r : l->getRuns())
            if (r) {
                runs.push_back(r->getString());
                colours.push_back(r->getColor());
            }
        EXPECT_EQ(runs, c.runs) << c.text;
        EXPECT_EQ(colours, c.colours) << c.text;
    }
    // An opening bracket that is never closed makes the whole text invalid, so create returns null
    // instead of a label with part of the text.
    EXPECT_EQ(ColorLabelTTF::create("a<b", "Arial", 12), nullptr);
    EXPECT_EQ(ColorLabelTTF::create("a<col=3", "Arial", 12), nullptr);
    ColorLabelTTF* l = ColorLabelTTF::create("ok", "Arial", 12);
    // On an existing label the same error comes back as false.
    EXPECT_FALSE(l->setString("<"));
    EXPECT_EQ(UserDataColor::indexOf("technic"), 10);
    // Names are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(UserDataColor::indexOf("Technic"), -1);
}

TEST_F(Labels, LinesAreLaidOutByAlignment) {
    // Font 10: 5 points a character, 10 a line. Runs of 40 and 20 points.
    ColorLabelTTF* c = ColorLabelTTF::create("abcd<col=1>efgh\nijkl", "Arial", 10, 1, 0);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getLineCount(), 2);
    EXPECT_FLOAT_EQ(c->getLineHeight(), 10);
    // The first line adds up both of its runs, 8 x 5 = 40, since a colour change does not start a
    // line. The second is 4 x 5 = 20.
    EXPECT_EQ(c->getLineWidths(), (std::vector<float>{40, 20}));
    EXPECT_FLOAT_EQ(c->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(c->getContentSize().height, 20);
    const auto& runs = c->getRuns();
    // The entries are abcd, efgh, the null for the break, and ijkl.
    ASSERT_EQ(runs.size(), 4u);
    // A centred line starts at minus half its width: -40 / 2 = -20, then the second run follows 20
    // points on, at 0. The shorter line starts at -20 / 2 = -10.
    EXPECT_FLOAT_EQ(runs[0]->getPositionX(), -20);
    EXPECT_FLOAT_EQ(runs[1]->getPositionX(), 0);
    EXPECT_EQ(runs[2], nullptr);
    EXPECT_FLOAT_EQ(runs[3]->getPositionX(), -10);
    EXPECT_FLOAT_EQ(runs[3]->getPositionY(), runs[0]->getPositionY() - 10);
    EXPECT_FLOAT_EQ(runs[0]->getAnchorPoint().y, 0.5f);

    ColorLabelTTF* mid = ColorLabelTTF::create("ab\ncd\nef", "Arial", 10, 2, 1);
    ASSERT_NE(mid, nullptr);
    EXPECT_FLOAT_EQ(mid->getRuns()[0]->getPositionY(), 10);  // 10 x (3 - 1) x 0.5
    // Aligned right, a line starts at minus its full width, here 2 x 5 = 10.
    EXPECT_FLOAT_EQ(mid->getRuns()[0]->getPositionX(), -10);
    // Entries 1 and 3 are the breaks, so entry 4 is the third line, two line heights below the
    // first: 10 - 20 = -10.
    EXPECT_FLOAT_EQ(mid->getRuns()[4]->getPositionY(), -10);

    // Ending in a line break: no layout, every line at x 0 and, centred, y 0.
    ColorLabelTTF* open = ColorLabelTTF::create("abcd\nef\n", "Arial", 10, 1, 1);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->getLineWidths().empty());
    EXPECT_FLOAT_EQ(open->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(open->getRuns()[2]->getPositionX(), 0);
    EXPECT_FLOAT_EQ(open->getRuns()[2]->getPositionY(), 0);

    ColorLabelTTF* longRun = ColorLabelTTF::create(std::string(300, 'q').c_str(), "Arial", 10);
    ASSERT_NE(longRun, nullptr);
    // A single run is cut to 255 characters.
    EXPECT_EQ(longRun->getRuns()[0]->getString().size(), 255u);
}

TEST_F(Labels, FairyNameLayouts) {
    FairyNameLabel* n = FairyNameLabel::create();
    ASSERT_NE(n, nullptr);
    // Font 10: "abcd" 20 wide, a 48-character sub-name 240 wide.
    n->setCardInfo("abcd", std::string(48, 's').c_str(), 4, 10, 1, 1);
    // Tag 0 is the name and tag 1 the sub-name.
    kite::Node* sub = n->getChildByTag(1);
    kite::Node* name = n->getChildByTag(0);
    ASSERT_TRUE(sub && name);
    // The sub-name is squeezed from 240 to 80 points and the name starts right after it. The
    // content width still adds the unsqueezed widths, 240 + 20 = 260.
    EXPECT_NEAR(sub->boundingBox().size.width, 80, 0.01);
    EXPECT_NEAR(name->getPositionX(), 80, 0.01);
    EXPECT_FLOAT_EQ(name->getPositionY(), 2);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 260);

    n->setCardInfo("abcd", "ef", 1, 10, 1, 1);  // one line, centred: W = 30
    // Both children are looked up again, so the test does not depend on the old ones surviving a
    // second setCardInfo.
    sub = n->getChildByTag(1);
    name = n->getChildByTag(0);
    // The pair starts at -30 / 2 = -15, and the name follows the 10 point sub-name at -5.
    EXPECT_FLOAT_EQ(sub->getPositionX(), -15);
    EXPECT_FLOAT_EQ(name->getPositionX(), -5);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 30);
    EXPECT_FLOAT_EQ(n->getContentSize().height, 10);

    n->setCardInfo("abcd", nullptr, 0, 10, 0, 2);  // two lines, top, right
    // Minus half of the 20 point name. Counted down from the top, the two lines have their middles
    // at -5 and -15, and the null sub-name still gets its child.
    EXPECT_FLOAT_EQ(n->getChildByTag(0)->getPositionX(), -10);
    EXPECT_FLOAT_EQ(n->getChildByTag(0)->getPositionY(), -15);
    EXPECT_FLOAT_EQ(n->getChildByTag(1)->getPositionY(), -5);

    n->setCardInfo("abcd", "ef", 5, 10, 0, 1);
    EXPECT_FLOAT_EQ(n->getChildByTag(1)->getPositionY(), -5);
    EXPECT_FLOAT_EQ(n->getChildByTag(0)->getPositionY(), -15);
    // This layout places both lines like layout 0 but adds a third child, which exists and stays
    // hidden.
    ASSERT_NE(n->getChildByTag(2), nullptr);
    EXPECT_FALSE(n->getChildByTag(2)->isVisible());

    FairyCardInfo card;
    snprintf(card.name, sizeof card.name, "%s", "name");
    FairyNameLabel* fromCard = FairyNameLabel::create(card, 3, 12, 1, 1);
    ASSERT_NE(fromCard, nullptr);
    // Half of a 12 point line below zero.
    EXPECT_FLOAT_EQ(fromCard->getChildByTag(0)->getPositionY(), -6);
}

TEST_F(Labels, TimeLabelGroups) {
    testing_support::TempDir dir;
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
    std::string fixtures = std::string(MIVET_FIXTURES_DIR) + "/ssd/";
    // The digit picture has to be in the cache before the label is created, because the file
    // lookup installed in SetUp finds it there.
    testing_support::writeFile(zephraBase::IO::Directory::getCacheDirectory() + "/font22.png",
                               testing_support::readFile(fixtures + "font22.png"));
    TimeLabel* t = TimeLabel::create(3725, TimeLabel::kFont22);
    ASSERT_NE(t, nullptr);
    auto text = [t](int i) { return t->getGroup(i)->getString(); };
    // 3725 seconds are 3600 + 2 x 60 + 5. The even groups hold the hours, minutes and seconds.
    EXPECT_EQ(text(0), "01");
    EXPECT_EQ(text(1), ":");
    EXPECT_EQ(text(2), "02");
    EXPECT_EQ(text(4), "05");
    EXPECT_FLOAT_EQ(t->getGroup(2)->getPositionX(), 21);
    EXPECT_FLOAT_EQ(t->getGroup(4)->getPositionX(), 43.5f);
    // The seconds group has its text and position even while the display type hides it, so
    // switching the type only has to show it and widen the content.
    EXPECT_FALSE(t->getGroup(4)->isVisible());
    float hm = t->getContentSize().width;
    EXPECT_GT(hm, 0);
    t->setDispType(TimeLabel::kHourMinSec);
    EXPECT_TRUE(t->getGroup(4)->isVisible());
    EXPECT_GT(t->getContentSize().width, hm);
    for (int s : {0, -5}) {
        t->setTimeCount(s);
        // A negative time is shown as zero.
        EXPECT_EQ(text(0) + text(2) + text(4), "000000");
    }
    t->setTimeCount(360000);  // 100 hours
    // The hours keep two digits, so 100 wraps to 00.
    EXPECT_EQ(text(0), "00");
}
