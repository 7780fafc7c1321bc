// The character room's data field: 7 x 5 tiles on a plane tilted back by an
// orbit camera, 35 hit zones in screen space (not tilted) that a swipe is
// tested against, the burst and the particle of a collected cell flying to
// the segment counter in the upper right, and that counter.
//
//   TakeData* field = TakeData::create();
//   field->createUI(scene);
//   field->setPosition({0, 0});
//   field->setData(grid.current);               // keeps the scene's grid, shows every cell
//   field->setCounter(segment, totalSegment);   // rolls into place from segment - 1
//   roomTop->addChild(field, 3, 100000);
//   ...
//   field->setReportPending(true);              // a report is out: no collection until its reply
//   int segment = field->getDataCount();        // the counter's target, with every collection
//
// A collection: the touch marks the cell taken at once (it cannot be taken
// twice); its amount reaches the counter (held to 0 to 999999), the running
// total (not held) and the scene's grid (level and amount 0) when its
// particle lands, 0.54 s later, or at once with landParticles().
//
// Children: the seven texture batches, the plane (tag 1: tiles tagged by
// position at z 10 + position, the backdrop at z 0, collection and opening
// animations tagged 20000 + position at z 100), the hit zones (tags 10000 +
// position), the particles (tags 100000 + position), the counter (z 100).
// Animation slots 20 (the backdrop) and 21 + position. Autoreleased, owned
// by the room's top layer; the scene's grid must outlive the field. Game
// thread only.
#pragma once
#include <cstdint>

#include "Common/RoomGrid.h"
#include "engine/Layer.h"

class r4Counter;
namespace kite {
class Sprite;
class Texture2D;
}  // namespace kite

class TakeData : public kite::Layer {
public:
    static constexpr int kTagPlane = 1;
    static constexpr int kTagZoneBase = 10000;
    static constexpr int kTagAnimationBase = 20000;
    static constexpr int kTagParticleBase = 100000;
    static constexpr int kSlotBackdrop = 20;
    static constexpr int kSlotCellBase = 21;
    static constexpr int kAnimBackdrop = 109;   // SS_MIVETROOM_BASEBG
    static constexpr int kAnimTakeFirst = 104;  // SS_MIVETROOM_DATAGET1 .. 5 (108)
    static constexpr int kAnimUnlock = 115;     // SS_MIVETROOM_UNLOCKDATA
    static constexpr int kSeTake = 103;
    static constexpr int kSeTakeHigh = 105;     // grade 4 and 5
    static constexpr int kSeLanded = 104;
    static constexpr int kSeUnlock = 46;
    static constexpr float kParticleToX = 268;
    static constexpr float kParticleToY = 390;
    static constexpr const char* kParticle = "mivvet_particle.png";

    static TakeData* create();
    bool init() override;

    void createUI(kite::Node* owner);
    // grid: the scene's current grid (35 cells), kept; the field copies it
    // with levels clamped into [-1, 5] and shows it.
    void setData(GRID_DATA* grid);
    void reset();
    void setCounter(int segment, int64_t total);
    int getDataCount() const;
    int64_t getExp() const { return total_; }
    // The sum of the amounts of the cells that can be collected.
    int getSumSegment() const;
    void unlockDataField(int position);
    // An integer in [a, b] from lrand48 (RoomGrid::scaledRandom).
    static int getRandom(int a, int b);
    static float changePostionX2(float y, int column) { return RoomGrid::changePostionX2(y, column); }

    // ---- the swipe
    void touchProcedure(const kite::Vec2& point, bool moving);
    void setAnimation(int position);
    void changeImage(kite::Node* tile);
    void spriteMoveFinished2(kite::Node* particle);
    // Lands every particle still flying (its amount counted now), so a
    // report never misses a cell that was taken.
    void landParticles();
    void setReportPending(bool pending) { reportPending_ = pending; }
    bool isReportPending() const { return reportPending_; }

    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

    // ---- what the scene and tests read
    const MONO_TAKE_DATA& getMono(int position) const { return mono_[position]; }
    const GRID_DATA& getCell(int position) const { return grid_[position]; }
    kite::Node* getPlane() const;
    kite::Sprite* getTile(int position) const;
    kite::Node* getZone(int position) const;
    r4Counter* getCounter() const { return counter_; }
    const kite::Vec2& getLastPoint() const { return lastPoint_; }

private:
    void startLayer(kite::Node* plane);
    // The amount of a taken cell counted: counter, running total, both grids.
    void land(int position);
    void runPulse(kite::Sprite* tile);
    kite::Texture2D* textureOfLevel(int level) const;

    GRID_DATA grid_[RoomGrid::kCells];
    GRID_DATA* sceneGrid_ = nullptr;
    MONO_TAKE_DATA mono_[RoomGrid::kCells];
    bool taken_[RoomGrid::kCells] = {};  // taken, its amount not yet counted
    kite::Texture2D* textures_[7] = {};  // blank, grades 1 to 4, red, particle
    r4Counter* counter_ = nullptr;
    int64_t total_ = 0;
    kite::Vec2 lastPoint_;
    bool reportPending_ = false;
};
