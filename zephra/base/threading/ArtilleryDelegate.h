// A job for the framework's worker thread (the Artillery).
//
//   class Job : public zephraBase::Threading::ArtilleryDelegate {
//       void awakeFromArtillery() override { ...work, on the worker... }
//       int doneFromArtillery() override { return 1; }  // the pool deletes it
//   };
//   Artillery::getInstance()->schedule(new Job, Artillery::kBack);
//
// awakeFromArtillery and doneFromArtillery run on the worker thread, one job
// at a time, with no pool lock held (a job may schedule further jobs).
// cancelFromArtillery runs on the cancelling thread with the queue lock held.
#pragma once

namespace zephraBase {
namespace Threading {

class ArtilleryDelegate {
public:
    virtual ~ArtilleryDelegate();
    // Never called by the pool.
    virtual void enqueueFromArtillery();
    // The job's work.
    virtual void awakeFromArtillery() = 0;
    // Right after awakeFromArtillery; nonzero: the pool deletes the job.
    virtual int doneFromArtillery() = 0;
    // The job was cancelled before it ran; nonzero: the pool deletes it.
    virtual int cancelFromArtillery();
};

}  // namespace Threading
}  // namespace zephraBase
