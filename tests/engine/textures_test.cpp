// Pictures and what is drawn from them: decoding, the texture cache's
// look-up order, sprite rectangles at content scale 2, nine-slice sprites,
// batch nodes, render textures and shader programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "android/AssetManager.h"
#include "support/DrawListPrinter.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;
using testing_support::TempDir;

namespace {

// Takes pictures from the fixture folder through the whole drawing path and checks the outcome in
// numbers. Image decodes the bytes, TextureCache turns them into shared textures, sprites cut
// rectangles out of these, and a frame records draw commands that the tests read back through
// drawn(). Sizes of nodes are in points and sizes of textures in pixels, two pixels to a point. A
// scene must run and a frame must pass before drawn() shows a change. The cache, the file lookup
// and the shader cache are singletons, so tests compare their counters with an earlier reading.
class TexturesTest : public EngineTestBase {};

}  // namespace

TEST_F(TexturesTest, DecodesEveryKindOfPictureToItsRealSize) {
    // One row per picture. The pixel size, file format and alpha flag are written out by hand, so
    // the expected values don't come from the decoder under test.
    struct Case {
        const char* file;
        int w, h;
        Image::Format format;
        bool alpha;
    };
    const Case cases[] = {
        {"rgba_30x20.png", 30, 20, Image::kFmtPng, true},
        {"gray_17x9.png", 17, 9, Image::kFmtPng, false},
        {"palette_5x7.png", 5, 7, Image::kFmtPng, false},
        {"rgb16_12x6.png", 12, 6, Image::kFmtPng, false},
        {"interlaced_33x21.png", 33, 21, Image::kFmtPng, false},
        {"photo_40x24.jpg", 40, 24, Image::kFmtJpeg, false},
        {"gray_19x11.jpg", 19, 11, Image::kFmtJpeg, false},
        {"progressive_25x15.jpg", 25, 15, Image::kFmtJpeg, false},
    };
    for (const Case& c : cases) {
        Image img;
        // ASSERT, because the checks below would read an image that was never filled; the EXPECTs
        // after it let the remaining checks of a row run.
        ASSERT_TRUE(img.initWithImageFile(image(c.file))) << c.file;
        EXPECT_EQ(img.getWidth(), c.w) << c.file;
        EXPECT_EQ(img.getHeight(), c.h) << c.file;
        EXPECT_EQ(img.getFormat(), c.format) << c.file;
        EXPECT_EQ(img.hasAlpha(), c.alpha) << c.file;
        // Four bytes per pixel whatever the file holds: the gray 17 x 9 picture also gives 17 * 9
        // * 4 = 612 bytes.
        EXPECT_EQ(img.getData().size(), static_cast<size_t>(c.w * c.h * 4)) << c.file;
        Texture2D* t = TextureCache::getInstance()->addImage(image(c.file));
        ASSERT_NE(t, nullptr) << c.file;
        EXPECT_EQ(t->getPixelsWide(), c.w);
        // Dividing by 2.0f keeps the halves of odd sizes: 17 x 9 pixels are 8.5 x 4.5 points, not
        // 8 x 4.
        EXPECT_EQ(t->getContentSize(), Size(c.w / 2.0f, c.h / 2.0f));  // points at scale 2
    }
    // The 16-bit red picture comes out 8-bit red, opaque.
    Image red;
    ASSERT_TRUE(red.initWithImageFile(image("rgb16_12x6.png")));
    EXPECT_EQ(red.getData()[0], 255);
    EXPECT_EQ(red.getData()[1], 0);
    EXPECT_EQ(red.getData()[3], 255);
}

TEST_F(TexturesTest, BrokenOrMissingPicturesGiveNull) {
    // Must exist before the first load, since the warning checked after the loop is logged during
    // it.
    testing_support::LogCapture log;
    // Each file has to fail twice, in the cache and in Sprite::create, which gives null instead of
    // a sprite without a picture.
    for (const char* f : {"truncated.png", "not_an_image.png", "no_such_file.png", "too_wide_16385x1.png", "corrupt.jpg"}) {
        EXPECT_EQ(TextureCache::getInstance()->addImage(image(f)), nullptr) << f;
        EXPECT_EQ(Sprite::create(image(f)), nullptr) << f;
    }
    EXPECT_TRUE(log.contains("W/kite: texture"));
    Image none;
    // Begins like a PNG signature but stops after seven bytes, one short of the full eight, so
    // recognising the first letters is not enough to accept it.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(none.initWithImageData(junk, sizeof junk));
    EXPECT_FALSE(none.initWithImageData(nullptr, 0));
}

