// Labels: TrueType sizes and alignment under the fixed metric, FreeType
// metrics of the CJK font, bitmap-font and character-atlas labels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "support/DrawListPrinter.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;

namespace {

class LabelsTest : public EngineTestBase {
protected:
    // Label commands of the last frame: where each line starts, its text.
    struct Line {
        Vec2 origin;
        std::string text;
    };
    std::vector<Line> drawnLines() {
        std::vector<Line> out;
        for (const DrawCommand& c : drawn().commands())
            if (c.kind == DrawCommand::Label) out.push_back({c.corners[0], c.text});
        return out;
    }
};

}  // namespace

TEST_F(LabelsTest, FixedMetricSizesAreExact) {
    // Half an em a character, one em a line.
    struct Case {
        const char* text;
        float size;
        Size box;
        Size expect;
        size_t lines;
    };
    const Case cases[] = {
        {"abcd", 20, {}, {40, 20}, 1},
        {"ab\ncdef", 10, {}, {20, 20}, 2},
        {"", 12, {}, {0, 0}, 0},
        {"abc", 10.5f, {}, {15.75f, 10.5f}, 1},
        {"\xe5\x8d\xa1\xe7\x89\x87", 12, {}, {12, 12}, 1},  // two CJK characters
        {"abc", 12, {100, 40}, {100, 40}, 1},
        {"abc", 12, {100, 0}, {100, 12}, 1},  // a box height of 0 follows the text
        {"a\n\nb", 10, {}, {5, 30}, 3},
    };
    for (const Case& c : cases) {
        LabelTTF* l = LabelTTF::create(c.text, "Arial", c.size, c.box, kTextAlignmentLeft);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getContentSize(), c.expect) << c.text;
        EXPECT_EQ(l->getLines().size(), c.lines) << c.text;
    }
    // Every font name is the same font.
    EXPECT_EQ(LabelTTF::create("abc", "Marker Felt", 12)->getContentSize(),
              LabelTTF::create("abc", "Arial", 12)->getContentSize());
    LabelTTF* l = LabelTTF::create("ab", "Arial", 10);
    l->setString("abcdef");
    EXPECT_EQ(l->getContentSize(), Size(30, 10));
    l->setFontSize(20);
    EXPECT_EQ(l->getContentSize(), Size(60, 20));
}

TEST_F(LabelsTest, LinesTakeTheirPlaceInTheBox) {
    struct Case {
        TextAlignment h;
        VerticalTextAlignment v;
        Vec2 first, second;
    };
    // Box 100 x 60, size 10: lines "ab" (10 wide) and "abcd" (20 wide).
    const Case cases[] = {
        {kTextAlignmentLeft, kVerticalTextAlignmentTop, {0, 50}, {0, 40}},
        {kTextAlignmentCenter, kVerticalTextAlignmentCenter, {45, 30}, {40, 20}},
        {kTextAlignmentRight, kVerticalTextAlignmentBottom, {90, 10}, {80, 0}},
    };
    Scene* s = runScene();
    for (const Case& c : cases) {
        s->removeAllChildren();
        LabelTTF* l = LabelTTF::create("ab\nabcd", "Arial", 10, {100, 60}, c.h, c.v);
        l->setAnchorPoint({0, 0});
        s->addChild(l);
        frames(1);
        auto lines = drawnLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].origin, c.first) << c.h << "/" << c.v;
        EXPECT_EQ(lines[1].origin, c.second) << c.h << "/" << c.v;
        EXPECT_EQ(lines[1].text, "abcd");
    }
    // Without a box, lines centre on the widest one, and the label on its anchor.
    s->removeAllChildren();
    LabelTTF* free = LabelTTF::create("ab\nabcd", "Arial", 10);
    free->setPosition({160, 240});
    s->addChild(free);
    frames(1);
    auto lines = drawnLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].origin, Vec2(155, 240));
    EXPECT_EQ(lines[1].origin, Vec2(150, 230));
}

TEST_F(LabelsTest, TextWrapsInsideTheBoxWidth) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaaa bbbb cc", 45, {"aaaa bbbb", "cc"}},
        {"aaaa bbbb cc", 40, {"aaaa", "bbbb cc"}},
        {"abcdefghij", 20, {"abcd", "efgh", "ij"}},  // one long word breaks between letters
        {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b\xe4\xba\x94", 20,
         {"\xe4\xb8\x80\xe4\xba\x8c\xe4\xb8\x89\xe5\x9b\x9b", "\xe4\xba\x94"}},  // CJK breaks anywhere
        {"ab\ncd ef", 15, {"ab", "cd", "ef"}},
    };
    for (const Case& c : cases) {
        LabelTTF* l = LabelTTF::create(c.text, "Arial", 10, {c.width, 0}, kTextAlignmentLeft);
        std::vector<std::string> got;
        for (const auto& line : l->getLines()) got.push_back(line.text);
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(l->getContentSize().height, 10.0f * c.lines.size()) << c.text;
    }
}

