/*
 * Runs the resource check as a state machine stepped by update. Start_Check requests the timestamp
 * list; its reply loads the saved record and schedules update, which examines the types, deletes
 * stale files, downloads those again, then requests the list of optional downloads, waits for it
 * and finishes. record_, entries_ and deleted_ carry the results from step to step. The record is
 * saved only in finish, just before the owner's callback, so a check dropped earlier leaves the
 * saved record as it was.
 */
#include "Resources/ResourceCheckView.h"

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Resources/InfoList.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "engine/String.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/threading/ZPGameThread.h"

using zephraBase::Net::WebRequest;

namespace {

// Shared by all views; while it is null, now() takes the time from UtilFunc.
ResourceCheckView::Clock g_clock = nullptr;

long now() { return g_clock ? g_clock() : UtilFunc::getCurrentTime(false); }

// Anything but a string, null included, reads as empty text, so the reply handlers need no null
// test.
const char* textOf(kite::Ref* reply) {
    auto* s = dynamic_cast<kite::String*>(reply);
    return s ? s->getCString() : "";
}

}  // namespace

void ResourceCheckView::setClock(Clock clock) { g_clock = clock; }

ResourceCheckView* ResourceCheckView::create() {
    auto* view = new ResourceCheckView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    return static_cast<ResourceCheckView*>(view->autorelease());
}

ResourceCheckView::~ResourceCheckView() {
    // Both requests name this object as the target of their reply, so they are cancelled before it
    // goes away.
    HttpConnection::cancel(this, callfuncO_selector(ResourceCheckView::timestampReply), false);
    HttpConnection::cancel(this, callfuncO_selector(ResourceCheckView::downloadListReply), false);
    dropDownloadLayer();
}

uint32_t ResourceCheckView::getCheckTime(int type) const {
    return type >= 0 && type < ResourceCheckRules::kTypeCount ? record_.check[type] : 0;
}

void ResourceCheckView::Start_Check(kite::Node* owner, kite::SEL_CallFunc callback) {
    ZP_ASSERT_GAME_THREAD();
    owner_ = owner;
    callback_ = callback;
    // Removing the old holder first keeps a repeated start from stacking two under the same tag.
    removeChildByTag(kTagBusyHolder, true);
    if (kite::Layer* holder = kite::Layer::create()) addChild(holder, 0, kTagBusyHolder);
    requestTimestamps();
}

void ResourceCheckView::Download_Resource(ResourcesDownloadLayer* layer) {
    ZP_ASSERT_GAME_THREAD();
    if (!layer) return;
    // This only queues the entries; starting the layer is left to the caller.
    for (const DownloadInfo& d : InfoList::entries()) layer->Add_QueueRequest(d.type, d.name.c_str());
}

void ResourceCheckView::requestTimestamps() {
    // Results of an earlier check are dropped here, because later steps append to both lists.
    entries_.clear();
    deleted_.clear();
    dropDownloadLayer();
    std::string url = gameData::Get_HostResUrl() + "resources/timestamp.json";
    HttpConnection::requestUrl(owner_, WebRequest::kGET, url.c_str(), nullptr, this,
                               callfuncO_selector(ResourceCheckView::timestampReply));
}

void ResourceCheckView::timestampReply(kite::Ref* reply) {
    ZP_ASSERT_GAME_THREAD();
    const char* text = textOf(reply);
    double serverVersion = 0;
    replyText_.clear();
    reply_.clear();
    if (*text) {
        // The text is copied because examineStep still tests it in later frames; empty text there
        // means no list came.
        replyText_ = text;
        reply_ = JSON::JSONParse(replyText_.c_str(), replyText_.size());
        serverVersion = JSON::getDouble(reply_, "version");
    }
    record_ = ResourceCheckRules::readRecord(
        AppDatabase::DB_GetData(ResourceCheckRules::kRecordTable, ResourceCheckRules::kRecordColumn));
    // applyServerVersion overwrites the version, so the old one is kept for the log line.
    double saved = record_.version;
    if (ResourceCheckRules::applyServerVersion(record_, serverVersion))
        Print_Msg(4, __FILE__, __LINE__, "ResourceCheck -> Old = %lf  New = %lf", saved, serverVersion);
    showBusy();
    state_ = kStateExamine;
    typeCounter_ = 0;
    scheduleUpdate();
}

void ResourceCheckView::showBusy() {
    // The holder made by Start_Check is where the animation hangs, so deleteStep clears both by
    // removing the holder.
    kite::Node* holder = getChildByTag(kTagBusyHolder);
    if (!holder) return;
    SSPlayer* busy = SSController::load(kBusySlot, kBusyAnimation, nullptr);
    if (!busy) return;
    busy->setTag(kTagBusy);
    busy->setLoop(0);
    busy->setPosition(160, 240);
    holder->addChild(busy, kBusyZOrder);
}

