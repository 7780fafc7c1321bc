// The rasteriser: what a frame's draw list looks like as pixels. Exact
// checks of blending, clipping, the missing-texture checker, render
// textures and projected quads; golden pictures of the common screen
// pieces; the screenshot entries the host calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "support/GoldenImage.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;
using testing_support::matchesGolden;

namespace {

class RasterTest : public EngineTestBase {
protected:
    // The last frame at 640 x 960 (the design frame at content scale 2).
    Surface shot(const Rasterizer::View& view = Rasterizer::View()) {
        Surface s;
        Rasterizer().render(drawn(), view, &s);
        return s;
    }
    // A picture of one colour, w x h pixels, under `key`.
    static Texture2D* flat(const std::string& key, int w, int h, Color4B c) {
        Image* img = new Image();
        img->initWithColor(w, h, c.r, c.g, c.b, c.a);
        Texture2D* t = TextureCache::getInstance()->addUIImage(img, key);
        img->release();
        return t;
    }
    static std::string widget(const char* name) { return std::string(MIVET_FIXTURES_DIR) + "/widgets/" + name; }
    // A crop of the design frame at content scale 2: x, y, w, h in points.
    static Rasterizer::View crop(float x, float y, float w, float h) {
        Rasterizer::View v;
        v.width = static_cast<int>(w * 2);
        v.height = static_cast<int>(h * 2);
        v.region = Rect(x, y, w, h);
        return v;
    }
    static LayerColor* layer(Scene* s, Color4B c) {
        LayerColor* l = LayerColor::create(c);
        s->addChild(l, -10);
        return l;
    }
};

// Pixels of the surface at 640 x 960: design point (x, y) is pixel (2x, 959 - 2y).
Color4B atPoint(const Surface& s, float x, float y) {
    return s.at(static_cast<int>(x * 2), static_cast<int>(s.height - 1 - y * 2));
}

std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace

namespace shots {

// A layer whose class names its screen, as a scene holder's layer does.
class ShotLayer : public LayerColor {
public:
    static ShotLayer* create() { return createNode<ShotLayer>(); }
    bool init() override { return LayerColor::initWithColor(Color4B(30, 60, 90, 255)); }
};

}  // namespace shots

// ---------------------------------------------------------------- exact pixels

TEST_F(RasterTest, SourceOverWithPremultipliedAlphaGivesTheExactPixel) {
    Scene* scene = runScene();
    layer(scene, Color4B(255, 0, 0, 255));
    // Half-transparent white two ways: by opacity, and by the texels' alpha.
    Sprite* byOpacity = Sprite::createWithTexture(flat("white", 20, 20, Color4B(255, 255, 255, 255)));
    byOpacity->setPosition({20, 20});
    byOpacity->setOpacity(128);
    scene->addChild(byOpacity);
    Sprite* byAlpha = Sprite::createWithTexture(flat("half_white", 20, 20, Color4B(255, 255, 255, 128)));
    byAlpha->setPosition({60, 20});
    scene->addChild(byAlpha);
    // A tinted opaque one: the tint multiplies the texels.
    Sprite* tinted = Sprite::createWithTexture(flat("grey", 20, 20, Color4B(200, 200, 200, 255)));
    tinted->setPosition({100, 20});
    tinted->setColor(Color3B(255, 128, 0));
    scene->addChild(tinted);
    frames(1);
    Surface s = shot();
    EXPECT_EQ(str(atPoint(s, 20, 20)), str(Color4B(255, 128, 128, 255)));
    EXPECT_EQ(str(atPoint(s, 60, 20)), str(Color4B(255, 128, 128, 255)));
    EXPECT_EQ(str(atPoint(s, 100, 20)), str(Color4B(200, 100, 0, 255)));
    EXPECT_EQ(str(atPoint(s, 150, 20)), str(Color4B(255, 0, 0, 255)));
}

TEST_F(RasterTest, TransparentTexelsBlendIntoTheirNeighboursWithoutADarkFringe) {
    // Opaque white beside transparent black, stretched 40 times over green:
    // filtered premultiplied, every step between is white over green, never
    // darker (straight-alpha filtering would pull the green towards black).
    Scene* scene = runScene();
    layer(scene, Color4B(0, 255, 0, 255));
    Image* img = new Image();
    const uint8_t px[8] = {255, 255, 255, 255, 0, 0, 0, 0};
    img->initWithRawData(px, 2, 1);
    Texture2D* t = TextureCache::getInstance()->addUIImage(img, "edge");
    img->release();
    Sprite* s = Sprite::createWithTexture(t);
    s->setScale(40);
    s->setPosition({160, 240});
    scene->addChild(s);
    frames(1);
    Surface out = shot();
    int blended = 0;
    for (int x = 120 * 2; x < 200 * 2; ++x) {
        Color4B c = out.at(x, 480);
        ASSERT_GE(c.g, 254) << x << " " << str(c);
        ASSERT_NEAR(c.r, c.b, 1) << x;
        if (c.r > 5 && c.r < 250) ++blended;
    }
    EXPECT_GT(blended, 20);  // the edge really is filtered
}

TEST_F(RasterTest, ClipRectanglesKeepPixelsWhoseCentreLiesInside) {
    Scene* scene = runScene();
    ClippingRectNode* clip = ClippingRectNode::create(Rect(10, 10, 20, 20));
    scene->addChild(clip);
    clip->addChild(LayerColor::create(Color4B(255, 255, 255, 255), 100, 100));
    frames(1);
    Surface s = shot();
    // Design 10..30 is pixels 20..59 across, rows 900..939 down.
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{20, 920, true}, {19, 920, false}, {59, 920, true}, {60, 920, false},
                 {40, 900, true}, {40, 899, false}, {40, 939, true}, {40, 940, false}};
    for (const auto& c : cases) EXPECT_EQ(s.at(c.x, c.y).r, c.inside ? 255 : 0) << c.x << "," << c.y;
}