TEST_F(TexturesTest, NamesAreLookedUpAsGivenThenInTheCacheThenInTheAssets) {
    TempDir cache, assets;
    // The two pictures differ in width, so the width of a loaded texture tells which folder it
    // came from: 30 for the cache, 40 for the assets.
    const std::string png = testing_support::readFile(image("rgba_30x20.png"));
    const std::string jpg = testing_support::readFile(image("photo_40x24.jpg"));
    testing_support::writeFile(cache.file("both.png"), png);      // 30 x 20
    testing_support::writeFile(assets.file("both.png"), jpg);     // 40 x 24
    testing_support::writeFile(assets.file("packaged.png"), jpg);
    std::string cacheDir = cache.path();
    // The path is captured by value: FileUtils keeps the provider, and a reference to the local
    // string would dangle once the test returns.
    FileUtils::getInstance()->setCacheDirectoryProvider([cacheDir] { return cacheDir; });
    android_asset::Manager* m = android_asset::forFolder(assets.path());
    FileUtils::getInstance()->setAssetManagerProvider([m] { return m; });

    Texture2D* both = TextureCache::getInstance()->addImage("both.png");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->getPixelsWide(), 30);  // the downloaded copy wins
    Texture2D* packaged = TextureCache::getInstance()->addImage("packaged.png");
    ASSERT_NE(packaged, nullptr);
    EXPECT_EQ(packaged->getPixelsWide(), 40);
    EXPECT_EQ(FileUtils::getInstance()->locate("packaged.png").kind, FileUtils::Location::Asset);
    // A full path is taken as it is; the same file under two names is one texture.
    EXPECT_EQ(TextureCache::getInstance()->addImage(cache.file("both.png")), both);
    // A name climbing out of the folders is not looked for there.
    testing_support::writeFile(cache.file("../escaped.png"), png);
    // The file really exists one level above the cache folder, so null here means the name was
    // refused, not that nothing was there.
    EXPECT_EQ(TextureCache::getInstance()->addImage("../escaped.png"), nullptr);
    // Goes down one folder and up two, ending at the same place; looking only for a leading ".."
    // would miss it.
    EXPECT_FALSE(FileUtils::getInstance()->locate("sub/../../escaped.png").found());
    // Written outside the temporary folder, so it is removed by hand.
    unlink(cache.file("../escaped.png").c_str());
}

