/*
 * Turns a card picture's file name into a sprite: the file is fetched or only looked up, its cache
 * path is resolved, the sprite is created. Failure at a step gives null.
 */
#include "Widgets/CardPicture.h"

#include <string>

#include "Resources/ResourceManager.h"
#include "engine/Sprite.h"

kite::Sprite* CardPicture::sprite(const char* fileName, bool fetchMissing) {
    if (!fileName || !*fileName) return nullptr;
    const bool cached = fetchMissing ? ResourceManager::fetch(RESOURCE_TYPE_CARD, fileName)
                                     : ResourceManager::check(RESOURCE_TYPE_CARD, fileName);
    if (!cached) return nullptr;
    const std::string path = ResourceManager::getCachePath(RESOURCE_TYPE_CARD, fileName);
    return path.empty() ? nullptr : kite::Sprite::create(path);
}
