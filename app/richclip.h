// What "Clip to clip" puts on the clipboard: the result page's source as text,
// for HTML editors, and the listing with inline styles as HTML, so a word
// processor, a mail program or a slide editor pastes coloured code.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "converter/tessivohtml.h"

class QByteArray;
class QMimeData;

// Plain in the table's look as the inline listing alone, read as the page was,
// converted by an engine of its own so the window's converter keeps its
// result. Throws TessivoError as Convert does.
std::string InlineListing(const TElementTable& table, const std::string& plain, TReading reading = TReading::Modern);

// One QMimeData with both parts: text/plain the page, text/html the listing
// behind a utf-8 declaration, in a div of the listing's colours. Both are
// kept as UTF-8 bytes, the page's shared with the caller's.
std::unique_ptr<QMimeData> ClipboardResult(const QByteArray& page, std::string_view listing);
