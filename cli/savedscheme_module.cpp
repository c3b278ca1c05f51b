// The module behind --scheme saved: the settings store's own load, applied to
// a table handed over as plain data.
#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

#include "savedscheme.h"
#include "settings/userstore.h"

namespace {

void CopyMessage(std::string_view text, char* message, std::size_t messageSize)
{
    if (messageSize == 0)
        return;
    const std::size_t length = std::min(text.size(), messageSize - 1);
    std::memcpy(message, text.data(), length);
    message[length] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int tessivohtml_load_saved_scheme_v2(
    TElementTable* table, char* message, std::size_t messageSize)
{
    try {
        TTessivoHTML converter;
        converter.SetElements(*table);
        LoadSavedScheme(converter);
        *table = converter.Elements();
        return 0;
    } catch (const std::exception& e) {
        CopyMessage(e.what(), message, messageSize);
    } catch (...) {
        // Nothing may unwind into the converter, which knows no Qt type.
        CopyMessage("Cannot read the stored scheme: unexpected failure", message, messageSize);
    }
    return 1;
}
