// The bath room: up to three of the player's characters bathe together and
// the main character's bond rises. The scene asks the server for the
// bath's script ("baths/start"), plays it (opening, free talk, a question,
// the choice of one of two bath items and its effects), reports the choice
// ("baths/finish"), plays the answer (result lines, the player's closing
// line, the bond-rise effect, the bond gauge filling from the old to the
// new value) and goes back to the character room.
//
//   SceneRoutes::replace(SceneId::BathRoom);   // the room, once the bath is open
//
// Outer modes (updateScene, every frame):
//   9 start asked -> 10 reply parsed, downloads queued -> 0 downloading ->
//   11 the stage built -> 12 the phases (procBathMain)
// Phases: 0 fade, 1 demo, 2 opening, 3 free talk, 6 question and item,
// 7 finish asked, 8 result voices downloaded, 9 result lines, 10 wipe,
// 11 closing line, 12 bond rise, 13 gauge, anything else: back to the room.
// A line goes on when touched or when its wait runs out; a touch or a
// deadline only counts once its box has finished opening (else it is lost).
//
// An empty free-talk, question or result list skips its part; with no item
// that can be chosen a touch leaves for the room without "baths/finish"; a
// cancelled download replaces the scene by my page and sends no finish.
//
// Sources: bath/SceneBathRoom.cpp (flow, requests, phases),
// bath/SceneBathRoomStage.cpp (the stage, the blurred pictures, the boxes),
// bath/BathReplyCodec (the records, the replies and the finish body).
//
// Ownership: nodes belong to the tree; the scene owns the blur program,
// the story layer and the download queue. Game thread only: the update,
// touches, menus, actions, replies and the voice callback.
#pragma once
#include <string>

#include "Common/OrderTable.h"
#include "Scene/bath/BathReplyCodec.h"
#include "engine/Types.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class ScriptLayer;
namespace kite {
class GLProgram;
class ProgressTimer;
class Sprite;
class Texture2D;
}  // namespace kite

namespace mivet {

class SceneBathRoom : public zephraBase::ZPScene<SceneBathRoom> {
public:
    static constexpr const char* kSceneName = "mivet::SceneBathRoom";

    typedef bath::BathInfo BATH_INFO;
    typedef bath::MivetMessage MIVET_MESSAGE;
    typedef bath::BathItem BATH_ITEM;
    typedef bath::BathCharacter BathCharacter;

    // ---- outer modes
    static constexpr int kModeLoading = 0;
    static constexpr int kModeStart = 9;
    static constexpr int kModeStartWait = 10;
    static constexpr int kModeBuild = 11;
    static constexpr int kModeMain = 12;

    // ---- the scene's children
    static constexpr int kTagBackdrop = 40;     // z 0
    static constexpr int kTagMessage = 30;      // z 8
    static constexpr int kTagFade = 1261;       // z 100000
    static constexpr int kTagStory = 100027;    // z 200
    static constexpr int kTagOpenGuide = 20089; // z 0
    static constexpr int kTagEyeClose = 20092;  // z 1000
    static constexpr int kTagEyeOpen = 20093;   // z 1000
    static constexpr int kTagPlayerBox = 7;     // the opening's box on the scene; the hidden place on the message layer
    static constexpr int kTagBondRise = 301;    // z 200
    static constexpr int kTagBondPopup = 302;   // z 200
    static constexpr int kTagWipe = 304;        // z 200
    static constexpr int kTagClosing = 305;     // z 200
    static constexpr int kTagGauge = 800;       // z 200
    static constexpr int kTagGaugeEffect = 130; // z 200
    static constexpr int kTagRebuild = 999;     // the action that rebuilds the pictures
    // In the backdrop.
    static constexpr int kTagBathBg = 1;
    static constexpr int kTagGlass = 2;
    static constexpr int kTagCharacters = 3;
    static constexpr int kTagSteam = 20086;
    static constexpr int kTagWaterDrop = 20087;
    static constexpr int kTagTub = 20088;
    static constexpr int kTagTubSteam = 20091;
    static constexpr int kTagTubWater = 20094;
    // In the character layer: picture i is 10 + i, its render target 20 + i.
    static constexpr int kTagPicture = 10;
    static constexpr int kTagTarget = 20;
    // In the message layer.
    static constexpr int kTagPortrait = 5;
    static constexpr int kTagBalloon = 6;
    static constexpr int kTagChoice = 200001;
    static constexpr int kTagItemMenu = 2;      // + index
    static constexpr int kTagThumbnail = 210;   // + index: the plain thumbnails after the choice
    static constexpr int kTagUseEffect = 30000;
    static constexpr int kTagCharaEffect = 30001;
    // In a balloon or box.
    static constexpr int kTagText = 0;
    static constexpr int kTagName = 1;
    // In the gauge.
    static constexpr int kTagGaugeHolder = 99;
    static constexpr int kTagGaugeBar = 0;
    static constexpr int kTagGaugePopup = 98;