void ResourceCheckView::update(float) {
    ZP_ASSERT_GAME_THREAD();
    switch (state_) {
        case kStateExamine:
            examineStep();
            break;
        case kStateDelete:
            deleteStep();
            break;
        case kStateRedownload:
            redownloadStep();
            break;
        case kStateRequestList:
            requestDownloadList();
            break;
        case kStateWaitList:
            // downloadListReply only sets the flag; the move to the finish state happens here, so
            // the owner's callback runs from update and not from inside the reply.
            if (listReceived_) state_ = kStateFinish;
            break;
        case kStateFinish:
            finish();
            break;
        default:
            break;
    }
}

// One type a frame, so a long list never holds the frame loop up.
void ResourceCheckView::examineStep() {
    if (!replyText_.empty() && typeCounter_ < ResourceCheckRules::kTypeCount) {
        const int type = typeCounter_;
        const long t = now();
        if (ResourceCheckRules::isDue(t, record_.check[type])) {
            Print_Msg(4, __FILE__, __LINE__, "check res %s -> %d", ResourceManager::getResouceDirectory(type),
                      static_cast<int>(ResourceCheckRules::hoursSince(t, record_.check[type])));
            // Changes only the record in memory. Clearing by a newer server version has already
            // happened, so those types count as due here and get the new time.
            record_.check[type] = t > 0 ? static_cast<uint32_t>(t) : 0;
            ResourceCheckRules::appendEntries(reply_, type, entries_);
        }
        ++typeCounter_;
    }
    // Tested in the same frame as the last type, so no extra frame is spent. An empty reply goes
    // straight on with no entries: nothing is deleted, but the remaining steps and the owner's
    // callback still run.
    if (replyText_.empty() || typeCounter_ >= ResourceCheckRules::kTypeCount) state_ = kStateDelete;
}

void ResourceCheckView::deleteStep() {
    ResourceCheckRules::deleteStale(zephraBase::IO::Directory::getCacheDirectory(), entries_, deleted_);
    removeChildByTag(kTagBusyHolder, true);
    state_ = kStateRedownload;
    download_ = new ResourcesDownloadLayer();
    download_->create(kDownloadMode);
    // Only files that were deleted are queued, so a listed file that was not in the cache is not
    // fetched here.
    for (const ResourceCheckInfo& e : deleted_) {
        Print_Msg(4, __FILE__, __LINE__, "dl = %s", e.name.c_str());
        download_->Add_QueueRequest(e.type, e.name.c_str());
    }
    download_->start();
    download_->setPosition(0, 0);
    addChild(download_, kDownloadZOrder);
}

void ResourceCheckView::redownloadStep() {
    // A missing layer counts as done, and a cancelled queue moves the check on just as a finished
    // one does; any other state waits for the next frame.
    int s = download_ ? download_->checkEnd() : DownloadQueueState_Done;
    if (s != DownloadQueueState_Done && s != DownloadQueueState_Cancelled) return;
    dropDownloadLayer();
    state_ = kStateRequestList;
}

void ResourceCheckView::requestDownloadList() {
    // Cleared before the request goes out, so a reply delivered during the call would not be lost.
    listReceived_ = false;
    std::string url = gameData::Get_HostResUrl() + "resources/download.json";
    HttpConnection::requestUrl(this, WebRequest::kGET, url.c_str(), nullptr, this,
                               callfuncO_selector(ResourceCheckView::downloadListReply));
    state_ = kStateWaitList;
}

void ResourceCheckView::downloadListReply(kite::Ref* reply) {
    ZP_ASSERT_GAME_THREAD();
    // The old list is replaced even when the reply is empty, so entries of an earlier check do not
    // linger.
    InfoList::clear();
    for (const DownloadInfo& d : ResourceCheckRules::readDownloadList(JSON::JSONParse(textOf(reply))))
        InfoList::add(d.type, d.name);
    listReceived_ = true;
}

void ResourceCheckView::finish() {
    // Saved before the callback, since the owner may destroy this layer there. This also stores
    // the new check times, which keep the examined types from being due again for the next 12
    // hours.
    AppDatabase::DB_SaveData(ResourceCheckRules::writeRecord(record_), ResourceCheckRules::kRecordTable,
                             ResourceCheckRules::kRecordColumn);
    unscheduleUpdate();
    // Done before the call: the owner may end its scene, and this layer with it.
    state_ = kStateDone;
    if (owner_ && callback_) (owner_->*callback_)();
}

void ResourceCheckView::dropDownloadLayer() {
    if (!download_) return;
    download_->release();
    if (download_->getParent()) download_->removeFromParentAndCleanup(true);
    delete download_;
    download_ = nullptr;
}
