/*
 * Runs a stage start as a chain of callbacks on a node attached to the running screen. startStage
 * sends the supporters request, its reply sends the start call, and that reply fills the game
 * state, saves it and calls download(). From there update() polls the download each frame and
 * replaces the scene when it ends. resumeStage enters the chain at download(), so it relies on the
 * quest JSON and deck already being in gameData. The node's destructor cancels what is still
 * pending.
 */
#include "Quest/QuestHandOver.h"

#include <cstdio>
#include <memory>

#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Http/r4CCData.h"
#include "Quest/HelperListRules.h"
#include "Quest/QuestStageDownloads.h"
#include "Quest/QuestStartRules.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Quest/QuestHandOver");
constexpr int kTag = 0x51554553;  // the worker's tag on the screen
constexpr int kZ = 10000000;

class HandOver : public kite::Node {
public:
    // The node comes back autoreleased, so the caller has to add it to a parent before the pool
    // drains or it is destroyed.
    static HandOver* make(bool resume) {
        auto* h = new HandOver();
        h->resume_ = resume;
        h->init();
        h->autorelease();
        return h;
    }

    // Either request can be outstanding when the screen goes, so both callbacks are cancelled; a
    // later reply would otherwise call into a destroyed node.
    ~HandOver() override {
        HttpConnection::cancel(this, callfuncO_selector(HandOver::onSupporters), false);
        HttpConnection::cancel(this, callfuncO_selector(HandOver::onStart), false);
        dropDownload();
    }

    // The stage's supporters first: the one the supporter screen would list
    // first is the one the start names.
    bool start(kite::Node* screen, int stageId) {
        gameData* gd = gameData::getInstance();
        // Set before the request because onSupporters builds the start path from gd->stageId.
        gd->stageId = stageId;
        screen_ = screen;
        char path[64];
        std::snprintf(path, sizeof path, "stages/%d/supporters", stageId);
        return HttpConnection::connect(screen, zephraBase::Net::WebRequest::kGET, gameData::Get_HostUrl().c_str(),
                                       path, nullptr, this, callfuncO_selector(HandOver::onSupporters),
                                       HttpResultKind_Data, true, false, true, -1);
    }

    void download() {
        gameData* gd = gameData::getInstance();
        dropDownload();
        download_ = new ResourcesDownloadLayer();
        download_->create(4);
        for (const QuestStageDownloads::File& f :
             QuestStageDownloads::list(gd->questJson[0], gd->userDeck, gd->questDeckIndex, gd->tutorialInProgress))
            download_->Add_QueueRequest(f.type, f.name.c_str());
        download_->start();
        addChild(download_);
        scheduleUpdate();
    }

    void update(float) override {
        if (!download_) return;
        const int s = download_->checkEnd();
        if (s != DownloadQueueState_Done && s != DownloadQueueState_Cancelled) return;
        // Stops the polling first, so a finished download triggers one scene change, not one per
        // frame.
        unscheduleUpdate();
        const bool tutorial = gameData::getInstance()->tutorialInProgress;
        if (s == DownloadQueueState_Done) SceneRoutes::replace(SceneId::Quest);
        else SceneRoutes::replace(resume_ || tutorial ? SceneId::Start : SceneId::Mypage);
    }

private:
    // A failed or empty supporters reply does not end the chain: the object stays empty and the
    // start call still goes out, with supporter 0 if the list then holds nobody.
    void onSupporters(kite::Ref* o) {
        auto* reply = static_cast<r4CCData*>(o);
        picojson::object supporters;
        if (reply && reply->tag == 200 && reply->length > 1)
            supporters = JSON::JSONParse(reinterpret_cast<const char*>(reply->data), reply->length - 1);
        if (reply) reply->release();
        int32_t friends = 0, members = 0;
        const int32_t friendPoints = HelperListRules::groupPoints(supporters, "fellow_users", friends);
        const int32_t memberPoints = HelperListRules::groupPoints(supporters, "guild_users", members);
        const int tab = HelperListRules::initialTab(friends, members, friendPoints, memberPoints);
        HelperListRules::fill(*list_, supporters, HelperListRules::maskOfTab(tab), friends, members);
        HelperListRules::sort(*list_, HelperListRules::kDefaultOrder);
        const int32_t supporter = list_->count > 0 ? HelperListRules::userIdOf(list_->records[0]) : 0;
        gameData* gd = gameData::getInstance();
        const std::string path = QuestStartRules::startPath(gd->stageId, 0);
        const std::string body = QuestStartRules::startBody(supporter);
        HttpConnection::connect(screen_, zephraBase::Net::WebRequest::kPOST, gameData::Get_HostUrl().c_str(),
                                path.c_str(), body.c_str(), this, callfuncO_selector(HandOver::onStart),
                                HttpResultKind_Data, true, false, true, -1);
    }

