// The bath room's picture: the backdrop with its looping steam, tub and
// water-drop animations, the characters' pictures softened once by the
// blur program and baked into plain sprites, the characters' balloon with
// portrait and speaker name, the player's speech box and the white fade
// that opens the scene.
#include <cstdio>
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBathRoom.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/GLProgram.h"
#include "engine/Image.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

// The scale of the characters' pictures in the bath.
float bath_mivet_scale = 0.8f;

namespace mivet {

namespace {

// The fade outranks the backdrop (0) and the message layer (8), so nothing added by this code is
// drawn above it while the scene opens.
constexpr int kZFade = 100000;
constexpr int kZPortraitFirst = 300;
constexpr int kZPortrait = 200;
constexpr float kPictureY = 280;
const kite::Vec2 kPortraitAt(60, 412);
const kite::Vec2 kBalloonTopLeft(108, 441);

const char* const kBlurVertex =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "attribute vec4 a_color;\n"
    "uniform mat4 kite_MVPMatrix;\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "    gl_Position = kite_MVPMatrix * a_position;\n"
    "    v_fragmentColor = a_color;\n"
    "    v_texCoord = a_texCoord;\n"
    "}\n";

// Five samples are mixed: the point itself, one above, one below and two on a diagonal. The
// weights 0.18, 0.21, 0.22, 0.21 and 0.18 add up to 1.00, so an evenly coloured area keeps its
// colour. blur_a is then taken off the alpha alone, which thins the picture without darkening it.
const char* const kBlurFragment =
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D kite_Texture0;\n"
    "uniform float blur_x;\n"
    "uniform float blur_y;\n"
    "uniform float blur_a;\n"
    "void main() {\n"
    "    vec2 d = vec2(blur_x, blur_y);\n"
    "    vec4 sum = texture2D(kite_Texture0, v_texCoord + vec2(-1.0, 1.0) * d) * 0.18;\n"
    "    sum += texture2D(kite_Texture0, v_texCoord + vec2(0.0, -1.0) * d) * 0.21;\n"
    "    sum += texture2D(kite_Texture0, v_texCoord) * 0.22;\n"
    "    sum += texture2D(kite_Texture0, v_texCoord + vec2(0.0, 1.0) * d) * 0.21;\n"
    "    sum += texture2D(kite_Texture0, v_texCoord + vec2(1.0, -1.0) * d) * 0.18;\n"
    "    sum.a -= blur_a;\n"
    "    gl_FragColor = sum * v_fragmentColor;\n"
    "}\n";

// The old label goes first, even when the new one could not be made: a failed label leaves the box
// empty instead of showing the previous line's words.
void setLabel(kite::Node* parent, int tag, kite::Node* label) {
    parent->removeChildByTag(tag, true);
    if (label) parent->addChild(label, 1, tag);
}

}  // namespace

// Kind 1 picks the b1 picture and every other kind the b2 one. The id is padded to five digits, so
// id 42 with kind 1 gives mivet_00042_b1.jpg.
std::string SceneBathRoom::getBathMivetFilename(int mivetId, int kind) {
    char name[40];
    std::snprintf(name, sizeof name, kind == 1 ? "mivet_%05d_b1.jpg" : "mivet_%05d_b2.jpg", mivetId);
    return name;
}

kite::Node* SceneBathRoom::getCharacterLayer() const {
    kite::Node* backdrop = getBackdrop();
    return backdrop ? backdrop->getChildByTag(kTagCharacters) : nullptr;
}

// ---------------------------------------------------------------- the stage

void SceneBathRoom::procBathMainInit() {
    setPhase(0);
    removeAllChildrenWithCleanup(true);
    // The fade is a child of the scene too, so it has to start after the children are cleared; the
    // other way round it would be removed at once. Style 0 gives the white shade.
    endFade(0);
    voicePlaying_ = false;
    layout_.Load_IniFile(kLayout);

    // The message layer.
    kite::Layer* message = kite::Layer::create();
    addChild(message, 8, kTagMessage);
    if (kite::Sprite* balloon = kite::Sprite::create("cmm_balloon_7.png")) {
        balloon->setAnchorPoint({0, 1});
        balloon->setPosition(kBalloonTopLeft);
        balloon->setVisible(false);
        message->addChild(balloon, 0, kTagBalloon);
    }
    const OT_INFO& row = layout_.Get_Info(kTagPlayerBox);
    // A row with no picture name, or a picture that fails to load, still gets an empty sprite, so
    // the speech box exists under its tag and can carry its label.
    kite::Sprite* place = row.Filename[0] ? kite::Sprite::create(row.Filename) : nullptr;
    if (!place) place = kite::Sprite::create();
    kite::Point at = layout_.Get_Position(kTagPlayerBox);
    at.y -= 50;
    place->setPosition(at);
    place->setVisible(false);
    message->addChild(place, 0, kTagPlayerBox);
    // With no free talk lined up the id falls back to 0. If that portrait can't be loaded, none is
    // added, and setMessageVisible copes with the gap by using kPortraitAt.
    const int firstSpeaker = info_.freeTalk.empty() ? 0 : info_.freeTalk.front().mivetId;
    if (kite::Sprite* portrait = ResourceManager::loadSprite(RESOURCE_TYPE_MIVET, getBathMivetFilename(firstSpeaker, 1).c_str())) {
        portrait->setPosition(kPortraitAt);
        portrait->setVisible(false);
        message->addChild(portrait, kZPortraitFirst, kTagPortrait);
    }

    // The backdrop.
    kite::Layer* backdrop = kite::Layer::create();
    addChild(backdrop, 0, kTagBackdrop);
    if (kite::Sprite* bg = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_UI, "bathbg_00001.jpg")) {
        bg->setPosition({160, 240});
        backdrop->addChild(bg, 1, kTagBathBg);
    }
    // The depths sandwich the characters, who sit at 3: steam at 2 is behind them, while the tub
    // and its steam at 4, the drop at 6 and the glass at 7 cover them. Changing one number can put
    // a character in front of the tub.
    const struct {
        int file, z, tag;
    } loops[] = {{kAnimSteam, 2, kTagSteam}, {kAnimTub, 4, kTagTub}, {kAnimTubSteam, 4, kTagTubSteam}};
    for (const auto& l : loops)
        if (SSPlayer* p = SSController::load(l.file, l.file, nullptr)) {
            p->setLoop(kLoopForever);
            p->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
            backdrop->addChild(p, l.z, l.tag);
        }
    waterDropCall();
    kite::Layer* characters = kite::Layer::create();
    // Hiding the layer does not disturb the baking in setBlur, which visits each picture directly
    // instead of going through this layer.
    characters->setVisible(false);
    backdrop->addChild(characters, 3, kTagCharacters);
    if (kite::Sprite* glass = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_UI, "bathglass_00001.png")) {
        glass->setPosition({160, 240});
        glass->setScale(2.0f);
        backdrop->addChild(glass, 7, kTagGlass);
    }

    // Both values must be set before setBlur, which hands them to the program while it bakes.
    // Changing them later has no effect on the sprites until setBlur runs again.
    blurStrength_ = kBlurStrength;
    blurAlpha_ = kBlurAlpha;
    setBlur();
    AppSoundPlayer::playBGM(kMusicBath);
}