TEST_F(LabelsTest, FreeTypeMeasuresTheCjkFont) {
    FontMetrics* m = FontMetrics::getInstance();
    m->useFreeType();
    ASSERT_FALSE(m->fontFile().empty());
    float a12 = LabelTTF::create("Lv 12", "Arial", 12)->getContentSize().width;
    float a125 = LabelTTF::create("Lv 12", "Arial", 12.5f)->getContentSize().width;
    float a24 = LabelTTF::create("Lv 12", "Arial", 24)->getContentSize().width;
    EXPECT_GT(a12, 0);
    EXPECT_LE(a12, a125);
    EXPECT_LT(a125, a24);
    EXPECT_NEAR(a24, 2 * a12, 2);
    // Widths are whole pixels at content scale 2.
    EXPECT_FLOAT_EQ(a125 * 2, std::round(a125 * 2));
    // A CJK character is about one em wide; a Latin letter narrower.
    float cjk = m->advance(0x5361, 20);
    EXPECT_NEAR(cjk, 20, 3);
    EXPECT_LT(m->advance('i', 20), cjk);
    EXPECT_GT(m->lineHeight(20), 20);
    // A font file that cannot be opened falls back to the fixed metric.
    testing_support::LogCapture log;
    std::string real = m->fontFile();
    m->setFontFile("/nonexistent/font.ttf");
    EXPECT_EQ(m->measure("abcd", 10), 20);
    EXPECT_TRUE(log.contains("could not be opened"));
    m->setFontFile(real);
    EXPECT_NEAR(m->advance(0x5361, 20), cjk, 1e-3);
}

TEST_F(LabelsTest, BitmapFontLabelsPlaceGlyphsWithKerning) {
    Scene* s = runScene();
    const std::string fnt = image("font.fnt");
    LabelBMFont* l = LabelBMFont::create("AB", fnt.c_str());
    ASSERT_NE(l, nullptr);  // its page was found beside it, not "../elsewhere"
    EXPECT_EQ(l->getTexture()->getKey(), image("font_page.png"));
    // Page pixels at scale 2: A advances 6, the A-B kerning -1, B is 4 wide.
    ASSERT_EQ(l->getQuads().size(), 2u);
    EXPECT_EQ(l->getQuads()[0].origin, Vec2(0.5f, 1));
    EXPECT_EQ(l->getQuads()[0].size, Size(5, 8));
    EXPECT_EQ(l->getQuads()[1].origin, Vec2(5, 1));
    EXPECT_EQ(l->getContentSize(), Size(10, 10));
    l->setAnchorPoint({0, 0});
    s->addChild(l);
    frames(1);
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_EQ(drawn()[1].textureRect, Rect(10, 0, 8, 16));

    // Characters the font lacks are skipped; lines stack down.
    l->setString("AZB\nC");
    EXPECT_EQ(l->getQuads().size(), 3u);
    EXPECT_EQ(l->getQuads()[1].origin, Vec2(5, 11));
    EXPECT_EQ(l->getContentSize().height, 20);
    // A width with centring: "A" is 6 wide in a 20 box.
    LabelBMFont* c = LabelBMFont::create("A", fnt.c_str(), 20, kTextAlignmentCenter);
    EXPECT_EQ(c->getQuads()[0].origin.x, 7.5f);
    EXPECT_EQ(c->getContentSize().width, 20);

    EXPECT_EQ(LabelBMFont::create("A", image("not_an_image.png").c_str()), nullptr);
    auto cfg = BMFontConfiguration::parse("common lineHeight=10\nchar id=65 x=0 y=0 width=1 height=1\n", "");
    EXPECT_EQ(cfg, nullptr);  // no page
}

TEST_F(LabelsTest, AtlasLabelsSkipCharactersOutsideTheAtlas) {
    Scene* s = runScene();
    // Ten 24 x 32 pixel cells, "0" to "9".
    LabelAtlas* n = LabelAtlas::create(",,12", image("digits_240x32.png").c_str(), 24, 32, '0');
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getContentSize(), Size(48, 16));
    s->addChild(n);
    frames(1);
    ASSERT_EQ(drawn().size(), 2u);  // the commas keep their cells, undrawn
    EXPECT_EQ(drawn()[0].bounds(), Rect(24, 0, 12, 16));
    EXPECT_EQ(drawn()[0].textureRect, Rect(24, 0, 24, 32));
    EXPECT_EQ(drawn()[1].textureRect, Rect(48, 0, 24, 32));
    n->setString("9:");  // ":" follows "9": past the last cell
    frames(1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].textureRect, Rect(216, 0, 24, 32));
    EXPECT_EQ(n->cellOf(':'), -1);

    // Cells run left to right, then down: "F" is cell 5 of a 4-wide grid.
    LabelAtlas* grid = LabelAtlas::create("F", image("atlas_64x32.png").c_str(), 16, 16, 'A');
    s->removeAllChildren();
    s->addChild(grid);
    frames(1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].textureRect, Rect(16, 16, 16, 16));
    EXPECT_EQ(LabelAtlas::create("1", image("digits_240x32.png").c_str(), 0, 32, '0'), nullptr);
}
