/*
 * Supplies the defaults a concrete stream inherits: operations fail until overridden, and the
 * capability queries return the protected flags.
 */
#include "zephra/base/io/ZPStream.h"

namespace zephraBase {
namespace IO {

Stream::~Stream() {}
int64_t Stream::read(void*, unsigned, unsigned) { return -1; }
// Goes through the virtual three-argument form with a count of 1, so a stream overriding just that
// form serves this call too.
int64_t Stream::read(void* buffer, unsigned size) { return read(buffer, size, 1); }
int64_t Stream::write(const void*, unsigned, unsigned) { return -1; }
int64_t Stream::write(const void* data, unsigned size) { return write(data, size, 1); }
int64_t Stream::seek(int64_t, tagSEEK_ORIGIN) { return -1; }
int64_t Stream::getPosition() { return -1; }
int64_t Stream::getLength() { return -1; }
bool Stream::canRead() { return canRead_; }
bool Stream::canWrite() { return canWrite_; }
bool Stream::canSeek() { return canSeek_; }
bool Stream::queryInterface(int, void*) { return false; }
void Stream::close() {}

}  // namespace IO
}  // namespace zephraBase
