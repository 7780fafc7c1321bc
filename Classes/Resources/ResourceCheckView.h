// The resource check of every start-up: an invisible layer that compares the
// cache with the resource server's timestamp list, deletes the cached files
// the server has replaced, fetches them again, reads the list of optional
// downloads, saves its check record and calls its owner back.
//
//   ResourceCheckView* check = ResourceCheckView::create();
//   addChild(check, 300, 3);                                   // the owner's scene keeps it
//   check->Start_Check(this, callfunc_selector(StartScene::_Callback_CheckResource));
//   ...
//   ResourceCheckView::Download_Resource(layer);               // later: queue the optional downloads
//
// Flow, one step a frame: 0 examine one resource type a frame (a type is due
// after more than 12 hours, or at once when the list's version grew:
// ResourceCheckRules) -> 1 delete the stale files and start fetching them
// again (download layer, mode 3) -> 2 wait for it (done or cancelled) -> 3
// request "resources/download.json" -> 4 wait for it -> 5 save the record
// ("resourse_checks"/"time_json") and call back -> 99 done, idle.
// - An empty timestamp reply deletes nothing; the record is still saved and
//   the owner still called back.
// - Failed requests are the game-server client's: its dialog is shown and the
//   check goes on only after a reply (Cancel there restarts the game).
// - A cancelled re-download ends like a finished one; the missing files are
//   fetched when next loaded.
// After the callback the layer stays, idle, until its scene ends. Destroying
// it drops its pending replies and its download layer. Game thread only
// (checked in debug builds).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Resources/ResourceCheckInfo.h"
#include "Resources/ResourceCheckRules.h"
#include "engine/Layer.h"

class ResourcesDownloadLayer;

class ResourceCheckView : public kite::Layer {
public:
    enum State : int {
        kStateExamine = 0,
        kStateDelete = 1,
        kStateRedownload = 2,
        kStateRequestList = 3,
        kStateWaitList = 4,
        kStateFinish = 5,
        kStateDone = 99,
    };
    // The child that holds the busy animation, and the animation itself.
    static constexpr int kTagBusyHolder = 0;
    static constexpr int kTagBusy = 102;
    static constexpr int kBusySlot = 1023;
    static constexpr int kBusyAnimation = 4;  // "cmm_indicator_anim.ssd"
    static constexpr int kBusyZOrder = 999;
    static constexpr int kDownloadZOrder = 10;
    static constexpr int kDownloadMode = 3;

    // The seconds since the epoch the check calls "now".
    typedef long (*Clock)();
    // Null: the system clock (UtilFunc::getCurrentTime). For tests.
    static void setClock(Clock clock);

    static ResourceCheckView* create();
    ~ResourceCheckView() override;

    // Remembers the owner (not retained) and its callback, adds the busy
    // animation's holder and requests the timestamp list.
    void Start_Check(kite::Node* owner, kite::SEL_CallFunc callback);
    // Queues every InfoList entry on the layer; a null layer queues nothing.
    static void Download_Resource(ResourcesDownloadLayer* layer);

    void update(float dt) override;

    // The replies (kite::String, autoreleased).
    void timestampReply(kite::Ref* text);
    void downloadListReply(kite::Ref* text);

    // ---- state, for tests
    int getState() const { return state_; }
    int getTypeCounter() const { return typeCounter_; }
    double getListVersion() const { return record_.version; }
    uint32_t getCheckTime(int type) const;
    const std::vector<ResourceCheckInfo>& getEntries() const { return entries_; }
    const std::vector<ResourceCheckInfo>& getDeleted() const { return deleted_; }
    ResourcesDownloadLayer* getDownloadLayer() const { return download_; }
    bool isDownloadListReceived() const { return listReceived_; }

private:
    ResourceCheckView() = default;
    void requestTimestamps();
    void examineStep();
    void deleteStep();
    void redownloadStep();
    void requestDownloadList();
    void finish();
    void dropDownloadLayer();
    void showBusy();

    kite::Node* owner_ = nullptr;
    kite::SEL_CallFunc callback_ = nullptr;
    ResourcesDownloadLayer* download_ = nullptr;  // owned
    int state_ = kStateExamine;
    int typeCounter_ = 0;
    ResourceCheckRules::Record record_;
    std::string replyText_;
    picojson::object reply_;
    std::vector<ResourceCheckInfo> entries_;
    std::vector<ResourceCheckInfo> deleted_;
    bool listReceived_ = false;
};
