// The card detail panel that slides in from the right to show one card:
// name and sub-name, level, limit breaks, HP, attack and cost, rarity,
// element, EXP bar, description, the three skills, the big picture (which
// zooms to full width) and, by kind, the voice and reinforce buttons. Laid
// out from "fairy_detail.ini"; the picture and the voice are downloaded
// when missing.
//
//   CardDetail* panel = CardDetail::create();
//   panel->createUI(CardDetail::kCloseVoiceReinforce, this, menu_selector(SceneFoo::closeDetail));
//   panel->setReplaceCallBack(this, callfunc_selector(SceneFoo::beforeLeaving));
//   addChild(panel, 10000, 20130311);
//   panel->setVisible(true);
//   panel->moveIn();                              // sound 13, slides in from x 320
//   panel->updateInfo(card, place);               // a FairyCardInfo (or a deck slot) at a DeckPlace
//   ...
//   panel->moveOut(kite::CallFunc::create(this, callfunc_selector(SceneFoo::detailGone)));
//
// Layout: rows 0 to 27 of the file are retagged 51 to 78 (row r gets 51 +
// r) before the rows of type 1 are shown on the content layer; a node
// placed at a row's position gets z 200 - that row's priority.
//
// Load state: 0 nothing pending, 1 the picture queued, 2 idle (picture
// shown or failed), 3 the voice queued, 4 the voice played from a ready
// file. Filling the panel again removes the shown picture and queues the
// new one (on the running downloader when there is one). The zoom button
// shows only once a picture is there.
//
// Voice: played at most one at a time with the music at half its volume;
// the music volume comes back when the voice ends or is stopped (slide-out,
// termScene), at once when no voice started, and when the panel is
// destroyed with a volume still saved. The sound player keeps the panel
// alive while its voice-finished callback is stored; the destructor forgets
// that callback when it is still the panel's. Voice names from the master
// database are used only when they are plain file names.
//
// Callback targets are not retained and must outlive the panel. Game thread
// only; updateFunc runs every frame.
#pragma once
#include <string>

#include "Common/FairyCardInfo.h"
#include "engine/Layer.h"

class OrderTable;
class ResourcesDownloadLayer;
struct UserDeckSub;
namespace kite {
class Menu;
class MenuItem;
class FiniteTimeAction;
}  // namespace kite

class CardDetail : public kite::Layer {
public:
    enum CardDetailType { kCloseOnly = 0, kCloseVoiceReinforce = 1, kCloseVoice = 2 };

    // ---- node tags
    static constexpr int kTagRoot = 80;
    static constexpr int kTagFrame = 111;
    static constexpr int kTagContent = 67254;
    static constexpr int kTagDownloader = 112;
    static constexpr int kTagButtonMenu = 102;
    static constexpr int kTagZoomMenu = 108;
    static constexpr int kTagClose = 103;
    static constexpr int kTagVoice = 104;
    static constexpr int kTagReinforce = 105;
    static constexpr int kTagZoom = 109;
    static constexpr int kTagPicture = 83;
    static constexpr int kTagLimitMarks = 84;
    static constexpr int kTagPlaceMark = 85;
    static constexpr int kTagRarity = 82;
    static constexpr int kTagElement = 81;
    static constexpr int kTagName = 86;
    static constexpr int kTagRow24 = 75;
    static constexpr int kTagStatusBg = 76;
    static constexpr int kTagLimitPicture = 63;
    static constexpr int kTagExpFull = 70;
    static constexpr int kTagExpBar = 71;
    static constexpr int kTagSkillFrame = 56;
    static constexpr int kTagDescFrame = 68;
    static constexpr int kRowTagBase = 51;
    static constexpr int kRetaggedRows = 28;
    static constexpr int kDownloaderZ = 800;
    static constexpr int kOpenSE = 13;
    static constexpr float kSlideSeconds = 0.3f;
    static constexpr float kZoomSeconds = 0.4f;
    static constexpr float kPictureW = 95, kPictureH = 127;
    static constexpr const char* kLayout = "fairy_detail.ini";

    // ---- rules
    struct Kind {
        bool voice, reinforce;
        int frameHeight;
        float contentY;
    };
    static Kind kindOf(int kind);
    // Where the limit-break marks go and how many.
    struct LimitBreaks {
        bool shown = false;      // rarity 3 or more and a maximum of 1 or more
        bool complete = false;   // "cmm_limit_max.png" in place of the plus marks
        kite::Vec2 at;           // the max mark's place, or the plus marks' holder
        int plusMarks = 0;       // one "cmm_limit_plus.png" per limit break,
        float plusStep = 11;     // 11 points apart
    };
    static LimitBreaks limitBreaksOf(const FairyCardInfo& card, bool subName);
    static bool isExpFull(const FairyCardInfo& card) { return card.percentExp >= 100; }

    static CardDetail* create();
    ~CardDetail() override;

    void createUI(int kind);
    void createUI(int kind, kite::Ref* target, kite::SEL_MenuHandler selector);
    // place: UserDeckView::DeckPlace; 2 and 3 show their place mark.
    void updateInfo(const FairyCardInfo& card, int place);
    void updateInfo(const UserDeckSub& slot, int place);
    void moveIn();
    void moveOut();
    void moveOut(kite::FiniteTimeAction* then);
    void setReplaceCallBack(kite::Ref* target, kite::SEL_CallFunc selector);
    void termScene();
    bool isVisibleVoiceButton() const;
    bool isLoading();
    void toReinforce(kite::Ref* sender = nullptr);
    void toEvolutionTree();

    // ---- callbacks
    void updateFunc(float dt);
    void loadVoice(kite::Ref* sender);
    void zoomInCardImage(kite::Ref* sender);
    void finishMivetVoiceCallback();
    void closeTapped(kite::Ref* sender);
    void touchesBegan(const kite::TouchSet& touches) override;

    // ---- observers
    int getLoadState() const { return loadState_; }
    int getKind() const { return kind_; }
    int getSavedMusicVolume() const { return savedVolume_; }
    const std::string& getPictureFile() const { return pictureFile_; }
    const std::string& getVoiceFile() const { return voiceFile_; }
    kite::Node* getContent() const;
    kite::Menu* getButtonMenu() const;
    kite::Menu* getZoomMenu() const;

private:
    void playMivetVoice();
    void slideOutDone();
    void zoomedIn();
    void zoomedOut();
    void menusTouch(bool on);
    void makeLabels(bool status);
    void addAtRow(kite::Node* node, int row, int tag, const kite::Vec2& shift = kite::Vec2(0, 0));
    void queue(int type, const std::string& name);
    kite::Vec2 rowPos(int row) const;
    int rowZ(int row) const;
    float rowH(int row) const;
    float rowW(int row) const;
    const char* rowFile(int row) const;
    kite::MenuItem* button(int row, int tag, kite::Ref* target, kite::SEL_MenuHandler selector);

    ResourcesDownloadLayer* downloader_ = nullptr;
    int loadState_ = 0;
    bool pictureShown_ = false, voiceReady_ = false, hasVoice_ = false;
    kite::Ref* replaceTarget_ = nullptr;
    kite::SEL_CallFunc replaceSelector_ = nullptr;
    OrderTable* layout_ = nullptr;
    int kind_ = 0;
    std::string pictureFile_, voiceFile_;
    int userCardId_ = 0;
    int savedVolume_ = -1;
    bool subName_ = false;
    bool voiceable_ = false;
};
