// How both systems' whole reads grow their buffer. Internal to the file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fileio {

// Makes text size bytes long, keeping its first bytes (as many as it had, or
// size), with the bytes added left as they are: a read writes them next, and
// filling them with zeros first would cost a pass over a file of tens of MB.
inline void GrowForRead(std::string& text, std::size_t size)
{
#if defined(__cpp_lib_string_resize_and_overwrite)
    if (size > text.capacity()) {
        // The room is made here: built by Clang 14, GCC 12's library zero-fills
        // what a growing resize_and_overwrite adds, which touches every page.
        std::string bigger;
        bigger.reserve(size);
        bigger.append(text);
        text.swap(bigger);
    }
    // The size asked for, not the n the operation is given: GCC 12's library
    // passes the capacity it allocated, which can be larger.
    text.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
#else
    text.resize(size);
#endif
}

// The sizes a whole read's buffer goes through, so that it never holds more
// than the limit: growing copies the bytes read into a buffer twice their
// size while the old one is still there, so the first size is the limit
// halved until it is small (64 to 128 KiB), and each next one twice that,
// which reaches the limit exactly. A read that fills the limit then tells
// the end from a source that is too large with one read of its own.
inline std::size_t FirstReadSize(std::size_t limit)
{
    std::size_t size = limit;
    while (size > 2 * 65536)
        size = size / 2 + size % 2;
    return size;
}

inline std::size_t NextReadSize(std::size_t size, std::size_t limit)
{
    return size > limit / 2 ? limit : size * 2;
}

}  // namespace fileio
