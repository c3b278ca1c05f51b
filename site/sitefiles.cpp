/*
 * Decides for each file of a site whether the copy on disk can stand, and writes, keeps or removes
 * it accordingly. The constructor loads the earlier run's record; Vouches checks a size and digest
 * against it, and Intact checks the file itself. Whatever is written or found good goes through
 * Made into made_, under the mutex, so threads can save side by side. RemoveStale comes after all
 * of that, since it reads made_ and kept_ without the lock. SaveRecord comes last, because a file
 * that could not be removed must still be listed.
 */
#include "sitefiles.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "programstamp.h"
#include "sourcetree.h"

namespace site {
namespace {

// A record of a few million files runs to hundreds of megabytes; anything
// larger is no record of ours.
constexpr std::uint64_t RecordLimit = std::uint64_t{1} << 30;

void AddElements(Digest& digest, const TElementTable& table)
{
    for (const TElement& element : table) {
        digest.AddNumber(static_cast<std::uint32_t>(element.Color));
        digest.AddNumber(element.UseDefaultColor);
        digest.AddNumber(element.Styles);
    }
}

void AddOptions(Digest& digest, const TOutputOptions& options)
{
    digest.AddNumber(static_cast<std::uint64_t>(options.Format));
    digest.AddNumber(static_cast<std::uint64_t>(options.Reading));
    digest.AddNumber(options.Fragment);
    digest.AddNumber(options.LineNumbers);
    // The count goes in ahead of the ranges so that they cannot run into the fields after them:
    // the single range 3 to 5 adds 1, 3, 5.
    digest.AddNumber(options.HighlightLines.size());
    for (const auto& [first, last] : options.HighlightLines) {
        digest.AddNumber(static_cast<std::uint64_t>(first));
        digest.AddNumber(static_cast<std::uint64_t>(last));
    }
    digest.AddField(options.StylesheetHref);
    // Presence is added on its own, so that having no dark scheme differs from having one.
    digest.AddNumber(options.DarkScheme.has_value());
    if (options.DarkScheme)
        AddElements(digest, *options.DarkScheme);
    digest.AddField(options.IdPrefix);
    digest.AddField(options.Font);
    digest.AddNumber(options.Site);
    digest.AddNumber(options.MarkInactive);
}

// Whatever decides a page must be in its digest, or a rebuild leaves a
// stale page behind: a field added to the converter or its options changes
// these sizes, to bring it here.
#if defined(__x86_64__) && defined(__GLIBCXX__) && !defined(_WIN32)
static_assert(sizeof(TOutputOptions) == 224, "a new output option: add it to AddOptions");
static_assert(sizeof(TTessivoHTML) == 648, "a new part of the converter: add it to PageDigest");
#endif

}  // namespace

// Works from the converter's settings and source, not from the page's bytes, so an unchanged page
// is recognised without converting it. The converter must be fully set up for the page by then.
DigestValue PageDigest(const TTessivoHTML& converter)
{
    Digest digest;
    AddElements(digest, converter.Elements());
    digest.AddField(converter.Title());
    digest.AddField(converter.AddHeader());
    digest.AddField(converter.AddBodyStart());
    digest.AddField(converter.AddBodyEnd());
    AddOptions(digest, converter.OutputOptions());
    digest.AddField(converter.PageHeader());
    digest.AddField(converter.ListingLabel());
    const std::vector<TTokenLink>& links = converter.TokenLinks();
    digest.AddNumber(links.size());
    for (const TTokenLink& link : links) {
        digest.AddNumber(link.Offset);
        digest.AddNumber(link.Length);
        digest.AddField(link.Href);
        digest.AddField(link.Id);
    }
    const std::vector<TTextRange>& inactive = converter.InactiveCode();
    digest.AddNumber(inactive.size());
    for (const TTextRange& range : inactive) {
        digest.AddNumber(range.Offset);
        digest.AddNumber(range.Length);
    }
    digest.AddField(converter.Plain());
    return digest.Value();
}

namespace {

// The program's version and build as a site's record names it: a site made
// by another build is made again in full.
std::string ProgramStamp()
{
    return TESSIVO_PROGRAM_STAMP;
}

}  // namespace

// Each early return leaves incremental_ false, so every file is written. Without a parsed record
// RemoveStale has nothing to remove either.
SiteFiles::SiteFiles(std::string prefix, const DigestValue& options, bool fullBuild)
    : prefix_(std::move(prefix)), options_(options)
{
    const std::string record = FileOf(RecordName);
    const std::optional<fileio::FileStamp> stamp = fileio::StampOf(record);
    if (!stamp)
        return;
    try {
        earlierText_ = fileio::ReadFile(record, RecordLimit);
    } catch (const fileio::FileError&) {
        return;  // unreadable: no record, and a full build
    }
    earlier_ = ParseRecord(earlierText_);
    if (!earlier_)
        return;
    earlierChanged_ = stamp->changed;
    // The keys are views into the entries of earlier_ and the values point at them, so that list
    // must stay as it is from here on.
    for (const RecordedFile& file : earlier_->files)
        earlierOf_.emplace(file.place, &file);
    // A full build only clears this flag. The map is filled all the same, for Recorded.
    incremental_ = !fullBuild && earlier_->program == ProgramStamp() && earlier_->options == options_;
}

std::string SiteFiles::FileOf(std::string_view place) const
{
    return prefix_ + PlaceOnDisk(place);
}

// Strictly before the record: one changed in the same tick of the file
// system's clock may have changed after it. SaveRecord sees to it that every
// file a run writes is older than its record.
bool SiteFiles::Intact(const RecordedFile& file) const
{
    const std::optional<fileio::FileStamp> stamp = fileio::StampOf(FileOf(file.place));
    // A file that is gone has no stamp and fails too. With the record stamped 5000, a file stamped
    // 4999 passes and one stamped 5000 does not.
    return stamp && stamp->size == file.size && stamp->changed < earlierChanged_;
}

// Reads only what the constructor set, so it needs no lock. Intact, which asks the file system, is
// tried last.
bool SiteFiles::Vouches(const std::string& place, std::uint64_t size, const DigestValue& digest) const
{
    if (!incremental_)
        return false;
    const auto found = earlierOf_.find(place);
    return found != earlierOf_.end() && found->second->digest == digest && found->second->size == size &&
           Intact(*found->second);
}

// The size of a page is unknown before it is converted, so the recorded size is handed to Vouches
// and matches itself. The digest and the state of the file on disk decide.
std::optional<std::uint64_t> SiteFiles::Unchanged(const std::string& place, const DigestValue& inputs)
{
    const auto found = incremental_ ? earlierOf_.find(place) : earlierOf_.end();
    if (found == earlierOf_.end() || !Vouches(place, found->second->size, inputs))
        return std::nullopt;
    // Entered as made but not as written: it stays in the record and is not among the files to
    // flush.
    Made(*found->second, false);
    return found->second->size;
}

// Must run after the file is in its place, since it takes the stamp from there. The stamp is read
// before locking, so other threads do not wait for the file system.
void SiteFiles::Made(RecordedFile file, bool written)
{
    const std::string name = written ? FileOf(file.place) : std::string();
    const std::optional<fileio::FileStamp> stamp = written ? fileio::StampOf(name) : std::nullopt;
    std::lock_guard lock(mutex_);
    if (stamp)
        latestWritten_ = std::max(latestWritten_, stamp->changed);
    if (written)
        written_.push_back(name);
    // The key needs its own copy, because file is moved into the value together with its place.
    std::string place = file.place;
    made_.insert_or_assign(std::move(place), std::move(file));
}

// file_ is made from place_, not from the argument, which has been moved from by then. This relies
// on place_ being declared before file_.
SiteFiles::Page::Page(SiteFiles& files, std::string place, const DigestValue& inputs)
    : files_(files), place_(std::move(place)), file_(files.FileOf(place_)), inputs_(inputs)
{
}

void SiteFiles::Page::Write(std::string_view bytes)
{
    if (!saver_)
        saver_.emplace(file_, fileio::Durability::Deferred);
    saver_->Write(bytes);
    // This count becomes the recorded size, which the next run compares with the size on disk.
    bytes_ += bytes.size();
}

void SiteFiles::Page::Commit()
{
    // A page that got no piece still replaces the old file, with an empty one.
    if (!saver_)
        saver_.emplace(file_, fileio::Durability::Deferred);
    saver_->Commit();
    // Reached only when the saver's Commit did not throw, so a failed page does not enter made_.
    files_.Made({place_, bytes_, inputs_}, true);
}

bool SiteFiles::Save(const std::string& place, std::string_view bytes)
{
    // Here the digest is of the bytes themselves, while a listing page's is of its inputs.
    const DigestValue digest = Digest().Add(bytes).Value();
    if (Vouches(place, bytes.size(), digest)) {
        Made({place, bytes.size(), digest}, false);
        return false;
    }
    fileio::SaveFile(FileOf(place), bytes, fileio::Durability::Deferred);
    Made({place, bytes.size(), digest}, true);
    return true;
}

bool SiteFiles::Save(const std::string& place, const std::vector<std::string>& pieces)
{
    Draft draft(*this, place, pieces);
    // The constructor has already decided: saver_ is empty when the file on disk will do.
    const bool written = draft.saver_.has_value();
    draft.Commit();
    return written;
}

// The first pass over the pieces only measures and digests them, so no temporary is opened for an
// unchanged file. The second pass writes them.
SiteFiles::Draft::Draft(SiteFiles& files, std::string place, const std::vector<std::string>& pieces)
    : files_(files), file_{std::move(place), 0, {}}
{
    Digest digest;
    for (const std::string& piece : pieces) {
        digest.Add(piece);
        file_.size += piece.size();
    }
    file_.digest = digest.Value();
    if (files_.Vouches(file_.place, file_.size, file_.digest))
        return;
    saver_.emplace(files_.FileOf(file_.place), fileio::Durability::Deferred);
    for (const std::string& piece : pieces)
        saver_->Write(piece);
}

// Needed even when there is nothing to write: only Made enters the place in made_, and without it
// RemoveStale would take an intact file for a stale one.
void SiteFiles::Draft::Commit()
{
    if (saver_)
        saver_->Commit();
    files_.Made(file_, saver_.has_value());
}

// A place the earlier record does not list has no effect, as SaveRecord carries over entries of
// that record only.
void SiteFiles::Keep(const std::string& place)
{
    std::lock_guard lock(mutex_);
    kept_.insert(place);
}

void SiteFiles::KeepAll()
{
    std::lock_guard lock(mutex_);
    keepAll_ = true;
}

bool SiteFiles::Recorded(const std::string& place) const
{
    return earlierOf_.contains(place);
}

std::vector<std::string> SiteFiles::Written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

namespace {

// "a/b/c.html" gives "a/b", and "index.html" gives "", the site's own folder.
std::string FolderOfPlace(std::string_view place)
{
    const std::size_t slash = place.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : place.substr(0, slash));
}

}  // namespace