    // ---- animations (file numbers; each in the slot of its number unless said)
    static constexpr int kAnimSteam = 86;
    static constexpr int kAnimWaterDrop = 87;
    static constexpr int kAnimTub = 88;
    static constexpr int kAnimOpenGuide = 89;   // slot 1
    static constexpr int kAnimBondRise = 90;    // slot 301
    static constexpr int kAnimTubSteam = 91;
    static constexpr int kAnimEyeClose = 92;
    static constexpr int kAnimEyeOpen = 93;
    static constexpr int kAnimTubWater = 94;
    static constexpr int kAnimCharaFavourite = 96;
    static constexpr int kAnimCharaNormal = 97;
    static constexpr int kAnimUseFavourite = 98;
    static constexpr int kAnimUseNormal = 99;
    static constexpr int kAnimGauge = 100;
    static constexpr int kLoopForever = 100000;

    static constexpr int kMusicBath = 14;
    static constexpr int kTutorialDemoId = 3;
    static constexpr const char* kTutorialScript = "tutorial_06.sc";
    static constexpr const char* kLayout = "bathroom.ini";
    static constexpr const char* kItemPlaceholder = "bathroom_item_dummy_256.png";
    static constexpr float kBlurStrength = 1.5f;
    static constexpr float kBlurAlpha = 0.1f;

    SceneBathRoom();
    ~SceneBathRoom() override;

    // ================= flow (bath/SceneBathRoom.cpp) =================
    void initScene() override;
    void initLoadCard();
    void termScene() override;
    void callBackForApplicationWillEnterForeground() override;
    void callBackForApplicationDidEnterBackground() override {}
    void updateScene(float dt);
    void httpResponseBathroom(kite::Ref* reply);
    void httpResponseFinish(kite::Ref* reply);
    void httpResponseReadDemo(kite::Ref* reply);
    void initLoad();
    bool isLoading();
    void procBathMain();
    void pushBathButton(kite::Ref* item);
    void touchesBegan(const kite::TouchSet& touches) override;

    // ================= the stage (bath/SceneBathRoomStage.cpp) =================
    void procBathMainInit();
    void setBlur();
    void setMessageVisible(bool open, bool sameSpeaker) { setMessageVisible(open, sameSpeaker, MIVET_MESSAGE()); }
    void setMessageVisible(bool open, bool sameSpeaker, const MIVET_MESSAGE& line);
    void setPlayerMessageVisible(kite::Node* box, bool open, const std::string& text);
    static std::string getBathMivetFilename(int mivetId, int kind);
    void endFade(int style);
    void waterDropCall();
    // The drop's end callback: it asks for the next one, placed by the frame.
    void waterDropEnd();
    void callMessageOpenEnd();
    void callMessageCloseEnd();
    void animEnd();
    void subProcEnd();
    void callFuncVoiceEnd();
    void fadeEndFunc();
    void userDataCallback(kite::Node* node, void* data);

    // ---- what tests and the host read
    int getMode() const { return mode_; }
    int getPhase() const { return phase_; }
    int getStep() const { return step_; }
    const BATH_INFO& getInfo() const { return info_; }
    bool isBoxOpened() const { return boxOpened_; }
    bool isBoxClosed() const { return boxClosed_; }
    bool isVoicePlaying() const { return voicePlaying_; }
    bool isDemoDone() const { return demoDone_; }
    double getDeadline() const { return deadline_; }
    float getGaugePercent() const;
    const kite::GLProgram* getBlurProgram() const { return blur_; }
    kite::Node* getBackdrop() const { return getChildByTag(kTagBackdrop); }
    kite::Node* getMessageLayer() const { return getChildByTag(kTagMessage); }
    kite::Node* getCharacterLayer() const;
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }
    // Now in milliseconds: the clock's seconds x 1000 + its microseconds / 1000.
    static double nowMilliseconds();

private:
    void setPhase(int phase) {
        phase_ = phase;
        step_ = 0;
    }
    void leave();
    void releaseDownload();
    void deleteStory();
    // The wait-or-touch rule: true when the line may go on. With boxRule a
    // touch counts only once the open box has finished opening.
    bool waitOrTouch(bool boxRule);
    void openLine(const MIVET_MESSAGE& line, bool fadePortrait);
    void hideMessage();
    void procOpening();
    void procFreeTalk();
    void procQuestion();
    void procResultLines();
    void procClosingLine();
    void procBondRise();
    void procGauge();
    void playAfterVoices();
    void offerItems();
    void playItemEffect(int step);
    kite::Sprite* characterPicture(int i) const;

    int mode_ = -1;
    int phase_ = 0;
    int step_ = 0;
    int lineIndex_ = 0;
    int talkIndex_ = 0;
    bool touched_ = false;
    double mark_ = 0;
    double deadline_ = 0;
    bool boxOpened_ = false;
    bool boxClosed_ = false;
    bool animEnded_ = false;
    bool dropEnded_ = false;
    bool voicePlaying_ = false;
    bool startParsed_ = false;
    bool finishParsed_ = false;
    bool demoDone_ = false;
    bool fading_ = false;
    bool foreground_ = false;
    bool blurBuilt_ = false;
    float gaugePercent_ = 0;
    double gaugeRate_ = 0;
    BATH_INFO info_;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    ScriptLayer* scriptLayer_ = nullptr;
    kite::GLProgram* blur_ = nullptr;
    kite::Texture2D* bakedSources_[bath::BathInfo::kMaxCharacters] = {};  // the pictures the copies were drawn from
    float blurStrength_ = kBlurStrength;
    float blurAlpha_ = kBlurAlpha;
    OrderTable layout_;  // "bathroom.ini"
};

}  // namespace mivet