TEST_F(RasterTest, AMissingTextureDrawsAMagentaAndBlackChecker) {
    Scene* scene = runScene();
    // A texture with neither pixels nor content, and a name no texture has.
    auto* blank = new Texture2D();
    blank->initWithSize(16, 16);
    blank->setKey("never_decoded.png");
    Sprite* s = Sprite::createWithTexture(blank);  // 8 x 8 points
    blank->release();
    s->setAnchorPoint({0, 0});
    scene->addChild(s);
    frames(1);
    DrawList list = drawn();
    DrawCommand gone = list[0];
    gone.texture = internName("no_such_picture.png");
    gone.world = AffineTransform::translation(20, 0);
    for (Vec2& p : gone.corners) p.x += 20;
    list.add(gone);
    Surface out;
    Rasterizer().render(list, Rasterizer::View(), &out);
    // Two cells a side: magenta at the bottom left, black beside and above it.
    for (float x0 : {0.0f, 20.0f}) {
        EXPECT_EQ(str(atPoint(out, x0 + 1, 1)), str(Color4B(255, 0, 255, 255))) << x0;
        EXPECT_EQ(str(atPoint(out, x0 + 5, 1)), str(Color4B(0, 0, 0, 255))) << x0;
        EXPECT_EQ(str(atPoint(out, x0 + 1, 5)), str(Color4B(0, 0, 0, 255))) << x0;
        EXPECT_EQ(str(atPoint(out, x0 + 5, 5)), str(Color4B(255, 0, 255, 255))) << x0;
    }
}

TEST_F(RasterTest, OverlayCommandsAreDrawnAboveEverythingElse) {
    runScene();
    DrawCommand over;
    over.kind = DrawCommand::Rect;
    over.size = Size(10, 10);
    over.color = Color3B(0, 0, 255);
    over.overlay = true;
    DrawCommand under = over;
    under.overlay = false;
    under.color = Color3B(255, 0, 0);
    const Vec2 quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) over.corners[i] = under.corners[i] = quad[i];
    DrawList list;
    list.add(over);
    list.add(under);  // later in the list, still below
    Surface out;
    Rasterizer().render(list, Rasterizer::View(), &out);
    EXPECT_EQ(str(atPoint(out, 5, 5)), str(Color4B(0, 0, 255, 255)));
}

