/*
 * Keeps schemes as files in one folder and maps scheme names to file names and back. FileName
 * encodes a name, and NameOf decodes it and drops files whose result IsName refuses. The folder
 * path is the only state, so Schemes lists and parses the files anew on each call.
 */
#include "schemelibrary.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "fileio/fileio.h"
#include "schemefile.h"

namespace {

constexpr std::string_view Suffix = ".ini";

// Folds A to Z only; letters outside ASCII keep their bytes, so two names differing in the case of
// such a letter count as different.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The scheme's name from its file's, or none for a file that is no scheme's.
std::optional<std::string> NameOf(std::string_view file)
{
    // The suffix is compared exactly, so a file ending in ".INI" is not taken for a scheme.
    if (!file.ends_with(Suffix))
        return std::nullopt;
    file.remove_suffix(Suffix.size());
    std::string name;
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != '%') {
            name += file[i];
            continue;
        }
        // An escape needs two characters after the percent sign: in "a%2" i is 1 and the size 3,
        // so 1 + 2 >= 3 rejects the file.
        if (i + 2 >= file.size())
            return std::nullopt;
        // The two characters are copied so that strtol cannot read on into the rest of the name.
        // It has to consume both: for "2G" it stops after the '2' and the file is rejected.
        const std::string digits(file.substr(i + 1, 2));
        char* end = nullptr;
        const long value = std::strtol(digits.c_str(), &end, 16);
        if (end != digits.c_str() + 2)
            return std::nullopt;
        name += static_cast<char>(value);
        i += 2;
    }
    // Checked after decoding, so a control character written as "%0A" is refused as well.
    return SchemeLibrary::IsName(name) ? std::optional(name) : std::nullopt;
}

}  // namespace

bool SchemeLibrary::IsName(std::string_view name)
{
    std::size_t characters = 0;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // left out. The two bytes C3 A9 count as one, because only A9 & C0 gives 80.
        characters += (byte & 0xC0) != 0x80;
    }
    return characters >= 1 && characters <= 60 && name.find_first_not_of(' ') != std::string_view::npos;
}

std::string SchemeLibrary::FileName(std::string_view name)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string file;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up pass the comparison below and the shift gives an
        // index from 0 to 15 for any byte.
        const auto byte = static_cast<unsigned char>(name[i]);
        // Letters of every script stay; what a file system or a shell takes
        // otherwise, a leading dot included, is encoded.
        const bool plain = byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= 'a' && byte <= 'z') || std::string_view(" -_,()+").find(name[i]) != std::string_view::npos ||
                           (name[i] == '.' && i > 0);
        if (plain) {
            file += name[i];
        } else {
            // '/' is 0x2F, so its digits are Hex[2] and Hex[15], giving "%2F". The percent sign
            // itself becomes "%25", which lets NameOf take every '%' as the start of an escape.
            file += '%';
            file += Hex[byte >> 4];
            file += Hex[byte & 15];
        }
    }
    return file + std::string(Suffix);
}

std::vector<SchemeLibrary::Scheme> SchemeLibrary::Schemes() const
{
    std::vector<Scheme> schemes;
    std::error_code ec;
    const fileio::FolderListing listing = fileio::ListFolder(folder_, ec);
    // A folder that cannot be listed gives an empty list, not an error.
    if (ec)
        return schemes;
    for (const fileio::FolderEntry& entry : listing.entries) {
        const std::optional<std::string> name = NameOf(entry.name);
        if (!name || entry.type != fileio::FolderEntry::Type::File)
            continue;
        // Inside the loop, so that a file that cannot be read or parsed costs only its own entry.
        // The scheme is added after parsing has succeeded, never half filled.
        try {
            const std::string path = fileio::NameOf(fileio::PathOf(folder_) / fileio::PathOf(entry.name));
            schemes.push_back({*name, ParseSchemeFile(fileio::ReadFile(path, SchemeFileLimit))});
        } catch (const std::exception&) {
            // Not a scheme any more (edited by hand, say): not offered.
        }
    }
    std::sort(schemes.begin(), schemes.end(),
              [](const Scheme& a, const Scheme& b) { return Folded(a.name) < Folded(b.name); });
    return schemes;
}

void SchemeLibrary::Save(const std::string& name, const TElementTable& table) const
{
    std::error_code ec;
    std::filesystem::create_directories(fileio::PathOf(folder_), ec);
    const std::string file = FileName(name);
    fileio::SaveFile(fileio::NameOf(fileio::PathOf(folder_) / fileio::PathOf(file)), SchemeFileText(table));
    // The same name in other letter cases is the same scheme.
    const fileio::FolderListing listing = fileio::ListFolder(folder_, ec);
    for (const fileio::FolderEntry& entry : listing.entries) {
        const std::optional<std::string> other = NameOf(entry.name);
        if (other && entry.name != file && Folded(*other) == Folded(name))
            std::filesystem::remove(fileio::PathOf(folder_) / fileio::PathOf(entry.name), ec);
    }
}

void SchemeLibrary::Remove(const std::string& name) const
{
    std::error_code ec;
    const std::filesystem::path file = fileio::PathOf(folder_) / fileio::PathOf(FileName(name));
    // The call returns false both when the file is absent and when deleting fails; only ec tells
    // them apart. Removing a scheme that is already gone is therefore no error.
    if (!std::filesystem::remove(file, ec) && ec)
        throw fileio::FileError(fileio::FileError::Action::Write, fileio::FileError::Reason::System,
                                fileio::NameOf(file), ec.value(), ec.message());
}