void SceneBathRoom::waterDropCall() {
    kite::Node* backdrop = getBackdrop();
    if (!backdrop) return;
    // Taking away the previous drop first keeps a single one on the backdrop, however often this
    // is called.
    backdrop->removeChildByTag(kTagWaterDrop, true);
    SSPlayer* drop = SSController::load(kAnimWaterDrop, kAnimWaterDrop, nullptr);
    if (!drop) return;
    drop->setLoop(1);
    // The drop ends inside its own update: it is replaced on the next frame.
    drop->Set_EndCallback(this, callfunc_selector(SceneBathRoom::waterDropEnd));
    drop->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
    // lrand48 is never negative, so x falls in 0 to 319 and y in 140 to 439. A roll of 645 gives x
    // = 5; a roll of 310 for the height gives y = 150.
    const long x = lrand48() % 320;
    const long y = 140 + lrand48() % 300;
    drop->setPosition({static_cast<float>(x), static_cast<float>(y)});
    backdrop->addChild(drop, 6, kTagWaterDrop);
}

// ---------------------------------------------------------------- the pictures

void SceneBathRoom::setBlur() {
    // Set before the layer is looked up, so the flag records that baking was asked for, not that
    // pictures came out of it.
    blurBuilt_ = true;
    kite::Node* layer = getCharacterLayer();
    if (!layer) return;
    // The program is built once and reused by later calls. Attribute slots only take effect at
    // link time, so they are bound before link(), and uniform places exist only in a linked
    // program, so updateUniforms() follows it.
    if (!blur_->isLinked()) {
        blur_->initWithVertexShaderByteArray(kBlurVertex, kBlurFragment);
        blur_->addAttribute(kite::kAttributeNamePosition, kite::kVertexAttrib_Position);
        blur_->addAttribute(kite::kAttributeNameTexCoord, kite::kVertexAttrib_TexCoords);
        blur_->link();
        blur_->updateUniforms();
    }
    const int count = info_.characterCount;
    for (int i = 0; i < count; ++i) {
        // The baked sprite from an earlier call carries the same tag as the raw picture, so this
        // removal lets the method run again without stacking pictures.
        layer->removeChildByTag(kTagPicture + i, true);
        layer->removeChildByTag(kTagTarget + i, true);
        const BathCharacter& c = info_.characters[i];
        // A character without a picture name shows its own card's picture.
        const std::string name = !c.image.empty() ? c.image : UtilFunc::getFairyFilename(c.id, UtilFunc::CARD_SIZE_L1);
        kite::Sprite* picture = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, name.c_str());
        // The other characters keep their places, since the position below is worked out from the
        // index and the full count, not from how many pictures loaded.
        if (!picture) continue;  // left out
        layer->addChild(picture, 3, kTagPicture + i);
        const kite::Size size = picture->getTextureRect().size;
        kite::RenderTexture* target = kite::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (!target) {
            layer->removeChild(picture, true);
            continue;
        }
        layer->addChild(target, 3, kTagTarget + i);

        const kite::Size content = picture->getContentSize();
        picture->setShaderProgram(blur_);
        // Uniforms are written to the program in use, so it has to be made current before the
        // three values are set.
        blur_->use();
        // Texture coordinates run from 0 to 1, so the strength in pixels is divided by the
        // picture's size: a strength of 2 on a picture 200 wide samples 0.01 to the side. Dividing
        // each axis by its own length keeps the spread even on tall pictures.
        blur_->setUniformLocationWith1f(blur_->getUniformLocationForName("blur_x"), blurStrength_ / content.width);
        blur_->setUniformLocationWith1f(blur_->getUniformLocationForName("blur_y"), blurStrength_ / content.height);
        blur_->setUniformLocationWith1f(blur_->getUniformLocationForName("blur_a"), blurAlpha_);

        // duplicateTexture: drawn once inside the target, then put back.
        const kite::Vec2 position = picture->getPosition();
        const float scaleX = picture->getScaleX(), scaleY = picture->getScaleY();
        target->beginWithClear(0, 0, 0, 0);
        // The target is as large as the picture, so placing the picture's middle at half its size
        // fills the target exactly; at its usual position it could fall partly outside.
        picture->setPosition({content.width / 2, content.height / 2});
        // Visiting draws at once, between begin and end, so the pixels are in the target before it
        // is read back below.
        picture->visit();
        target->end();
        picture->setPosition(position);
        picture->setScaleX(scaleX);
        picture->setScaleY(scaleY);

        // The copy is drawn from what was drawn into the target: the
        // picture's texture is kept while the copy lives.
        if (kite::Texture2D* source = picture->getTexture()) {
            // The new texture is retained before the old one is released. When both are the same
            // object, releasing first could free it while it is still needed.
            source->retain();
            if (bakedSources_[i]) bakedSources_[i]->release();
            bakedSources_[i] = source;
        }
        // The pixels are read out while the target still exists; only then may the picture and the
        // target leave the layer. The image belongs to the caller and is released once the texture
        // is filled from it.
        kite::Image* image = target->newImage(true);
        layer->removeChild(picture, true);
        layer->removeChild(target, true);
        if (!image) continue;
        auto* texture = new kite::Texture2D();
        const bool made = texture->initWithImage(image);
        image->release();
        // Its own name: draws find the baked picture by it.
        char key[32];
        std::snprintf(key, sizeof key, "bath_picture_%d", i);
        texture->setKey(key);
        kite::Sprite* baked = made ? kite::Sprite::createWithTexture(texture) : nullptr;
        // Drops the reference that came with new. The sprite holds its own, so the texture lives
        // as long as the sprite, and a texture that could not be filled is freed here.
        texture->release();
        if (!baked) continue;
        baked->setPosition({BathReplyCodec::characterX(count, i), kPictureY});
        baked->setScale(bath_mivet_scale);
        // Earlier characters stand in front: index 0 gets depth 3, index 1 depth 2, index 2 depth
        // 1.
        layer->addChild(baked, 3 - i, kTagPicture + i);
    }
}