bool SiteFiles::RemoveStale(RunReport& report, std::vector<std::string>& changed)
{
    if (!earlier_ || keepAll_)
        return true;
    bool ok = true;
    // The folders whose entries change, the site's own ("") among them.
    std::set<std::string> touched;
    for (const RecordedFile& file : earlier_->files) {
        // A file changed since the earlier run is passed over here and, being neither made nor
        // kept, drops out of the new record as well.
        if (made_.contains(file.place) || kept_.contains(file.place) || !Intact(file))
            continue;
        const std::string name = FileOf(file.place);
        if (const std::string why = fileio::RemoveFile(name); !why.empty()) {
            report.Line(name, "Cannot remove this page of a source that is gone: " + why);
            // Keeping it puts it in the new record, so a later run can try again.
            kept_.insert(file.place);
            ok = false;
            continue;
        }
        removed_ = true;
        touched.insert(FolderOfPlace(file.place));
    }
    // The deepest first: a folder empties only once those below it go.
    std::vector<std::string> gone;
    // A parent sorts before its children, so one inserted during this backward walk is still ahead
    // of it: removing "a/b" adds "a", which is then tried in its turn.
    for (auto folder = touched.rbegin(); folder != touched.rend(); ++folder) {
        if (folder->empty() || !fileio::RemoveEmptyFolder(FileOf(*folder)))
            continue;
        gone.push_back(*folder);
        touched.insert(FolderOfPlace(*folder));
    }
    // Folders that were removed are left out, and the others go in by name. The site's own is the
    // prefix without its separator, "out" for "out/", but a prefix of one character stays whole.
    for (const std::string& folder : touched)
        if (std::find(gone.begin(), gone.end(), folder) == gone.end())
            changed.push_back(folder.empty() ? (prefix_.size() > 1 ? prefix_.substr(0, prefix_.size() - 1) : prefix_)
                                             : FileOf(folder));
    return ok;
}