    void onStart(kite::Ref* o) {
        auto* reply = static_cast<r4CCData*>(o);
        picojson::object stage;
        const bool ok = reply && reply->tag == 200 &&
                        QuestStartRules::readStageData(reinterpret_cast<const char*>(reply->data), reply->length, stage);
        if (reply) reply->release();
        if (!ok) {
            // No stage data: nothing taken, nothing saved.
            Print_Msg(3, kSource, __LINE__, "stage %d: no start reply", gameData::getInstance()->stageId);
            return;
        }
        gameData* gd = gameData::getInstance();
        // The first record is still the supporter named in the start call, since list_ is filled
        // and sorted in onSupporters and not changed afterwards. An empty list gives a null
        // pointer, and with it supporter id 0 and an empty support object.
        const HelperCell* chosen = list_->count > 0 ? &list_->records[0] : nullptr;
        gd->Set_QuestJson(0, stage);
        gd->Set_QuestJson(1, chosen && !(chosen->relation & HelperCell::kFriend) ? HelperListRules::supportData(*chosen)
                                                                               : picojson::object());
        gd->questDeckIndex = gd->userDeck.mainDeckIndex;
        gd->supporterUserId = chosen ? HelperListRules::userIdOf(*chosen) : 0;
        gd->questResume.supporterUserId = gd->supporterUserId;
        gd->questStartLevel = gd->userProfile.level;
        const std::string name = JSON::getString(stage, "name");
        FixedText::copy(gd->stageName, name);
        gd->questCost = JSON::getInteger(stage, "cost");
        // Uses the cost just read from the reply, so it has to follow the line above: 50 stamina
        // and a cost of 8 leave 42.
        gd->userProfile.stamina -= gd->questCost;
        // A new stage starts from its first square, not from an old record.
        gd->resumeStored = false;
        // Saved once the fields above describe the new stage, and before the download, so an
        // interrupted download still comes after the save.
        gd->Save_QuestData(RESTORE_STAGE_STARTED);
        download();
    }

    // Does nothing when no layer is held; clearing the pointer at the end lets download() and the
    // destructor both call it.
    void dropDownload() {
        if (!download_) return;
        download_->release();
        download_->removeFromParentAndCleanup(true);
        delete download_;
        download_ = nullptr;
    }

    ResourcesDownloadLayer* download_ = nullptr;
    bool resume_ = false;
    kite::Node* screen_ = nullptr;
    std::unique_ptr<HelperList> list_{new HelperList()};
};

// Looks for the worker's tag among the layer's children, so a second hand-over is refused for as
// long as the first worker stays attached.
kite::Node* screen() {
    zephraBase::ZPSceneBaseLayer* layer = zephraBase::ZPSceneBaseLayer::current();
    if (!layer || layer->getChildByTag(kTag)) return nullptr;
    return layer;
}

}  // namespace

namespace QuestHandOver {

bool startStage(int stageId) {
    kite::Node* at = screen();
    if (!at) return false;
    HandOver* h = HandOver::make(false);
    at->addChild(h, kZ, kTag);
    if (h->start(at, stageId)) return true;
    // The request did not go out, so the node has nothing to wait for; removing it frees the tag
    // for another attempt.
    h->removeFromParent();
    return false;
}

bool resumeStage() {
    kite::Node* at = screen();
    if (!at) return false;
    HandOver* h = HandOver::make(true);
    at->addChild(h, kZ, kTag);
    h->download();
    return true;
}

}  // namespace QuestHandOver
