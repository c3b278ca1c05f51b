// Every file a site run writes into its folder goes through here, so that a
// run into a folder holding a site it made before rewrites only what changed
// and removes the files of sources that are gone, and nothing else.
//
// How it knows: the folder's record (siterecord.h) lists each file the last
// run made, with its size and a digest of what it was made from. A file is
// taken to be as that run left it when its size is the same and it has not
// changed since the record was written (its change time, which no copy or
// archive sets back, is earlier than the record's). Only such files are
// ever left alone as made or removed as stale; any other file of the folder
// is the user's, and a page over it is written as it would be in a fresh
// build.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "digest.h"
#include "fileio/fileio.h"
#include "report.h"
#include "siterecord.h"
#include "converter/tessivohtml.h"

namespace site {

// The digest of everything that decides the page a converter's next run
// writes: the source, the scheme, the page texts, the output options, the
// page's header, label and links.
DigestValue PageDigest(const TTessivoHTML& converter);

class SiteFiles {
public:
    // prefix: the site's folder with a separator, as the plan names it.
    // options: the digest of the run's options. Reads the record there.
    // fullBuild: every file is written, whatever the record says
    // (--rebuild); the record still tells which files are stale.
    SiteFiles(std::string prefix, const DigestValue& options, bool fullBuild);
    SiteFiles(const SiteFiles&) = delete;
    SiteFiles& operator=(const SiteFiles&) = delete;

    // Whether files may be left as they are: the record was made by this
    // program with these options, and --rebuild was not given.
    bool Incremental() const { return incremental_; }

    // The size of the listing page at place when it stands as a run made it
    // from the same inputs (PageDigest); it is then left alone, and kept in
    // the record. Nothing when it must be made.
    std::optional<std::uint64_t> Unchanged(const std::string& place, const DigestValue& inputs);

    // A listing page written as it is made, through a temporary: the old
    // file stays until Commit. The file is opened with the first piece, so
    // a source the converter refuses leaves it alone.
    class Page final : public TOutputSink {
    public:
        Page(SiteFiles& files, std::string place, const DigestValue& inputs);
        void Write(std::string_view bytes) override;
        // Throws FileError, leaving the old file as it was.
        void Commit();
        std::uint64_t Bytes() const { return bytes_; }

    private:
        SiteFiles& files_;
        std::string place_;
        std::string file_;
        DigestValue inputs_;
        std::optional<fileio::FileSaver> saver_;
        std::uint64_t bytes_ = 0;
    };

    // A whole file (an index, the symbols page): left alone when it holds
    // these bytes already, else replaced atomically. Whether it was
    // written. Throws FileError.
    bool Save(const std::string& place, std::string_view bytes);
    bool Save(const std::string& place, const std::vector<std::string>& pieces);

    // A whole file made before it may replace the old one (the symbols
    // page, made while the listings are): written to a temporary now,
    // unless the file holds these bytes already; Commit puts it in place.
    // Dropped without a Commit, it leaves the old file as it was.
    class Draft {
    public:
        // Throws FileError.
        Draft(SiteFiles& files, std::string place, const std::vector<std::string>& pieces);
        // Throws FileError, leaving the old file as it was.
        void Commit();

    private:
        friend class SiteFiles;
        SiteFiles& files_;
        RecordedFile file_;
        std::optional<fileio::FileSaver> saver_;  // none: the file is as it should be
    };

    // A file of the earlier run that stays as it is although this run did
    // not make it (a page that failed, an index kept): it stays in the
    // record, and is not removed.
    void Keep(const std::string& place);
    // The same for every file of the earlier run this one did not make.
    void KeepAll();
    // Whether the earlier run made the file at place (per its record).
    bool Recorded(const std::string& place) const;

    // The files written so far, as names to flush.
    std::vector<std::string> Written() const;

    // Once every file is written: removes the files of the earlier run that
    // this one neither made nor kept, when they are as it left them, and the
    // folders they leave empty. Reports what cannot be removed (which then
    // stays in the record); false then. Adds the folders it removed from to
    // changed, for the flush.
    bool RemoveStale(RunReport& report, std::vector<std::string>& changed);

    // Writes the record of this run durably, when it differs from the one
    // there or any file changed. Throws FileError.
    void SaveRecord();

    // The name of the file at place.
    std::string FileOf(std::string_view place) const;

private:
    bool Intact(const RecordedFile& file) const;
    // Whether the file at place was made by the earlier run of these size
    // and digest, and is still as it left it.
    bool Vouches(const std::string& place, std::uint64_t size, const DigestValue& digest) const;
    void Made(RecordedFile file, bool written);

    std::string prefix_;
    DigestValue options_;
    bool incremental_ = false;
    std::optional<SiteRecord> earlier_;
    std::string earlierText_;
    std::int64_t earlierChanged_ = 0;  // the record's stamp: files changed later are not as it says
    std::unordered_map<std::string_view, const RecordedFile*> earlierOf_;  // by place

    mutable std::mutex mutex_;  // guards what follows
    std::unordered_map<std::string, RecordedFile> made_;  // by place
    std::unordered_set<std::string> kept_;
    bool keepAll_ = false;
    std::vector<std::string> written_;
    std::int64_t latestWritten_ = 0;  // the latest change time of a file written
    bool removed_ = false;
};

}  // namespace site