TEST_F(TexturesTest, CacheKeepsSharesRemovesAndReloads) {
    TempDir dir;
    // Works on a copy of the fixture, because the file is overwritten and deleted further down.
    testing_support::writeFile(dir.file("a.png"), testing_support::readFile(image("rgba_30x20.png")));
    TextureCache* tc = TextureCache::getInstance();
    Texture2D* a = tc->addImage(dir.file("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(tc->addImage(dir.file("a.png")), a);
    Sprite* user = Sprite::create(dir.file("a.png"));
    // A reference of the test's own beside the pool's. It keeps the sprite, and through it the
    // texture, alive until the release below.
    user->retain();
    tc->removeUnusedTextures();  // the sprite still uses it
    EXPECT_EQ(tc->textureForKey(dir.file("a.png")), a);

    // A lost GL context: the file changed meanwhile, the texture follows it.
    testing_support::writeFile(dir.file("a.png"), testing_support::readFile(image("photo_40x24.jpg")));
    unsigned before = tc->reloadCount();
    // Reloading fills the existing texture object again, so pointers held by sprites stay valid:
    // the width read through a goes from 30 to 40.
    tc->reloadAllTextures();
    EXPECT_EQ(tc->reloadCount(), before + 1);
    EXPECT_EQ(a->getPixelsWide(), 40);
    // A file gone at reload time keeps the texture as it was.
    unlink(dir.file("a.png").c_str());
    tc->reloadAllTextures();
    EXPECT_EQ(a->getPixelsWide(), 40);

    // The order matters: the test's reference goes first, then the pool's, which ends the sprite
    // and its hold on the texture. Only then does the cache count the texture as unused. From here
    // on a must not be read.
    user->release();
    AutoreleasePool::instance()->drain();
    tc->removeUnusedTextures();
    EXPECT_EQ(tc->textureForKey(dir.file("a.png")), nullptr);

    // Pictures made in memory are kept under the key given.
    Image* img = new Image();
    // Four bytes for each of the 3 x 2 pixels, 24 in all, as initWithRawData is given no other
    // format.
    const uint8_t px[4 * 6] = {};
    ASSERT_TRUE(img->initWithRawData(px, 3, 2));
    Texture2D* made = tc->addUIImage(img, "made#1");
    // Given back before the texture is checked: the texture has to stand without the caller's
    // image.
    img->release();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPixelsWide(), 3);
    EXPECT_EQ(tc->textureForKey("made#1"), made);
    tc->removeTextureForKey("made#1");
    EXPECT_EQ(tc->textureForKey("made#1"), nullptr);
}

TEST_F(TexturesTest, TextureRectanglesAreGivenInPointsAndDrawnInPixels) {
    Scene* s = runScene();
    const std::string atlas = image("atlas_64x32.png");  // 32 x 16 points
    struct Case {
        Rect points;
        Rect pixels;
    };
    // Pixels are points times two, for origin and size alike. The last row has half points that
    // still fall on whole pixels: 2.5 becomes 5 and 4.5 becomes 9.
    const Case cases[] = {
        {{0, 0, 32, 16}, {0, 0, 64, 32}},
        {{8, 0, 8, 8}, {16, 0, 16, 16}},
        {{2.5f, 4, 10, 4.5f}, {5, 8, 20, 9}},
    };
    for (const Case& c : cases) {
        // Takes away the sprite of the previous row, or drawn() would hold more than one command.
        s->removeAllChildren();
        Sprite* sp = Sprite::create(atlas, c.points);
        ASSERT_NE(sp, nullptr);
        EXPECT_EQ(sp->getContentSize(), c.points.size);
        EXPECT_EQ(sp->getTextureRectInPixels(), c.pixels);
        sp->setPosition({100, 100});
        s->addChild(sp);
        frames(1);
        ASSERT_EQ(drawn().size(), 1u);
        EXPECT_EQ(drawn()[0].textureRect, c.pixels);
        EXPECT_EQ(drawn()[0].texture, atlas);
        // The drawn size stays in points although the texture rectangle beside it is in pixels.
        EXPECT_EQ(drawn()[0].size, c.points.size);
    }
    // The whole picture by default; an empty rectangle draws nothing.
    Sprite* whole = Sprite::create(atlas);
    EXPECT_EQ(whole->getContentSize(), Size(32, 16));
    whole->setTextureRect(Rect());
    // Set while the rectangle is empty; the check after the next setTextureRect shows that a new
    // rectangle leaves the flip alone.
    whole->setFlipX(true);
    s->removeAllChildren();
    s->addChild(whole);
    frames(1);
    EXPECT_TRUE(drawn().empty());
    whole->setTextureRect({0, 0, 4, 4});
    frames(1);
    EXPECT_TRUE(drawn()[0].flipX);
    // Frames swap texture and rectangle together.
    SpriteFrame* f = SpriteFrame::createWithTexture(whole->getTexture(), {16, 8, 16, 8});
    whole->setDisplayFrame(f);
    EXPECT_TRUE(whole->isFrameDisplayed(f));
    EXPECT_EQ(whole->getTextureRectInPixels(), Rect(32, 16, 32, 16));
}

TEST_F(TexturesTest, NineSliceKeepsCornersAndStretchesTheRest) {
    Scene* s = runScene();
    // The common button: 96 x 27 points, stretchable 5..91 across, all of it down.
    Scale9Sprite* b = Scale9Sprite::create(image("button_192x54.png"), {0, 0, 96, 27}, {5, 0, 86, 27});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getContentSize(), Size(96, 27));
    // With the anchor in the bottom-left corner and no position set, bounds start at 0, 0 and can
    // be compared directly.
    b->setAnchorPoint({0, 0});
    b->setContentSize({140, 27});
    s->addChild(b);
    frames(1);
    // Three pieces, not nine: the stretchable part takes the full height, so the rows above and
    // below it have no height and are not drawn.
    ASSERT_EQ(drawn().size(), 3u) << testing_support::printDrawList(drawn());
    EXPECT_EQ(drawn()[0].bounds(), Rect(0, 0, 5, 27));
    EXPECT_EQ(drawn()[0].textureRect, Rect(0, 0, 10, 54));
    // The ends keep their 5 points, so the middle gets 140 - 5 - 5 = 130, drawn from its 86 points
    // or 172 pixels of picture.
    EXPECT_EQ(drawn()[1].bounds(), Rect(5, 0, 130, 27));
    EXPECT_EQ(drawn()[1].textureRect, Rect(10, 0, 172, 54));
    EXPECT_EQ(drawn()[2].bounds(), Rect(135, 0, 5, 27));

    // Nine pieces with all insets; the picture's top row lands at the top.
    b->setCapInsets({10, 5, 76, 17});
    b->setContentSize({100, 40});
    frames(1);
    ASSERT_EQ(drawn().size(), 9u);
    // Node coordinates grow upwards and picture rows downwards: the top piece stands at y = 40 - 5
    // = 35 but reads the picture from row 0.
    EXPECT_EQ(drawn()[0].bounds(), Rect(0, 35, 10, 5));       // top-left corner
    EXPECT_EQ(drawn()[0].textureRect, Rect(0, 0, 20, 10));
    // Pieces come row by row from the top, so the centre is index 4. It gets what the corners
    // leave: 100 - 20 by 40 - 10.
    EXPECT_EQ(drawn()[4].bounds(), Rect(10, 5, 80, 30));      // centre
    EXPECT_EQ(drawn()[8].bounds(), Rect(90, 0, 10, 5));       // bottom-right corner
    // Smaller than the corners: they shrink to fit, no centre.
    b->setContentSize({10, 40});
    frames(1);
    // Both corners want 10 points but only 10 are there for the two, so each is scaled to 10 * 10
    // / 20 = 5.
    EXPECT_EQ(drawn()[0].bounds().size.width, 5);
}