// ---------------------------------------------------------------- the boxes

void SceneBathRoom::setMessageVisible(bool open, bool sameSpeaker, const MIVET_MESSAGE& line) {
    // Opens or closes the balloon. The work is spread over time: this call lowers both boxOpened_
    // and boxClosed_ and starts a scaling action, whose final step raises the matching flag.
    // Without a balloon no action starts, so neither flag changes.
    kite::Node* layer = getMessageLayer();
    if (!layer) return;
    kite::Node* balloon = layer->getChildByTag(kTagBalloon);
    kite::Node* portrait = layer->getChildByTag(kTagPortrait);
    if (portrait) portrait->setVisible(true);
    if (!balloon) return;
    balloon->setVisible(true);
    if (!open) {
        boxClosed_ = false;
        boxOpened_ = false;  // a second touch while it closes does nothing
        balloon->stopAllActions();
        balloon->runAction(kite::Sequence::create(
            kite::ScaleTo::create(0.15f, 1.0f, 0.0f),
            kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::callMessageCloseEnd)), nullptr));
        return;
    }
    // The wait is in seconds and the clock in milliseconds, so a wait of 3 puts the deadline 3000
    // ms from now. Closing leaves the deadline alone.
    deadline_ = nowMilliseconds() + line.wait * 1000.0;
    boxOpened_ = false;
    boxClosed_ = false;
    // Id 0 keeps the portrait on show, and so does a picture that fails to load.
    if (line.mivetId != 0) {
        if (kite::Sprite* fresh =
                ResourceManager::loadSprite(RESOURCE_TYPE_MIVET, getBathMivetFilename(line.mivetId, 1).c_str())) {
            // The old portrait's position is read before it is removed, as removal may free it.
            // The pointer then moves to the new sprite so that the fade below acts on a live node.
            fresh->setPosition(portrait ? portrait->getPosition() : kPortraitAt);
            layer->removeChildByTag(kTagPortrait, true);
            layer->addChild(fresh, kZPortrait, kTagPortrait);
            portrait = fresh;
        }
    }
    if (portrait) {
        portrait->stopAllActions();
        if (sameSpeaker) {
            // A fade-in stopped halfway would leave the portrait half transparent, so full opacity
            // is put back explicitly.
            portrait->setOpacity(255);
        } else {
            portrait->setOpacity(0);
            portrait->runAction(kite::Sequence::create(kite::DelayTime::create(0.01f), kite::FadeIn::create(0.1f), nullptr));
        }
    }
    balloon->stopAllActions();
    balloon->setScaleY(0.01f);
    balloon->runAction(kite::Sequence::create(
        kite::ScaleTo::create(0.1f, 1.0f, 1.0f),
        kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::callMessageOpenEnd)), nullptr));
    // The content size ignores scaling, so the labels are placed for the full balloon although it
    // is squashed to a hundredth at this moment. For a height of 80 the text is centred at 40 and
    // the name's top edge sits at 71.
    const float h = balloon->getContentSize().height;
    kite::LabelTTF* text = kite::LabelTTF::create(line.text.c_str(), "Arial", 12, kite::Size(173, 39),
                                                  kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter);
    if (text) {
        text->setAnchorPoint({0, 0.5f});
        text->setColor({0, 0, 0});
        text->setPosition({15, h / 2});
    }
    setLabel(balloon, kTagText, text);
    kite::LabelTTF* name = kite::LabelTTF::create(line.name.c_str(), "Arial", 11);
    if (name) {
        name->setAnchorPoint({0, 1});
        name->setColor({0, 0, 0});
        name->setPosition({13, h - 9});
    }
    setLabel(balloon, kTagName, name);
    if (!line.voice.empty()) AppSoundPlayer::playVOICE(line.voice.c_str());
    if (!line.se.empty()) AppSoundPlayer::playSE(line.se.c_str());
}

