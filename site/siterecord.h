// The record a site keeps in its folder: which program and options made
// it, and every file the run made there with a digest of what it was made
// from. The next run into the folder trusts it only whole: a record that
// does not read back exactly (cut short, edited, another format) is none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "digest.h"

namespace site {

// The record's name in the site's folder: hidden, and no page's name.
inline constexpr std::string_view RecordName = ".tessivo-site";

struct RecordedFile {
    std::string place;  // '/'-separated, inside the site's folder
    std::uint64_t size = 0;
    // A listing page: the digest of everything it was made from
    // (PageDigest); any other file: the digest of its bytes.
    DigestValue digest;
    bool operator==(const RecordedFile&) const = default;
};

struct SiteRecord {
    std::string program;  // the program's version and build
    DigestValue options;  // of the options the site was made with
    std::vector<RecordedFile> files;  // in the order of their places' bytes
    bool operator==(const SiteRecord&) const = default;
};

// The record as its file holds it: lines of text, places with '%' and
// control characters percent-encoded, and a digest of it all at its end.
std::string RecordText(const SiteRecord& record);
// The record a text holds, or nothing when it is no record this program
// wrote, or was changed since.
std::optional<SiteRecord> ParseRecord(std::string_view text);

}  // namespace site
