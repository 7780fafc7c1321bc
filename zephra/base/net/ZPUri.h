// A request URI kept as one fixed text of at most 2048 characters; a longer
// URI is cut in the copy (the transfer itself uses the full text).
//
//   zephraBase::Platform::ZPUri uri("http://127.0.0.1:8080/users/sessions");
//   const char* text = uri.c_str();
#pragma once
#include <cstddef>

namespace zephraBase {
namespace Platform {

class ZPUri {
public:
    static const size_t kMaxLength = 2048;

    ZPUri();
    explicit ZPUri(const char* text);
    // Copies at most kMaxLength characters; null gives an empty URI.
    void set(const char* text);
    const char* c_str() const { return text_; }
    size_t length() const;

private:
    char text_[kMaxLength + 1];
};

}  // namespace Platform
}  // namespace zephraBase
