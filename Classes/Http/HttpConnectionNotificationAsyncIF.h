// What the push-token request tells its owner, on the game thread, once its
// transfer has ended.
//
//   class Owner : public HttpConnectionNotificationAsyncIF {
//       void replyResult(HttpConnectionNotificationAsync* request, int id, const char* text, bool ok) override {
//           // text: the reply (ok) or "{ error: code=N}"; the owner disposes of the request
//       }
//   };
//
// Owners are not deleted through this interface (it has no destructor of
// its own).
#pragma once

class HttpConnectionNotificationAsync;

class HttpConnectionNotificationAsyncIF {
public:
    // Game thread. text is valid during the call only (null when the reply
    // had none).
    virtual void replyResult(HttpConnectionNotificationAsync* request, int id, const char* text, bool ok) = 0;

protected:
    ~HttpConnectionNotificationAsyncIF() = default;
};
