// A reference-counted text: how a text travels where the engine hands
// objects around (the game-server client gives reply texts to callbacks in
// one).
//
//   kite::String* s = kite::String::create("{\"ok\":1}");   // autoreleased
//   picojson::object o = JSON::JSONParse(s->getCString(), s->length());
//   s->retain();   // to keep it past this frame
//
// The text may hold any bytes; getCString() is always NUL-terminated.
// Game thread only, like every Ref.
#pragma once
#include <cstddef>
#include <string>

#include "engine/Ref.h"

namespace kite {

class String : public Ref {
public:
    // New autoreleased objects; null only when memory runs out.
    static String* create(const std::string& text);
    static String* create(const char* text);  // null reads as ""
    // The bytes up to the first NUL (or all of them when there is none).
    static String* createWithData(const unsigned char* data, size_t length);

    explicit String(std::string text) : text_(std::move(text)) {}

    const char* getCString() const { return text_.c_str(); }
    const std::string& str() const { return text_; }
    size_t length() const { return text_.size(); }
    int intValue() const;
    bool isEqual(const char* other) const { return other && text_ == other; }

private:
    std::string text_;
};

}  // namespace kite