TEST_F(TexturesTest, BatchNodesHoldATextureForTheirSprites) {
    Scene* s = runScene();
    SpriteBatchNode* batch = SpriteBatchNode::create(image("spark.png"), 29);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 29u);
    s->addChild(batch);
    for (int i = 0; i < 3; ++i) {
        Sprite* tile = Sprite::createWithTexture(batch->getTexture());
        tile->setPosition({10.0f * i, 0});
        batch->addChild(tile);
    }
    frames(1);
    // One command per sprite: the batch shares the texture but does not merge the draws in the
    // record.
    ASSERT_EQ(drawn().size(), 3u);
    for (const DrawCommand& c : drawn().commands()) EXPECT_EQ(c.texture, image("spark.png"));
    EXPECT_EQ(SpriteBatchNode::create(image("no_such.png")), nullptr);
}

TEST_F(TexturesTest, RenderTextureCapturesWhatIsDrawnAndShowsItFlipped) {
    Scene* s = runScene();
    Sprite* picture = Sprite::create(image("rgba_30x20.png"));  // 15 x 10 points
    picture->setPosition({1, 2});
    s->addChild(picture);
    frames(1);

    RenderTexture* rt = RenderTexture::create(320, 480);
    ASSERT_NE(rt, nullptr);
    // Created in points, stored in pixels: 320 points make 640.
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 640);
    rt->setPosition({160, 240});
    // What is visited between here and end() is captured by the render texture instead of going to
    // the frame's list.
    rt->beginWithClear(0, 0, 0, 0);
    // Half of the sprite's 15 x 10 points, which puts its bottom-left corner at 0, 0 in the
    // captured command.
    picture->setPosition({7.5f, 5});   // the picture's own transform only
    picture->visit();
    rt->end();
    ASSERT_EQ(rt->getCapturedCommands().size(), 1u);
    EXPECT_EQ(rt->getCapturedCommands()[0].bounds(), Rect(0, 0, 15, 10));
    EXPECT_EQ(rt->getTexture()->content()->size(), 1u);

    // In the scene: its flipped picture centred on it, its children over it.
    LayerColor* dark = LayerColor::create(Color4B(0, 0, 0, 128));
    // Children are placed relative to the node's position, which is the middle of the screen, so
    // this moves the layer back to the bottom-left corner.
    dark->setPosition({-160, -240});
    rt->addChild(dark, 10000);
    s->removeAllChildren();
    s->addChild(rt, 10000);
    frames(1);
    ASSERT_EQ(drawn().size(), 2u) << testing_support::printDrawList(drawn());
    EXPECT_EQ(drawn()[0].texture, rt->getTexture()->getKey());
    // GL keeps the first row of a render target at the bottom, hence the flip that shows it
    // upright.
    EXPECT_TRUE(drawn()[0].flipY);
    EXPECT_EQ(drawn()[0].bounds(), Rect(0, 0, 320, 480));
    EXPECT_EQ(drawn()[1].kind, DrawCommand::Rect);
    EXPECT_EQ(drawn()[1].bounds(), Rect(0, 0, 320, 480));

    // Its picture, as a texture of its own, carries the content along.
    Image* img = rt->newImage(true);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), 640);
    EXPECT_EQ(img->content()->size(), 1u);
    Texture2D* copy = TextureCache::getInstance()->addUIImage(img, "snapshot");
    img->release();
    EXPECT_EQ(copy->content()->size(), 1u);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(TexturesTest, CustomProgramsRecordUniformsAndNameTheirDraws) {
    const char* vs =
        "attribute vec4 a_position; attribute vec2 a_texCoord; attribute vec4 a_color;\n"
        "uniform mat4 kite_MVPMatrix; varying vec4 v_color; varying vec2 v_texCoord;\n"
        "void main() { gl_Position = kite_MVPMatrix * a_position; v_color = a_color; v_texCoord = a_texCoord; }\n";
    // The blur uniforms are declared but not used in main. A real GL compiler may drop such
    // uniforms and answer -1; here they must still have a location.
    const char* fs =
        "uniform sampler2D kite_Texture0; uniform float blur_x; uniform float blur_y;\n"
        "uniform lowp float blur_a; varying vec4 v_color; varying vec2 v_texCoord;\n"
        "void main() { gl_FragColor = v_color * texture2D(kite_Texture0, v_texCoord); }\n";
    auto* blur = new GLProgram();
    ASSERT_TRUE(blur->initWithVertexShaderByteArray(vs, fs));
    // Attribute bindings take effect at link time in GL, so they have to come before link(), and
    // the uniform lookup after it.
    blur->addAttribute(kAttributeNamePosition, kVertexAttrib_Position);
    blur->addAttribute(kAttributeNameTexCoord, kVertexAttrib_TexCoords);
    ASSERT_TRUE(blur->link());
    blur->updateUniforms();
    blur->use();
    EXPECT_EQ(blur->attributeLocation("a_texCoord"), 2);
    int bx = blur->getUniformLocationForName("blur_x");
    // Stops the test here, because a location of -1 would make the write below vanish without an
    // error.
    ASSERT_GE(bx, 0);
    EXPECT_GE(blur->getUniformLocationForName("blur_a"), 0);
    EXPECT_EQ(blur->getUniformLocationForName("missing"), -1);
    blur->setUniformLocationWith1f(bx, 1.5f / 120);
    blur->setUniformLocationWith1f(-1, 3);  // ignored, as GL ignores location -1
    // Exact comparison of floats works because both sides compute the same expression.
    EXPECT_EQ(blur->uniformValue("blur_x"), std::vector<float>{1.5f / 120});

    Scene* s = runScene();
    Sprite* pic = Sprite::create(image("rgba_30x20.png"));
    pic->setShaderProgram(blur);
    blur->release();  // the sprite keeps it
    s->addChild(pic);
    // A second sprite left on the default program, to show that the custom one stays with its own
    // sprite.
    s->addChild(Sprite::create(image("rgba_30x20.png")));
    frames(1);
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_EQ(drawn()[0].program, blur->getName());
    EXPECT_EQ(drawn()[1].program, kShader_PositionTextureColor);

    auto* broken = new GLProgram();
    // Only the result of link() is checked, so it doesn't matter at which of the two steps the
    // empty fragment shader is noticed.
    broken->initWithVertexShaderByteArray("attribute vec4 a;", "");
    EXPECT_FALSE(broken->link());
    broken->release();
    ASSERT_NE(ShaderCache::getInstance()->programForKey(kShader_PositionColor), nullptr);
    unsigned reloads = ShaderCache::getInstance()->reloadCount();
    GLState::reloadDefaultShaders();
    EXPECT_EQ(ShaderCache::getInstance()->reloadCount(), reloads + 1);
    // Looked up again after the reload rather than through an older pointer; the program must be
    // linked and usable at once.
    EXPECT_TRUE(ShaderCache::getInstance()->programForKey(kShader_PositionTextureColor)->isLinked());
}