TEST_F(RasterTest, FixedMetricLabelsDrawABoxPerCharacter) {
    Scene* scene = runScene();
    // 0.5 em a character: at 20 points each character owns 10 points.
    LabelTTF* l = LabelTTF::create("a b", "Arial", 20);
    l->setAnchorPoint({0, 0});
    l->setPosition({0, 0});
    scene->addChild(l);
    frames(1);
    Surface s = shot();
    EXPECT_EQ(atPoint(s, 5, 10).r, 255);   // inside the "a" box
    EXPECT_EQ(atPoint(s, 0.2f, 10).r, 0);  // the gap before it
    EXPECT_EQ(atPoint(s, 15, 10).r, 0);    // the space draws nothing
    EXPECT_EQ(atPoint(s, 25, 10).r, 255);  // "b"
}

TEST_F(RasterTest, RenderTexturesShowWhatWasDrawnIntoThemUpright) {
    Scene* scene = runScene();
    RenderTexture* rt = RenderTexture::create(40, 40);
    rt->beginWithClear(0, 0, 1, 1);  // blue
    LayerColor* top = LayerColor::create(Color4B(255, 255, 0, 255), 40, 20);
    top->setPosition({0, 20});  // the upper half, in the texture's own points
    top->visit();
    rt->end();
    rt->setPosition({100, 100});  // centred there: 80..120
    scene->addChild(rt);
    frames(1);
    Surface s = shot();
    EXPECT_EQ(str(atPoint(s, 100, 115)), str(Color4B(255, 255, 0, 255)));
    EXPECT_EQ(str(atPoint(s, 100, 85)), str(Color4B(0, 0, 255, 255)));
    EXPECT_EQ(str(atPoint(s, 100, 125)), str(Color4B(0, 0, 0, 255)));
}

TEST_F(RasterTest, ProjectedQuadsFillTheirCornersInPerspective) {
    Scene* scene = runScene();
    // 100 x 100 points about (160, 240); depth is not scaled, so the size
    // comes from the picture.
    Sprite* s = Sprite::createWithTexture(flat("white", 200, 200, Color4B(255, 255, 255, 255)));
    s->setPosition({160, 240});
    s->getCamera()->setEye(0, -0.77f, 0.64f);  // tilted back: the top recedes
    scene->addChild(s);
    frames(1);
    const DrawCommand& c = drawn()[0];
    ASSERT_TRUE(c.projected);
    Surface out = shot();
    // Each row's white run; the top edge narrower than the bottom.
    auto run = [&](int y) {
        int n = 0;
        for (int x = 0; x < out.width; ++x) n += out.at(x, y).r > 128;
        return n;
    };
    const Rect b = c.bounds();
    const int top = static_cast<int>(out.height - b.maxY() * 2) + 2,
              bottom = static_cast<int>(out.height - b.minY() * 2) - 3;
    EXPECT_GT(run(bottom), run(top) + 30);
    EXPECT_NEAR(run(bottom), (c.corners[1].x - c.corners[0].x) * 2, 3);
    EXPECT_NEAR(run(top), (c.corners[2].x - c.corners[3].x) * 2, 3);
    EXPECT_EQ(run(top - 4), 0);
    EXPECT_EQ(run(bottom + 4), 0);
}

TEST_F(RasterTest, TheSameFrameGivesTheSameBytesEveryTime) {
    FontMetrics::getInstance()->useFreeType();
    Scene* scene = runScene();
    layer(scene, Color4B(20, 40, 60, 255));
    Sprite* s = Sprite::create(image("button_192x54.png"));
    s->setPosition({160, 300});
    s->setRotation(17);
    s->setScale(1.3f);
    s->setOpacity(200);
    scene->addChild(s);
    LabelTTF* l = LabelTTF::create("\xe5\x8d\xa1\xe7\x89\x87 Lv 12", "Arial", 13.5f);
    l->setPosition({160, 200});
    l->setRotation(-8);
    scene->addChild(l);
    frames(1);
    std::vector<uint8_t> first, again, warm;
    Rasterizer kept;
    Surface a, b, c;
    kept.render(drawn(), Rasterizer::View(), &a);
    Rasterizer().render(drawn(), Rasterizer::View(), &b);
    kept.render(drawn(), Rasterizer::View(), &c);  // label lines from its cache
    ASSERT_TRUE(encodePng(a, &first));
    ASSERT_TRUE(encodePng(b, &again));
    ASSERT_TRUE(encodePng(c, &warm));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first, warm);
    EXPECT_GT(kept.cacheBytes(), 0u);
}

