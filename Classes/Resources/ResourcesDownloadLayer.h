// The download queue a scene fills before it shows what may not be cached
// yet: one file at a time, with a loading animation and, in some modes, a
// gauge and a percentage; a file that cannot be stored asks the player to
// retry or cancel.
//
//   layer_ = new ResourcesDownloadLayer();      // the scene owns it
//   layer_->create(3);
//   layer_->Add_QueueRequest(RESOURCE_TYPE_CARD, "card_1001.png");
//   layer_->start();
//   addChild(layer_, 10);
//   ... every frame:
//   int s = layer_->checkEnd();
//   if (s == DownloadQueueState_Done || s == DownloadQueueState_Cancelled) {
//       layer_->release(); removeChild(layer_, true); delete layer_; layer_ = nullptr;
//   }
//
// Modes: 1 blocking fetches (switching to 2, asynchronous, once the
// placeholder mini-character texture is cached), 3 and 4 asynchronous over a
// dark layer, 5 asynchronous with silent retries and no dialog. Names must
// be plain file names of at most 63 characters; anything else, and an entry
// arriving when 1,499 wait already, is refused with one log line. Game
// thread only (checked in debug builds).
#pragma once
#include "engine/Layer.h"

class r4CCData;

enum DownloadQueueState : int {
    DownloadQueueState_Released = 0,
    DownloadQueueState_Waiting = 1,  // created, or a dialog waits for the player
    DownloadQueueState_Running = 2,
    DownloadQueueState_Fetching = 3,
    DownloadQueueState_Done = 4,
    DownloadQueueState_Cancelled = 5,
};

class ResourcesDownloadLayer : public kite::Layer {
public:
    static constexpr int kRingSize = 1500;
    static constexpr int kMaxName = 63;
    // Children of the layer.
    static constexpr int kTagDialog = 2;
    static constexpr int kTagDialogMenu = 3;
    static constexpr int kTagLoading = 8;
    static constexpr int kTagGauge = 9;
    static constexpr int kTagLabel = 10;
    static constexpr int kTagRunner = 32;
    // Animation slots.
    static constexpr int kSlotLoading = 998;
    static constexpr int kSlotGauge = 999;
    static constexpr int kSlotRunner = 1000;
    static constexpr const char* kPlaceholderTexture = "chibi_h_00000000_l.png";
    static const char* const kRunnerTextures[8];

    struct Entry {
        int type;
        char name[kMaxName + 1];
    };

    ResourcesDownloadLayer();
    // Drops the callbacks of any fetch still in flight.
    ~ResourcesDownloadLayer() override;

    // Builds the mode's display (invisible until start); state 1.
    void create(int mode);
    // True when the entry was queued.
    bool Add_QueueRequest(int type, const char* name);
    void start();
    bool isDownload() const { return head_ != tail_; }
    // The percentages the gauge runs between (0 and 100 unless set), for a
    // download shown as one part of a longer one.
    void setGaugeRange(int start, int end) {
        gaugeStart_ = start;
        gaugeEnd_ = end;
    }
    int checkEnd() const { return state_; }
    // Stops, removes every child, state 0. Not Ref::release: the caller
    // deletes the layer itself.
    void release();

    void update(float dt) override;
    // The asynchronous fetch's reply (owned, released here).
    void queueRequestRecv(kite::Ref* data);
    void clickCancel(kite::Ref* sender);
    void clickRetry(kite::Ref* sender);

    // For tests and the gauge's readers.
    int getMode() const { return mode_; }
    int getFrameCount() const { return frameCount_; }
    int getHead() const { return head_; }
    int getTail() const { return tail_; }
    int getFetchedCount() const { return fetched_; }
    int getQueuedCount() const { return queued_; }
    const Entry& entry(int i) const { return ring_[static_cast<unsigned>(i) % kRingSize]; }
    // gauge start + fetched x (end - start) / queued; 0 while nothing is queued.
    int gaugePercent() const;

private:
    void addLoading(int number, float x, float y);
    void addGauge(int number, float x, float y);
    void addLabel(float x, float y);
    void addRunner(float x, float y, bool drawTexture);
    void fetchStep();
    void showRetryDialog();
    void closeDialog(int endState);
    void dialogClosed();
    void dropFetch();

    int frameCount_ = 0;
    int mode_ = 4;
    int tail_ = 0;
    int head_ = 0;
    int fetched_ = 0;
    int queued_ = 0;
    int gaugeStart_ = 0;
    int gaugeEnd_ = 100;
    Entry ring_[kRingSize];
    int state_ = DownloadQueueState_Released;
    int dialogEndState_ = 0;  // the state the closing dialog leaves, 0 while none closes
};
