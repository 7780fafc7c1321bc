#include "zephra/base/io/ZPFile.h"

#include "zephra/base/io/ZPFileStream_Android.h"

namespace zephraBase {
namespace IO {

FileStream* File::open(const char* path, unsigned mode) {
    auto* s = new Impl::ZPFileStream_Android;
    if (!s->open(path, mode)) {
        delete s;
        return nullptr;
    }
    return s;
}

bool File::open(FileStream* stream, const char* path, unsigned mode) { return stream && stream->open(path, mode); }

bool File::open(FileStream* stream) { return stream && stream->open(); }

AtomicFileStream* File::openReplace(const char* path) {
    auto* s = new AtomicFileStream;
    if (!s->open(path, FILE_MODE_REPLACE)) {
        delete s;
        return nullptr;
    }
    return s;
}

bool File::readAll(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes) {
    bytes.clear();
    FileStream* in = open(path, FILE_MODE_READ);
    if (!in) return false;
    int64_t length = in->getLength();
    // One read takes an unsigned count.
    bool ok = length >= 0 && length <= maxBytes && length <= int64_t(UINT32_MAX);
    if (ok && length > 0) {
        bytes.resize(static_cast<size_t>(length));
        ok = in->read(bytes.data(), static_cast<unsigned>(length)) == length;
    }
    ZPCloseStream(&in);
    if (!ok) bytes.clear();
    return ok;
}

bool File::replace(const char* path, const void* data, size_t size) {
    if (!data && size) return false;
    AtomicFileStream* s = openReplace(path);
    if (!s) return false;
    bool ok = true;
    const char* p = static_cast<const char*>(data);
    while (ok && size > 0) {
        unsigned n = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        ok = s->write(p, n) == n;
        p += n;
        size -= n;
    }
    ok = ok && s->commit();
    delete s;
    return ok;
}

void ZPCloseStream(Stream** p) {
    if (!p) return;
    delete *p;
    *p = nullptr;
}

}  // namespace IO
}  // namespace zephraBase