// ---------------------------------------------------------------- goldens

TEST_F(RasterTest, GoldenRotatedScaledTintedHalfOpaqueSpriteOverAColourLayer) {
    Scene* scene = runScene();
    layer(scene, Color4B(40, 90, 160, 255));
    Sprite* s = Sprite::create(image("button_192x54.png"));  // 96 x 27 points
    s->setPosition({60, 60});
    s->setRotation(30);
    s->setScaleX(-1.1f);  // mirrored
    s->setScaleY(1.6f);
    s->setColor(Color3B(255, 220, 120));
    s->setOpacity(128);
    scene->addChild(s);
    frames(1);
    EXPECT_TRUE(matchesGolden("sprite_rotated_tinted", crop(0, 0, 120, 120)));
}

TEST_F(RasterTest, GoldenScrollViewContentIsClippedToTheView) {
    Scene* scene = runScene();
    layer(scene, Color4B(60, 60, 60, 255));
    ScrollView* view = ScrollView::create(Size(100, 70));
    view->setPosition({10, 20});
    view->setDirection(kScrollViewDirectionVertical);
    view->setContentSize(Size(100, 200));
    // The container's own backdrop shows where the view cuts.
    view->getContainer()->addChild(LayerColor::create(Color4B(110, 100, 140, 255), 100, 200), -1);
    for (int i = 0; i < 5; ++i) {
        Sprite* row = Sprite::create(widget(i % 2 ? "tab.png" : "card.png"));
        row->setAnchorPoint({0, 0});
        row->setPosition({static_cast<float>(i * 12), static_cast<float>(i * 40)});
        view->getContainer()->addChild(row);
    }
    view->setContentOffset(Vec2(-20, -45));  // two rows in view, cut by the bottom, top and left edges
    scene->addChild(view);
    frames(1);
    EXPECT_TRUE(matchesGolden("scroll_view_clipped", crop(0, 0, 120, 110)));
}

TEST_F(RasterTest, GoldenLabelsWrapAndAlignWithTheirFont) {
    FontMetrics::getInstance()->useFreeType();
    Scene* scene = runScene();
    layer(scene, Color4B(250, 245, 230, 255));
    LabelTTF* centred =
        LabelTTF::create("\xe9\x81\x93\xe5\x85\xb7\xe3\x82\x92\xe4\xbd\xbf\xe3\x81\x86 Use the item now", "Arial", 12,
                         Size(110, 0), kTextAlignmentCenter);
    centred->setColor(Color3B(20, 20, 120));
    centred->setAnchorPoint({0, 1});
    centred->setPosition({5, 115});
    scene->addChild(centred);
    LabelTTF* right = LabelTTF::create("Lv 12\n\xe5\x8d\xa1\xe7\x89\x87 x3", "Arial", 10.5f, Size(110, 40),
                                       kTextAlignmentRight, kVerticalTextAlignmentBottom);
    right->setColor(Color3B(160, 30, 30));
    right->setAnchorPoint({0, 0});
    right->setPosition({5, 5});
    scene->addChild(right);
    frames(1);
    // Glyph edges may round a step apart on another FreeType build.
    EXPECT_TRUE(matchesGolden("labels_wrapped", crop(0, 0, 120, 120), {4, 40}));
}

TEST_F(RasterTest, GoldenNineSliceKeepsItsCornersAndStretchesItsMiddle) {
    Scene* scene = runScene();
    layer(scene, Color4B(30, 30, 30, 255));
    // 96 x 27 points, centre 5..91 across and all of it down; then the
    // default centre third, stretched both ways.
    Scale9Sprite* wide = Scale9Sprite::create(widget("cmm_bacebtn1.png"), Rect(0, 0, 96, 27), Rect(5, 0, 86, 27));
    wide->setContentSize(Size(112, 27));
    wide->setPosition({60, 95});
    scene->addChild(wide);
    Scale9Sprite* box = Scale9Sprite::create(widget("card.png"));
    box->setContentSize(Size(100, 60));
    box->setPosition({60, 40});
    scene->addChild(box);
    frames(1);
    EXPECT_TRUE(matchesGolden("nine_slice", crop(0, 0, 120, 120)));
}

