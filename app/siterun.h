// A folder made into a site by the site builder, a process of its own, on
// the calling thread (the conversion runner's). The pages are staged beside
// the output folder and moved into it only once the build has completed, so
// that a stopped build leaves the old site as it was; so does a style sheet
// outside the output folder, which is put back.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "sitejob.h"

// Where the builder is for this program: beside it (the build tree), else in
// its library folder (installed).
QString SiteBuilderProgram();

struct SiteBuildResult {
    enum class Ending { Completed, Stopped, Failed };
    Ending ending = Ending::Failed;
    QString message;       // why it failed
    QStringList failures;  // "NAME: REASON" of each source that made no page
    std::uint64_t sourceBytes = 0;
    std::uint64_t pageBytes = 0;
};

// Builds job (its output: the site's folder) with the builder program,
// reporting 0..100 to progress, until stop is set. Past the build's end, the
// moving of its pages into place is not stopped.
SiteBuildResult BuildSite(const QString& program, const SiteJob& job, const std::atomic<bool>& stop,
                          const std::function<void(int percent)>& progress);