void SiteFiles::SaveRecord()
{
    SiteRecord record{ProgramStamp(), options_, {}};
    record.files.reserve(made_.size() + kept_.size());
    for (auto& [place, file] : made_)
        record.files.push_back(file);
    if (earlier_)
        for (const RecordedFile& file : earlier_->files)
            if (!made_.contains(file.place) && (keepAll_ || kept_.contains(file.place)))
                record.files.push_back(file);
    // ParseRecord refuses entries out of order. Sorting also makes equal sites give equal text,
    // which the hash map's order would not.
    std::sort(record.files.begin(), record.files.end(),
              [](const RecordedFile& a, const RecordedFile& b) { return a.place < b.place; });
    const std::string text = RecordText(record);
    // Equal text is not enough: a file rewritten with the same size and digest is now newer than
    // the old record, and Intact would reject it next time.
    if (text == earlierText_ && written_.empty() && !removed_)
        return;
    // The file system's clock moves in ticks of a few milliseconds: a record
    // of the same tick as the last file it vouches for is written again.
    const std::string name = FileOf(RecordName);
    for (int attempt = 0;; ++attempt) {
        fileio::SaveFile(name, text, fileio::Durability::Durable);
        const std::optional<fileio::FileStamp> stamp = fileio::StampOf(name);
        // With the last file stamped 7000, a record stamped 7000 is saved again after a
        // millisecond and one stamped 7004 ends the loop. After 101 saves the record stays as it
        // is, and files of its tick are made again by the next run.
        if (!stamp || stamp->changed > latestWritten_ || attempt == 100)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace site
