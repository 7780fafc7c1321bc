/*
 * Feeds a ring of file requests through the resource cache one at a time while showing a loading
 * display. Add_QueueRequest() writes at tail_; update() hands the entry at head_ to fetchStep()
 * and runs only in the Running state. An asynchronous reply comes back through queueRequestRecv(),
 * which stores the file, advances head_ and sets Running again. A failure leaves head_ in place
 * and opens a dialog whose buttons choose the next state. The expected order is create(),
 * Add_QueueRequest(), start(), then polling checkEnd() and finally release().
 */
#include "Resources/ResourcesDownloadLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/PrintMsg.h"
#include "Common/StorageMessage.h"
#include "Common/UtilFunc.h"
#include "Http/HttpConnection.h"
#include "Http/r4CCData.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "engine/kite.h"
#include "zephra/base/threading/ZPGameThread.h"

namespace {

// Animation numbers of the built-in table.
constexpr int kAnimNowLoading = 1;
constexpr int kAnimDownloading = 2;
constexpr int kAnimGauge = 3;
constexpr int kAnimDownloading2 = 5;
constexpr int kAnimGauge2 = 6;
constexpr int kAnimRunner = 81;

// Message ids of the retry dialog.
constexpr int kMsgTitle = 11;
constexpr int kMsgText = 12;
constexpr int kMsgCancel = 14;
constexpr int kMsgRetry = 4;

}  // namespace

// The array has to keep eight names because addRunner() draws its index with a mask of 7. Index 0
// is the placeholder itself, and drawing it means the built-in images stay as they are.
const char* const ResourcesDownloadLayer::kRunnerTextures[8] = {
    "chibi_h_00000000_l.png", "chibi_d_00001001_l.png", "chibi_d_00005001_l.png", "chibi_d_00003001_l.png",
    "chibi_d_00002001_l.png", "chibi_d_00004001_l.png", "chibi_h_00004001_l.png", "chibi_h_00002001_l.png",
};

// The ring has no initializer of its own, and Add_QueueRequest() takes an empty name to mean a
// slot that was never written, so it must start zeroed.
ResourcesDownloadLayer::ResourcesDownloadLayer() { std::memset(ring_, 0, sizeof ring_); }

ResourcesDownloadLayer::~ResourcesDownloadLayer() { dropFetch(); }

// Takes back the reply callback so that it can't reach a layer that is released or deleted. The
// connection's owner node is forgotten only when it is this layer, which leaves another node's
// ownership alone.
void ResourcesDownloadLayer::dropFetch() {
    HttpConnection::cancel(this, callfuncO_selector(ResourcesDownloadLayer::queueRequestRecv), false);
    if (HttpConnection::getOwnerNode() == this) HttpConnection::forgetOwner();
}

void ResourcesDownloadLayer::create(int mode) {
    init();
    setTouchEnabled(true);
    mode_ = mode;
    setPosition(0, 0);
    setContentSize(kite::Size(320, 480));
    setVisible(false);
    switch (mode) {
        case 1:
            addLoading(kAnimNowLoading, 198, 240);
            break;
        case 3:
            if (auto* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) addChild(dark);
            addRunner(70, 210, true);
            addLoading(kAnimDownloading2, 160, 240);
            addGauge(kAnimGauge2, 204, 235);
            addLabel(236, 238);
            break;
        case 4:
            if (auto* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) addChild(dark);
            addRunner(106, 210, true);
            addLoading(kAnimNowLoading, 198, 240);
            break;
        case 5:
            addLoading(kAnimDownloading, 160, 2);
            addGauge(kAnimGauge, 160, 2);
            addLabel(245, 12);
            break;
        default:
            break;
    }
    // The counts restart here, so files have to be queued after create() for the gauge to include
    // them.
    fetched_ = 0;
    queued_ = 0;
    state_ = DownloadQueueState_Waiting;
}

void ResourcesDownloadLayer::addLoading(int number, float x, float y) {
    SSPlayer* p = SSController::load(kSlotLoading, number, nullptr);
    if (!p) return;
    p->setLoop(0);
    p->setPosition(x, y);
    p->setTag(kTagLoading);
    addChild(p);
}

void ResourcesDownloadLayer::addGauge(int number, float x, float y) {
    SSPlayer* p = SSController::load(kSlotGauge, number, nullptr);
    if (!p) return;
    p->setLoop(1);
    // With step 0 the frame is set from outside: queueRequestRecv() uses the percentage as the
    // frame number.
    p->setStep(0);
    p->setFrameNo(0);
    p->setPosition(x, y);
    p->setTag(kTagGauge);
    addChild(p);
}

void ResourcesDownloadLayer::addLabel(float x, float y) {
    kite::LabelAtlas* label = kite::LabelAtlas::create("", "font22.png", 9, 9, '*');
    if (!label) return;
    label->setPosition(x, y);
    label->setTag(kTagLabel);
    addChild(label);
}

