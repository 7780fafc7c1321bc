// Shared pieces of the sound tests: WAV bytes of a given length, a listener
// that records what reaches it and on which thread, and a PCM stream that
// hands out a fixed number of buffers.
#pragma once
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/sound/ZPSoundStream.h"

namespace sound_test {

// A mono 16-bit WAV file of `ms` milliseconds at 8000 Hz.
inline std::string wavBytes(unsigned ms) {
    const uint32_t rate = 8000, byteRate = rate * 2;
    uint32_t data = byteRate * ms / 1000;
    std::string b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<char>(v)); b.push_back(static_cast<char>(v >> 8)); };
    b += "RIFF";
    u32(36 + data);
    b += "WAVE";
    b += "fmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(byteRate);
    u16(2);
    u16(16);
    b += "data";
    u32(data);
    b.append(data, '\0');
    return b;
}

struct Heard {
    zephraBase::Sound::SoundDeviceEvent::tagDEVICE_EVENT event;
    int slot;
    std::thread::id thread;
};

class Recorder : public zephraBase::Sound::Device::DeviceEventListener {
public:
    void soundDeviceEvent(zephraBase::Sound::SoundDeviceEvent::tagDEVICE_EVENT event,
                          const zephraBase::Sound::DeviceEventArg* arg) override {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.push_back({event, arg ? arg->slot : -1, std::this_thread::get_id()});
    }
    std::vector<Heard> heard() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return heard_;
    }
    size_t count(zephraBase::Sound::SoundDeviceEvent::tagDEVICE_EVENT e) const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (auto& h : heard_) n += h.event == e;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        heard_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Heard> heard_;
};

// PCM from memory: `buffers` buffers of `bytes` bytes each, then none.
// Rewinding (seek to 0) starts the buffers over.
class PcmStream : public zephraBase::Sound::SoundStream {
public:
    PcmStream(unsigned type, int channels, int buffers, int bytes)
        : type_(type), channels_(channels), left_(buffers), total_(buffers), data_(static_cast<size_t>(bytes), 0) {}

    unsigned getStreamType() override { return type_; }
    int getChannels() override { return channels_; }
    int getSampleRate() override { return 44100; }
    int getBitsPerSample() override { return 16; }
    void* getPcmData() override {
        if (left_ <= 0) return nullptr;
        --left_;
        ++handedOut;
        return data_.data();
    }
    int getBufferSize() override { return static_cast<int>(data_.size()); }
    void setLoopInt(int count) override { loops = count; }
    void seek(int64_t position) override {
        if (position == 0) left_ = total_;
        ++seeks;
    }
    void dispose() override {}
    int getStreamStat() override { return 0; }
    int getContainerFormat() override { return 0; }
    bool attachStream(zephraBase::IO::Stream*, unsigned, int) override { return false; }

    int handedOut = 0;
    int seeks = 0;
    int loops = 1;

private:
    unsigned type_;
    int channels_;
    int left_, total_;
    std::vector<char> data_;
};

}  // namespace sound_test