void SceneBathRoom::setPlayerMessageVisible(kite::Node* box, bool open, const std::string& text) {
    if (!box) return;
    // The player's box uses the same two flags as the balloon, so only one of them should be
    // moving at a time. Stopping the running action also drops its pending callback, which would
    // otherwise raise a flag for a movement that was cut short.
    box->stopAllActions();
    if (!open) {
        boxClosed_ = false;
        boxOpened_ = false;
        box->runAction(kite::Sequence::create(
            kite::ScaleTo::create(0.1f, 1.0f, 0.01f),
            kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::callMessageCloseEnd)), nullptr));
        return;
    }
    boxOpened_ = false;
    boxClosed_ = false;
    box->setVisible(true);
    box->setScaleY(0.01f);
    box->runAction(kite::Sequence::create(
        kite::ScaleTo::create(0.1f, 1.0f, 1.0f),
        kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::callMessageOpenEnd)), nullptr));
    kite::LabelTTF* label = kite::LabelTTF::create(text.c_str(), "Arial", 12);
    if (label) {
        label->setColor({0, 0, 0});
        const kite::Size size = box->getContentSize();
        label->setPosition({size.width / 2, size.height / 2});
    }
    setLabel(box, kTagText, label);
}

// Style 1 fades from black, any other value from white. The cover holds for 0.5 s and clears over
// 1.0 s, so fading_ stays up for about 1.5 s.
void SceneBathRoom::endFade(int style) {
    fading_ = true;
    // Removing a running fade with cleanup also stops its callback, so an old fade can't report
    // the end of the new one.
    removeChildByTag(kTagFade, true);
    const uint8_t shade = style == 1 ? 0 : 255;
    kite::LayerColor* fade = kite::LayerColor::create(kite::Color4B(shade, shade, shade, 255), 320, 480);
    if (!fade) {
        // No action will run to lower the flag in this case, so it is lowered here; otherwise the
        // scene would count as fading for good.
        fading_ = false;
        return;
    }
    addChild(fade, kZFade, kTagFade);
    fade->runAction(kite::Sequence::create(kite::DelayTime::create(0.5f), kite::FadeOut::create(1.0f),
                                           kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::fadeEndFunc)),
                                           nullptr));
}

// ---------------------------------------------------------------- end callbacks

void SceneBathRoom::callMessageOpenEnd() { boxOpened_ = true; }
void SceneBathRoom::callMessageCloseEnd() { boxClosed_ = true; }
void SceneBathRoom::animEnd() { animEnded_ = true; }
// Only a flag is raised: calling waterDropCall from here would delete the player while its own
// update is still running.
void SceneBathRoom::waterDropEnd() { dropEnded_ = true; }
void SceneBathRoom::subProcEnd() { step_ = 2; }
void SceneBathRoom::callFuncVoiceEnd() { voicePlaying_ = false; }
void SceneBathRoom::fadeEndFunc() { fading_ = false; }

// A node that is not an SSPlayer arrives as null. The data pointer is cast unchecked, so this may
// only be registered where SSUserData is delivered.
void SceneBathRoom::userDataCallback(kite::Node* node, void* data) {
    SSUserDataManager::userDataCtrl(this, dynamic_cast<SSPlayer*>(node), static_cast<const SSUserData*>(data));
}

}  // namespace mivet
