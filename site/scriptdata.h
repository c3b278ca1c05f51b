// Data for the site's scripts: JSON text that a script file hands to the
// page (tvData("name", {...});), escaped for where it goes whatever the
// names and lines it carries hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace site {

// text as a JSON string, quotes included. Valid UTF-8 stays as it is; a
// byte that is no UTF-8 becomes U+FFFD, a NUL U+2400 (as the listings show
// it). Control characters, the line and paragraph separators and <, > and &
// are escaped, so that the string is safe in a script file and inside a
// <script> element alike.
void AppendJsonString(std::string& out, std::string_view text);

void AppendJsonNumber(std::string& out, std::size_t number);

// A script file's whole text: the call that hands json (an object) over
// under name, deflated (zlib's format) and in base64: names and lines
// compress to a fifth, and the site's data would otherwise outweigh its
// listings. The page's script inflates it with the browser's own
// DecompressionStream.
std::string ScriptData(std::string_view name, std::string_view json);

// The two steps, for tests.
std::string Deflated(std::string_view data);
std::string Base64(std::string_view bytes);

// The name and the JSON a script file made by ScriptData hands over, as its
// page reads them; throws std::runtime_error for any other text. For tests
// and tools that read a site.
std::pair<std::string, std::string> ReadScriptData(std::string_view file);

}  // namespace site
