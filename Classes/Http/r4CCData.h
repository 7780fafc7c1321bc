// Reply bytes as an engine object: what a request of kind
// HttpResultKind_Data hands its callback.
//
//   void MyScene::onReply(kite::Ref* o) {
//       auto* reply = static_cast<r4CCData*>(o);
//       if (reply->tag == 200) save(reply->data, reply->length - 1);   // the last byte is the added zero
//       reply->release();                                              // the callback owns it, always
//   }
//
// Guarantees: data is the object's own heap copy (or null when the copy
// could not be made; then length and tag are 0 too); freed with the object.
// Game thread only, like every Ref.
#pragma once
#include <cstdint>

#include "engine/Ref.h"

class r4CCData : public kite::Ref {
public:
    // Copies length bytes. tag: the HTTP status of a reply, 0 for an error text.
    r4CCData(const void* bytes, uint32_t length, int32_t tag);
    ~r4CCData() override;

    int32_t tag = 0;
    uint32_t length = 0;
    unsigned char* data = nullptr;  // owned
};
