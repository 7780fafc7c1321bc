// The bath room's stage: the characters' pictures baked once through the
// blur program into plain sprites and placed by their count, a missing
// picture left out, the portrait a line of character 0 keeps, the water
// drop's places and the rebuild after the app comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Animation/SSPlayer.h"
#include "BathKit.h"
#include "devserver/routes/CardBox.h"
#include "engine/DrawList.h"
#include "engine/GLProgram.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using bath_test::BathTest;
using mivet::SceneBathRoom;

namespace {

class BathStage : public BathTest {
protected:
    // The main deck keeps only the first n cards of the world's.
    void keepCards(size_t n) {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::CardBox& box = *world->cardBox;
        auto& deck = box.decks[static_cast<size_t>(box.mainDeck)];
        if (original.empty()) original.assign(deck.begin(), deck.end());
        size_t kept = 0;
        for (size_t i = 0; i < deck.size(); ++i) deck[i] = original[i] > 0 && ++kept > n ? 0 : original[i];
        world->bathState->running = false;
    }
    std::vector<int64_t> original;
    kite::Sprite* picture(int i) const {
        kite::Node* layer = bath->getCharacterLayer();
        return layer ? dynamic_cast<kite::Sprite*>(layer->getChildByTag(SceneBathRoom::kTagPicture + i)) : nullptr;
    }
    std::string portraitTexture() const {
        auto* p = dynamic_cast<kite::Sprite*>(bath->getMessageLayer()->getChildByTag(SceneBathRoom::kTagPortrait));
        if (!p || !p->getTexture()) return "";
        const std::string key(p->getTexture()->getKey());
        return key.substr(key.rfind('/') + 1);  // the file name of the cached picture
    }
};

TEST_F(BathStage, ThePicturesStandByTheirCountAsPlainSpritesBakedOnceThroughTheBlur) {
    struct Case {
        size_t count;
        std::vector<float> xs;
    } cases[] = {{1, {160}}, {2, {100, 220}}, {3, {160, 70, 250}}};
    for (const Case& c : cases) {
        keepCards(c.count);
        ASSERT_NE(enterStage(), nullptr);
        ASSERT_EQ(bath->getInfo().characterCount, static_cast<int>(c.count));
        for (size_t i = 0; i < c.count; ++i) {
            kite::Sprite* p = picture(static_cast<int>(i));
            ASSERT_NE(p, nullptr) << c.count << " " << i;
            EXPECT_FLOAT_EQ(p->getPositionX(), c.xs[i]) << c.count << " " << i;
            EXPECT_FLOAT_EQ(p->getPositionY(), 280);
            EXPECT_FLOAT_EQ(p->getScale(), 0.8f);
            EXPECT_EQ(p->getZOrder(), 3 - static_cast<int>(i));
            // A texture of its own holding what the blur drew, not the card picture.
            ASSERT_NE(p->getTexture(), nullptr);
            ASSERT_NE(p->getTexture()->content(), nullptr);
            EXPECT_FALSE(p->getTexture()->content()->empty());
            EXPECT_EQ(p->getShaderProgram(), nullptr);
            EXPECT_EQ(bath->getCharacterLayer()->getChildByTag(SceneBathRoom::kTagTarget + static_cast<int>(i)), nullptr);
        }
        EXPECT_EQ(picture(static_cast<int>(c.count)), nullptr);
    }
    // The program: its two attributes bound, the last picture's uniforms set.
    const kite::GLProgram* blur = bath->getBlurProgram();
    ASSERT_NE(blur, nullptr);
    EXPECT_TRUE(blur->isLinked());
    EXPECT_EQ(blur->attributeLocation("a_position"), 0);
    EXPECT_EQ(blur->attributeLocation("a_texCoord"), 2);
    ASSERT_EQ(blur->uniformValue("blur_a").size(), 1u);
    EXPECT_FLOAT_EQ(blur->uniformValue("blur_a")[0], 0.1f);
    ASSERT_EQ(blur->uniformValue("blur_x").size(), 1u);
    const float width = picture(2)->getContentSize().width;
    EXPECT_NEAR(blur->uniformValue("blur_x")[0], 1.5f / width, 1e-6);
    // The blur ran inside the bake: what the pictures hold was drawn by it.
    bool blurredInside = false;
    for (const kite::DrawCommand& cmd : picture(0)->getTexture()->content()->commands())
        blurredInside |= cmd.program == blur->getName();
    EXPECT_TRUE(blurredInside);
    // On screen the frame draws no shader work of its own for them.
    for (int i = 0; i < 3; ++i) frame();
    for (const kite::DrawCommand& cmd : drawn().commands())
        EXPECT_NE(cmd.program, blur->getName()) << cmd.texture;
}

TEST_F(BathStage, APictureThatCannotBeHadIsLeftOutAndTheOthersStay) {
    ASSERT_NE(enter(), nullptr);
    // The script names a picture the server does not have for the second character.
    ASSERT_TRUE(stepUntil([&] { return bath->getMode() == SceneBathRoom::kModeLoading; }));
    const_cast<bath::BathInfo&>(bath->getInfo()).characters[1].image = "fairy_missing_l1.jpg";
    ASSERT_TRUE(stepUntil([&] { return bath->getMode() == SceneBathRoom::kModeMain; }));
    EXPECT_NE(picture(0), nullptr);
    EXPECT_EQ(picture(1), nullptr);
    EXPECT_NE(picture(2), nullptr);
}

TEST_F(BathStage, ALineOfCharacterZeroKeepsThePortraitAndAnotherSpeakerChangesIt) {
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(touchThrough(3));
    ASSERT_TRUE(untilBoxOpened());
    EXPECT_EQ(portraitTexture(), "mivet_00001_b1.jpg");
    const std::vector<std::string> expected{"mivet_00001_b1.jpg", "mivet_00002_b1.jpg"};  // line 2 keeps, line 3 changes
    for (const std::string& e : expected) {
        touchAnywhere();
        ASSERT_TRUE(framesUntil([&] { return bath->isBoxClosed() || bath->isBoxOpened(); }, 60));
        ASSERT_TRUE(untilBoxOpened());
        EXPECT_EQ(portraitTexture(), e);
    }
}

TEST_F(BathStage, TheWaterDropComesBackAtANewPlaceInsideItsBand) {
    ASSERT_NE(enterStage(), nullptr);
    std::vector<kite::Vec2> places;
    ASSERT_TRUE(framesUntil([&] {
        kite::Node* drop = bath->getBackdrop()->getChildByTag(SceneBathRoom::kTagWaterDrop);
        if (drop && (places.empty() || places.back().x != drop->getPositionX() || places.back().y != drop->getPositionY()))
            places.push_back(drop->getPosition());
        return places.size() >= 4;
    }, 600));
    for (const kite::Vec2& p : places) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 319);
        EXPECT_GE(p.y, 140);
        EXPECT_LE(p.y, 439);
    }
}

TEST_F(BathStage, BackFromTheBackgroundThePicturesAreRebuiltOnceAfterAShortWhile) {
    ASSERT_NE(enterStage(), nullptr);
    ASSERT_TRUE(untilPhase(2));
    const kite::Sprite* before = picture(0);
    ASSERT_NE(before, nullptr);
    bath->callBackForApplicationWillEnterForeground();
    frame();
    EXPECT_EQ(picture(0), nullptr);
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(picture(0), nullptr);
    for (int i = 0; i < 12; ++i) frame();
    ASSERT_NE(picture(0), nullptr);
    EXPECT_FLOAT_EQ(picture(0)->getPositionX(), 160);
}

}  // namespace
