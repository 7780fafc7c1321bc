// The parsed model of one animation file (".ssd"): parts, frames of part
// states with optional user data, the frame rate and the coordinate ratio.
//
//   SSBinaryLoader* loader = SSBinaryLoader::Load_FromBinary(bytes, n);
//   const SSData& d = *loader->getData();
//   for (const SSFrame& f : d.frames) for (const SSState& s : f.states) use(s.part, s.userData.get());
//
// Owned by one SSBinaryLoader; every index in it has been checked against
// the tables it names (state part < part count, part image < image count).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The command record a state may carry; its text is read by SSUserDataManager.
struct SSUserData {
    int16_t values[7] = {0, 0, 0, 0, 0, 0, 0};  // kept, not used
    std::string text;                            // empty: no text
};

struct SSState {
    int16_t part = 0;
    uint16_t flags = 0;  // bit 0 flip x, bit 1 flip y
    int16_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int16_t posX = 0, posY = 0;  // y downward in the file
    int16_t anchorX = 0, anchorY = 0;
    int16_t opacity = 0;  // low byte used
    int16_t reserved = 0;
    float rotation = 0;  // degrees, counter-clockwise positive
    float scaleX = 0, scaleY = 0;
    std::unique_ptr<SSUserData> userData;  // null when the state has none
};

struct SSFrame {
    std::vector<SSState> states;  // drawing order
};

struct SSPart {
    std::string name;
    int16_t id = 0;
    int16_t value2 = 0;  // kept, not used
    int16_t imageIndex = 0;
};

struct SSData {
    int16_t trailer1 = 0, trailer2 = 0;  // kept, not used
    int16_t fps = 0;
    std::vector<SSPart> parts;
    std::vector<SSFrame> frames;
    bool hasRatio = false;
    int16_t ratio = 100;  // hundredths

    int partCount() const { return static_cast<int>(parts.size()); }
    int frameCount() const { return static_cast<int>(frames.size()); }
    // The factor applied to every length and position before the content scale.
    float ratioFactor() const { return hasRatio ? ratio / 100.0f : 1.0f; }
};
