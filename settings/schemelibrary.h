// The user's saved colour schemes: a scheme file each (schemefile.h), in a
// folder of the program's own data, named after the scheme. Toolkit-free.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/tessivohtml.h"

class SchemeLibrary {
public:
    explicit SchemeLibrary(std::string folder) : folder_(std::move(folder)) {}

    struct Scheme {
        std::string name;
        TElementTable table{};
    };
    // The saved schemes in the order of their names, ignoring case; a file
    // in the folder that is no scheme file is left out.
    std::vector<Scheme> Schemes() const;

    // Saves the table under the name, replacing the scheme of that name
    // (ignoring case); the folder is made when missing. Throws
    // fileio::FileError.
    void Save(const std::string& name, const TElementTable& table) const;
    // Throws fileio::FileError.
    void Remove(const std::string& name) const;

    // Whether a scheme can have the name: 1 to 60 characters (UTF-8), none a
    // control character, not only blanks.
    static bool IsName(std::string_view name);
    // The file a scheme of the name is kept in: the name, with what a file
    // name cannot hold (and "%") percent-encoded, and ".ini".
    static std::string FileName(std::string_view name);

private:
    std::string folder_;
};
