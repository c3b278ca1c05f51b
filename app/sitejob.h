// A site that the window has built by a process of its own (the site build
// grows the allocator's heaps for its run, and takes hundreds of megabytes):
// what the run needs, as bytes on the builder's standard input, and what the
// builder tells back on its standard output, one message a line. Toolkit-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "site/report.h"
#include "converter/tessivohtml.h"

// The builder's program: beside the window's in the build tree, in the
// program's own library folder once installed.
inline constexpr std::string_view SiteBuilderName = "tessivohtml-sitebuild";

struct SiteJob {
    std::string folder;      // the tree of sources
    std::string output;      // the folder the site goes to
    std::string stylesheet;  // set: the css rules go there, and every page links it
    std::string title;       // set: every page's title ({path}, {name}); else its path
    std::string header;
    std::string bodyStart;
    std::string bodyEnd;
    TElementTable scheme{};
    // The format (inline or css), the reading, the id prefix, the font, the dark scheme.
    TOutputOptions options;

    bool operator==(const SiteJob&) const = default;
};

std::string EncodeSiteJob(const SiteJob& job);
// Throws std::runtime_error naming what is wrong with bytes.
SiteJob DecodeSiteJob(std::string_view bytes);

struct SiteMessage {
    enum class Kind { Progress, Line, Usage };
    Kind kind = Kind::Progress;
    site::ProgressFigures figures;  // for Progress
    std::string name;               // for Line: the file
    std::string text;               // for Line the reason, for Usage the message
};

// One line each, ended by a line break; names and texts may hold any byte.
std::string ProgressMessage(const site::ProgressFigures& figures);
std::string LineMessage(std::string_view name, std::string_view reason);
std::string UsageMessage(std::string_view message);
// A line without its line break; nothing for one that is no message.
std::optional<SiteMessage> ParseSiteMessage(std::string_view line);
