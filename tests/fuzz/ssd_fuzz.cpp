// Animation files (.ssd): the binary loader and every table it exposes.
#include "Animation/SSBinaryLoader.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(ssd) {
    SSBinaryLoader* loader = SSBinaryLoader::Load_FromBinary(data, size);
    if (!loader) return 0;
    for (int i = 0; i < loader->getImageCount(); ++i) loader->getImageName(i);
    delete loader;
    return 0;
}