void ResourcesDownloadLayer::addRunner(float x, float y, bool drawTexture) {
    const char* const* images = nullptr;
    if (drawTexture) {
        const char* drawn = kRunnerTextures[lrand48() & 7];
        // A drawn texture that is not cached yet would be fetched on the
        // spot; the placeholder shows instead.
        if (std::strcmp(drawn, kPlaceholderTexture) != 0 && ResourceManager::check(RESOURCE_TYPE_CHIBI, drawn)) {
            // The order matters: the built-in list is copied first, the placeholder's name is then
            // replaced in that copy, and only then is the list fetched for load(). If this branch
            // is skipped, images stays null and load() gets no replacement list.
            SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimRunner));
            SSimageListTemp::Replace_Name(kPlaceholderTexture, drawn);
            images = SSimageListTemp::Get_ImageList();
        }
    }
    SSPlayer* p = SSController::load(kSlotRunner, kAnimRunner, images);
    if (!p) return;
    p->setLoop(0);
    p->setPosition(x, y);
    p->setTag(kTagRunner);
    addChild(p);
}

// False is not always an error: a file that is already cached or already in the ring is turned
// down without a log line, while a bad name or a full queue is logged.
bool ResourcesDownloadLayer::Add_QueueRequest(int type, const char* name) {
    ZP_ASSERT_GAME_THREAD();
    if (!name || !*name) return false;
    if (std::strlen(name) > static_cast<size_t>(kMaxName) || ResourceManager::getCacheName(type, name).empty()) {
        Print_Msg(3, __FILE__, __LINE__, "refused queue entry %d \"%s\"", type,
                  ResourceManager::printable(name).c_str());
        return false;
    }
    if (ResourceManager::check(type, name)) return false;
    // Every entry written so far, fetched or not, still holds its name.
    for (const Entry& e : ring_)
        if (e.name[0] && e.type == type && std::strcmp(e.name, name) == 0) return false;
    // One slot always stays free, because head_ == tail_ already means empty. With head_ 0 and
    // tail_ 1499, next wraps to 0 and the entry is refused, so at most 1,499 can wait.
    int next = (tail_ + 1) % kRingSize;
    if (next == head_) {
        Print_Msg(3, __FILE__, __LINE__, "queue full, refused %d \"%s\"", type, name);
        return false;
    }
    Entry& e = ring_[tail_];
    e.type = type;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    tail_ = next;
    ++queued_;
    return true;
}

void ResourcesDownloadLayer::start() {
    ZP_ASSERT_GAME_THREAD();
    // With nothing queued the layer stays hidden but still runs, and the first update() then
    // reports Done, so the caller needs no special case for an empty queue.
    if (isDownload()) setVisible(true);
    state_ = DownloadQueueState_Running;
    scheduleUpdate();
}

void ResourcesDownloadLayer::release() {
    dropFetch();
    unscheduleUpdate();
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    dialogEndState_ = 0;
    state_ = DownloadQueueState_Released;
}

int ResourcesDownloadLayer::gaugePercent() const {
    if (queued_ <= 0) return 0;
    // Multiplying before dividing keeps the integer result useful: 3 of 8 files in a range of 50
    // to 100 gives 50 + 150 / 8 = 68, whereas 3 / 8 first would give 0.
    return gaugeStart_ + fetched_ * (gaugeEnd_ - gaugeStart_) / queued_;
}

void ResourcesDownloadLayer::update(float) {
    ZP_ASSERT_GAME_THREAD();
    // This guard keeps a single request in flight: Fetching waits for the reply and Waiting for
    // the player's choice, and nothing new starts in either.
    if (state_ != DownloadQueueState_Running) return;
    ++frameCount_;
    if (mode_ == 3 || mode_ == 5) {
        if (auto* label = dynamic_cast<kite::LabelAtlas*>(getChildByTag(kTagLabel))) {
            // Sixteen bytes hold the longest int (11 characters), the '<' and the terminating
            // zero.
            char text[16];
            std::snprintf(text, sizeof text, "%d<", gaugePercent());
            label->setString(text);
        }
    }
    // Checked before fetchStep(), so the entry at the head already goes out asynchronously in the
    // same frame that the mode changes.
    if (mode_ == 1 && ResourceManager::check(RESOURCE_TYPE_SSP_IMAGE, kPlaceholderTexture)) {
        addRunner(100, 210, false);
        mode_ = 2;
    }
    fetchStep();
}

