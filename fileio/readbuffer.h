// How both systems' whole reads grow their buffer. Internal to the file layer.
#pragma once

#include <cstddef>
#include <string>

namespace fileio {

// Makes text size bytes long, keeping its first bytes (as many as it had, or
// size), with the bytes added left as they are: a read writes them next, and
// filling them with zeros first would cost a pass over a file of tens of MB.
inline void GrowForRead(std::string& text, std::size_t size)
{
#if defined(__cpp_lib_string_resize_and_overwrite)
    // The size asked for, not the n the operation is given: GCC 12's library
    // passes the capacity it allocated, which can be larger.
    text.resize_and_overwrite(size, [size](char*, std::size_t) { return size; });
#else
    text.resize(size);
#endif
}

}  // namespace fileio
