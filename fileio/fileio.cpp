// What the two systems' file layers share.
#include "fileio.h"

#include <cstdio>

namespace fileio {
namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string Name(const std::vector<std::string>& names, std::size_t i)
{
    return i < names.size() ? names[i] : std::string();
}

std::string MessageOf(FileError::Action action, FileError::Reason reason, const std::string& path,
                      const std::string& systemText, const std::vector<std::string>& names, std::uint64_t limit)
{
    using Reason = FileError::Reason;
    static constexpr const char* Actions[] = {"Cannot open", "Cannot read", "Cannot create", "Cannot write",
                                              "Cannot open the folder"};
    switch (reason) {
    case Reason::NotPrivate:
        return "The folder " + Quoted(path) + " is not private to this user; nothing is written there";
    case Reason::NotPlainFolder:
        return "The folder " + Quoted(path) + " is a link or no folder; nothing is written there";
    default:
        break;
    }
    std::string message = std::string(Actions[static_cast<int>(action)]) + " " + Quoted(path) + ": ";
    switch (reason) {
    case Reason::TooLarge:
        return message + "it is larger than the size limit of " + SizeText(limit);
    case Reason::Ending:
        return message + "the program is being ended";
    case Reason::LinkToNothingElsewhere:
        return message + "the link " + Quoted(Name(names, 0)) + " leads to " + Quoted(Name(names, 1)) +
               ", which does not exist, in another folder; no file is created there";
    case Reason::OthersLink:
        return message + "the link " + Quoted(Name(names, 0)) +
               " belongs to another user in a folder shared with others; it is not followed";
    case Reason::FileSystem:
        return message + "the file system" + (Name(names, 0).empty() ? "" : " mounted at " + Quoted(names[0])) +
               " failed to write the files: " + systemText;
    case Reason::NotPlainName:
        return message + "not a plain file name";
    case Reason::IsFolder:
        return message + "it is a folder";
    case Reason::NotRegular:
        return message + "it is no regular file";
    default:
        return message + systemText;
    }
}

}  // namespace

FileError::FileError(Action action, Reason reason, std::string path, int error, std::string systemText,
                     std::vector<std::string> names, std::uint64_t limit)
    : std::runtime_error(MessageOf(action, reason, path, systemText, names, limit)),
      error_(error),
      action_(action),
      reason_(reason),
      path_(std::move(path)),
      systemText_(std::move(systemText)),
      names_(std::move(names)),
      limit_(limit)
{
}

FileError::FileError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}

std::string SizeText(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit + 1 < static_cast<int>(std::size(Units))) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Whole values as they are ("2 GiB"), others to one decimal ("1.5 MiB").
    if (value == static_cast<double>(static_cast<std::uint64_t>(value)))
        std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), Units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, Units[unit]);
    return text;
}

}  // namespace fileio
