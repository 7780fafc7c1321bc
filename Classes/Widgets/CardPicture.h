// Card pictures for the deck and card lists: one texture a file, shared by
// every sprite of that file (a list of a thousand cards names a few dozen
// pictures), read from the cache directory where the resource catalogue
// keeps card pictures (resource type 1).
//
//   kite::Sprite* s = CardPicture::sprite("fairy_101_1_l3.jpg", true);    // fetched when missing (blocking)
//   kite::Sprite* t = CardPicture::sprite("fairy_101_1_t1.jpg", false);   // cached only: null when missing
//
// Names come from card ids; only plain file names are opened (the
// catalogue refuses others). A file that is not a picture gives null.
// Autoreleased sprites. Game thread only.
#pragma once

namespace kite {
class Sprite;
}

class CardPicture {
public:
    static kite::Sprite* sprite(const char* fileName, bool fetchMissing);
};
