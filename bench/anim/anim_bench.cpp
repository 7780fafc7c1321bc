// Reading an animation file and advancing a player: a 60-frame animation of
// 24 parts, each state carrying a command, parsed whole and played a tick at
// a time (a frame re-targets the existing part sprites, never makes nodes).
#include <benchmark/benchmark.h>

#include <string>

#include "Animation/SSBinaryLoader.h"
#include "Animation/SSImageList.h"
#include "Animation/SSPlayer.h"
#include "engine/kite.h"
#include "fixtures/ssd/SsdWriter.h"

namespace {

std::string bigFile() {
    ssdfix::Anim a;
    a.fps = 30;
    a.images = {"a.png", "b.png"};
    for (int p = 0; p < 24; ++p) a.parts.push_back({"part" + std::to_string(p), static_cast<int16_t>(p % 2)});
    a.frames.resize(60);
    for (auto& f : a.frames)
        for (int p = 0; p < 24; ++p) {
            ssdfix::State s(static_cast<int16_t>(p), 0, 0, 32, 32);
            s.userData = "se,QVSE01";
            f.push_back(s);
        }
    return ssdfix::encode(a);
}

void BM_LoadFromBinary(benchmark::State& state) {
    const std::string bytes = bigFile();
    for (auto _ : state) {
        SSBinaryLoader* l = SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(l);
        delete l;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadFromBinary);

void BM_PlayerTick(benchmark::State& state) {
    kite::Director::getInstance()->setContentScaleFactor(2);
    const std::string bytes = bigFile();
    SSBinaryLoader* l = SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size());
    SSImageList images;  // no textures: every state is skipped after its lookup
    SSPlayer* p = SSPlayer::create(l->getData(), &images);
    p->setBinaryLoader(l);
    p->retain();
    for (auto _ : state) p->update(1.0f / 60);
    p->release();
}
BENCHMARK(BM_PlayerTick);

}  // namespace
BENCHMARK_MAIN();
