/*
 * Supplies a job's optional hooks; by default a cancelled job returns 1, so the pool deletes it.
 */
#include "zephra/base/threading/ArtilleryDelegate.h"

namespace zephraBase {
namespace Threading {

ArtilleryDelegate::~ArtilleryDelegate() = default;

void ArtilleryDelegate::enqueueFromArtillery() {}

int ArtilleryDelegate::cancelFromArtillery() { return 1; }

}  // namespace Threading
}  // namespace zephraBase
