// The file layer's and the engine's failures in the user's language. Their
// messages are English; the window words them from the parts they carry,
// through its translations, and without a translation the words are exactly
// those messages.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include <QString>

// The message of e as the window shows it.
QString ErrorText(const std::exception& e);