void ResourcesDownloadLayer::fetchStep() {
    // Once Done is set, update() returns early, so entries added later wait until start() is
    // called again.
    if (head_ == tail_) {
        setVisible(false);
        state_ = DownloadQueueState_Done;
        return;
    }
    const Entry& e = ring_[head_];
    if (mode_ == 1) {
        ResourceManager::Download(e.type, e.name);
        // Success is judged by the file being in the cache. After a failure head_ doesn't move, so
        // a retry fetches the same entry.
        if (ResourceManager::check(e.type, e.name)) {
            head_ = (head_ + 1) % kRingSize;
        } else {
            showRetryDialog();
            state_ = DownloadQueueState_Waiting;
        }
        return;
    }
    // Set before the request goes out, because queueRequestRecv() stores a reply only in the
    // Fetching state.
    state_ = DownloadQueueState_Fetching;
    if (!ResourceManager::DownloadEx(e.type, e.name, this, callfuncO_selector(ResourcesDownloadLayer::queueRequestRecv),
                                     mode_ == 5)) {
        // Nothing went out (every client slot busy): try again next frame.
        state_ = DownloadQueueState_Running;
    }
}

// The reply carries no entry of its own here; it belongs to the one at head_, which can't move
// while the state is Fetching. Whatever the outcome, a non-null reply is released exactly once.
void ResourcesDownloadLayer::queueRequestRecv(kite::Ref* object) {
    ZP_ASSERT_GAME_THREAD();
    auto* data = static_cast<r4CCData*>(object);
    bool stored = false;
    if (state_ == DownloadQueueState_Fetching && head_ != tail_ && data && data->tag == 200) {
        const Entry& e = ring_[head_];
        // The client appends a zero to every reply; the file is the
        // server's bytes alone.
        const int received = data->length > 0 ? static_cast<int>(data->length) - 1 : 0;
        ResourceManager::save(e.type, e.name, data->data, received);
        if (ResourceManager::check(e.type, e.name)) {
            stored = true;
            head_ = (head_ + 1) % kRingSize;
            ++fetched_;
            // Runs after fetched_ is raised so that the gauge includes this file: the first of
            // four moves it to 25 in the default range.
            if (auto* gauge = dynamic_cast<SSPlayer*>(getChildByTag(kTagGauge))) gauge->setFrameNo(gaugePercent());
            state_ = DownloadQueueState_Running;
        }
    }
    bool fetching = state_ == DownloadQueueState_Fetching;
    if (data) data->release();
    // A reply that arrives in another state is released above but opens no dialog and leaves the
    // state alone.
    if (!stored && fetching) {
        showRetryDialog();
        state_ = DownloadQueueState_Waiting;
    }
}

void ResourcesDownloadLayer::showRetryDialog() {
    // A leftover dialog goes first so that the tag finds the new window, and the end state is
    // cleared because closeDialog() ignores taps while it is set.
    removeChildByTag(kTagDialog, true);
    dialogEndState_ = 0;
    // A file the device could not keep is no communication error.
    const bool storage = ResourceManager::lastSaveFailedForStorage();
    kite::Layer* window = UtilFunc::makeAskWindow(
        kTagDialog, kTagDialogMenu, storage ? StorageMessage::title() : r4MessageManager::Get_Message(kMsgTitle),
        storage ? StorageMessage::text() : r4MessageManager::Get_Message(kMsgText),
        r4MessageManager::Get_Message(kMsgCancel), this, menu_selector(ResourcesDownloadLayer::clickCancel),
        r4MessageManager::Get_Message(kMsgRetry), this, menu_selector(ResourcesDownloadLayer::clickRetry));
    if (!window) {
        Print_Msg(3, __FILE__, __LINE__, "retry dialog could not be built");
        return;
    }
    addChild(window, HttpConnection::kDialogZOrder);
    window->setVisible(true);
    window->setPosition(160, 240);
    window->runAction(UtilFunc::askWindowOpening());
}

void ResourcesDownloadLayer::clickCancel(kite::Ref*) { closeDialog(DownloadQueueState_Cancelled); }

// Going back to Running makes the next update() request the entry still at head_.
void ResourcesDownloadLayer::clickRetry(kite::Ref*) { closeDialog(DownloadQueueState_Running); }

// Only notes the chosen state; dialogClosed() puts it into state_ after the closing animation, so
// checkEnd() doesn't report a cancel while the window is still on screen.
void ResourcesDownloadLayer::closeDialog(int endState) {
    kite::Node* window = getChildByTag(kTagDialog);
    if (!window || dialogEndState_ != 0) return;  // taps after the first
    dialogEndState_ = endState;
    window->stopAllActions();
    if (!window->isRunning()) {
        // Off the screen no animation runs to its end.
        dialogClosed();
        return;
    }
    window->runAction(kite::Sequence::create(
        UtilFunc::askWindowClosing(),
        kite::CallFunc::create(this, callfunc_selector(ResourcesDownloadLayer::dialogClosed)), nullptr));
}

void ResourcesDownloadLayer::dialogClosed() {
    int end = dialogEndState_;
    dialogEndState_ = 0;
    removeChildByTag(kTagDialog, true);
    // Zero means no button was chosen, and the state then stays as it was.
    if (end) state_ = end;
}