TEST_F(RasterTest, GoldenRadialAndBarProgressTimers) {
    Scene* scene = runScene();
    layer(scene, Color4B(20, 20, 20, 255));
    auto timer = [&](ProgressTimerType type, float percent, Vec2 at) {
        ProgressTimer* p = ProgressTimer::create(Sprite::create(widget("card.png")));  // 40 x 40 points
        p->setType(type);
        p->setPercentage(percent);
        p->setPosition(at);
        scene->addChild(p);
        return p;
    };
    timer(kProgressTimerTypeRadial, 30, {30, 90});
    timer(kProgressTimerTypeRadial, 75, {90, 90})->setReverseProgress(true);
    ProgressTimer* across = timer(kProgressTimerTypeBar, 40, {30, 30});
    across->setMidpoint({0, 0});
    across->setBarChangeRate({1, 0});
    ProgressTimer* up = timer(kProgressTimerTypeBar, 60, {90, 30});
    up->setMidpoint({0, 0});
    up->setBarChangeRate({0, 1});
    frames(1);
    EXPECT_TRUE(matchesGolden("progress_timers", crop(0, 0, 120, 120)));
}

TEST_F(RasterTest, GoldenMissingTextureChecker) {
    Scene* scene = runScene();
    layer(scene, Color4B(90, 90, 90, 255));
    auto* blank = new Texture2D();
    blank->initWithSize(120, 80);
    blank->setKey("lost_picture.png");
    Sprite* s = Sprite::createWithTexture(blank);  // 60 x 40 points
    blank->release();
    s->setPosition({60, 60});
    s->setRotation(-15);
    s->setOpacity(220);
    scene->addChild(s);
    frames(1);
    EXPECT_TRUE(matchesGolden("missing_texture", crop(0, 0, 120, 120)));
}

// ---------------------------------------------------------------- screenshots

TEST_F(RasterTest, ScreenshotsAreNamedAfterTheScreensLayerAndWrittenAtTheSurfaceSize) {
    EXPECT_EQ(kite_running_scene(nullptr, 0), 0u);
    Scene* holder = Scene::create();
    holder->addChild(shots::ShotLayer::create());
    Director::getInstance()->runWithScene(holder);
    frames(1);
    char name[64];
    const unsigned long long id = kite_running_scene(name, sizeof name);
    EXPECT_NE(id, 0u);
    EXPECT_STREQ(name, "shots::ShotLayer");
    char cut[4];
    kite_running_scene(cut, sizeof cut);
    EXPECT_STREQ(cut, "sho");

    testing_support::TempDir dir;
    const std::string path = dir.file("shot.png");
    ASSERT_EQ(kite_write_screenshot(path.c_str(), 320, 480), 0);
    Image img;
    ASSERT_TRUE(img.initWithImageFile(path));
    EXPECT_EQ(img.getWidth(), 320);
    EXPECT_EQ(img.getHeight(), 480);
    EXPECT_EQ(img.getData()[0], 30);  // the layer's colour, scaled down to fit
    EXPECT_EQ(img.getData()[2], 90);
    // A wider surface shows the frame centred between black borders.
    ASSERT_EQ(kite_write_screenshot(path.c_str(), 400, 480), 0);
    ASSERT_TRUE(img.initWithImageFile(path));
    EXPECT_EQ(img.getData()[0], 0);
    EXPECT_EQ(img.getData()[(240 * 400 + 200) * 4], 30);
    EXPECT_NE(kite_write_screenshot(dir.file("no/such/folder.png").c_str(), 320, 480), 0);
    EXPECT_NE(kite_write_screenshot(path.c_str(), 0, 480), 0);

    Scene* next = Scene::create();
    Director::getInstance()->replaceScene(next);
    frames(1);
    EXPECT_NE(kite_running_scene(name, sizeof name), id);
    EXPECT_STREQ(name, "kite::Scene");  // no layer: the scene's own class
}
